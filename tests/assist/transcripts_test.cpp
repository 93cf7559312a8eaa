// Transcripts as the owner finds them: a PDF in create/ read back with pdftotext, and what
// happens when the printer refuses the job.
#include "../mail/mail_fixture.h"

#include "mail/mail_result.h"
#include "mail/outgoing_message.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>

using namespace orv;
using namespace orv::test;

namespace {

// Stands in for the MailSender that print_transcript takes as an argument. Sending gives back a
// default result and touches no network. The expansion just joins its two inputs, so data "hi" and
// number "555" give "555|hi".
class NoGateway final : public MailSender {
public:
    MailResult send_mail(OutgoingMessage&, const QString&) override { return MailResult{}; }
    QString expand_gateway_format(Gateway, const QString& data, const QString& number) override {
        return number + u'|' + data;
    }
};

// A printer that takes the drawing and then reports the job failed.
class RefusingPrinters final : public Printers {
public:
    // The path is where each job's drawing ends up. It has to differ from the transcript's own
    // path under create/, or the spool file alone would satisfy the check that the transcript was
    // saved as a file.
    explicit RefusingPrinters(const QString& path) : path_(path) {}
    int jobs = 0;
    std::unique_ptr<PrintJob> default_printer_job(const QString&) override {
        ++jobs;
        // The job hands out a real QPdfWriter, so pages are laid out and painted as for a working
        // printer. Only finished() turns the job down, after the drawing is done, and its reason
        // is the text the warning has to quote.
        struct Job final : PrintJob {
            explicit Job(const QString& p) : pdf(p) {}
            QPdfWriter pdf;
            QPagedPaintDevice& device() override { return pdf; }
            bool finished(QString& why) override {
                why = QStringLiteral("out of paper");
                return false;
            }
        };
        return std::make_unique<Job>(path_);
    }

private:
    QString path_;
};

// Lets a test swap the printers after the engine is built. The pointer is not owned, and while it
// is null the calls fall through to RecordingUi, so start-up runs with the usual printers.
class PrinterUi final : public RecordingUi {
public:
    Printers* printer = nullptr;
    Printers& printers() override { return printer ? *printer : RecordingUi::printers(); }
};

QString pdf_text(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started. The marker text then
    // appears in the messages of the failed checks, so a machine without pdftotext is told apart
    // from a wrong transcript.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

class TranscriptsTest : public ::testing::Test {
protected:
    TranscriptsTest() {
        // The id shows up in the file name 23_transcript.pdf and as "ID#23" in the warnings, so
        // the tests' expected texts change with it.
        entry.msgID = 23;
        entry.print_flag = -1;
        // Eight commas and no names between them. The transcript prints the field as it stands,
        // which the first test looks for.
        entry.attach = QString(8, u',');
        sent.set_to({MailAddress{QString(), QStringLiteral("ann@one.example")}});
        sent.set_subject(QStringLiteral("The W-100"));
        QStringList body;
        // More than one page of body, and a line wider than the paper.
        for (int i = 1; i <= 80; ++i)
            body << QStringLiteral("Body line %1").arg(i);
        QStringList words;
        // Padding to two digits gives word01 to word60, so no word is the beginning of another and
        // a search for one cannot match a different one. Joined by spaces they make a line of 60 *
        // 6 + 59 = 419 characters.
        for (int i = 1; i <= 60; ++i)
            words << QStringLiteral("word%1").arg(i, 2, 10, QChar(u'0'));
        body << words.join(u' ');
        sent.set_body(body);
    }
    Transcripts& transcripts() { return home.engine->mail_wiring.printer; }

    MailHome home;
    OutMsg entry;
    OutgoingMessage sent;
    NoGateway gateway;
};

// Runs on the engine of MailHome, where no printer is offered, so the transcript goes straight to
// the file without a warning. The counter is kept as text and must go from "4" to "5" once the
// file is saved.
TEST_F(TranscriptsTest, WithoutAPrinterItIsAPdfInCreateNamedByTheMessageId) {
    home.settings().me_name = QStringLiteral("Jane Doe");
    home.settings().transcount = QStringLiteral("4");
    transcripts().print_transcript(entry, sent, gateway);

    const QString path = home.home() + QStringLiteral("create/23_transcript.pdf");
    ASSERT_TRUE(QFileInfo::exists(path)) << qPrintable(home.warnings().join('\n'));
    const QString text = pdf_text(path);
    for (const char* expected :
         {"Orvane Assist Email Message Trasnscript", "For Jane Doe (", "Email to: ann@one.example",
          "Subject : The W-100", "Body line 1\n", "Body line 80", "word01", "word60",
          "SMS message: No SMS sent", "Attachments: ,,,,,,,,", "Note: Attachments are archived in"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << qPrintable(text);
    // The long line wraps at the paper's edge instead of running off it.
    const QString first_words = text.section(QStringLiteral("word01"), 1).section(u'\n', 0, 0);
    // first_words is what follows word01 up to the end of that line. Were word01 missing it would
    // be empty and this check would pass, but the loop above has already reported that case.
    EXPECT_FALSE(first_words.contains(QLatin1String("word60"))) << qPrintable(first_words);
    EXPECT_GE(text.count(u'\f'), 2) << "one page only"; // pdftotext ends each page with a form feed
    EXPECT_TRUE(home.server_log().contains("Transcript saved as " + path));
    EXPECT_EQ(home.settings().transcount, "5");
    EXPECT_TRUE(home.warnings().isEmpty());
}

TEST_F(TranscriptsTest, APrinterThatRefusesTheJobLeavesThePdfAndAWarning) {
    PrinterUi ui;
    // A second engine on the same home folder, because the printers come from the UI given at
    // construction and the fixture's engine has its own.
    TestEngine engine(DataHome(home.home()), ui);
    engine.FormCreate();
    engine.task_timer.stop();
    RefusingPrinters printers(home.home() + QStringLiteral("printer-spool.pdf"));
    // Set only after FormCreate, so the job count covers nothing but the transcript.
    ui.printer = &printers;
    engine.mail_wiring.printer.print_transcript(entry, sent, gateway);

    // One job means the refused print is not tried again before the file is written.
    EXPECT_EQ(printers.jobs, 1);
    const QString line = QStringLiteral("Warning: Could not print the transcript of ID#23: out of "
                                        "paper - it is saved as a file instead [TR1]");
    EXPECT_TRUE(engine.core.logs.error_memo.lines().contains(line))
        << qPrintable(engine.core.logs.error_memo.lines().join('\n'));
    EXPECT_TRUE(QFileInfo::exists(home.home() + QStringLiteral("create/23_transcript.pdf")));
}

// The home has no printer and the file cannot be made, so both ways out fail. The call must still
// return normally with exactly one warning, and the counter stays at "4" because nothing was
// produced.
TEST_F(TranscriptsTest, ATranscriptThatCannotBeSavedIsReportedAndTheStepGoesOn) {
    // create/23_transcript.pdf cannot be made where a folder of that name stands.
    ASSERT_TRUE(QDir().mkpath(home.home() + QStringLiteral("create/23_transcript.pdf")));
    home.settings().transcount = QStringLiteral("4");
    transcripts().print_transcript(entry, sent, gateway);
    // Stops the test here if there is no warning, since the lines below index the first entry.
    // They compare only its start and its end, leaving the reason in between open.
    ASSERT_EQ(home.warnings().size(), 1);
    EXPECT_TRUE(home.warnings()[0].startsWith("Error: Could not print or save the transcript of "
                                              "ID#23: "));
    EXPECT_TRUE(home.warnings()[0].endsWith(" [TR2]"));
    EXPECT_EQ(home.settings().transcount, "4");
}

} // namespace
