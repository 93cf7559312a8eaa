// The mailbox visit and the pass against scripted servers, for the faults a real server will not
// produce on demand. Every case also checks that no CmdMsg is lost: each one got its reply
// accepted, or is still in the mailbox (no committed DELE), or waits in the outbox.
#include "fake_ports.h"
#include "fake_server.h"
#include "mail_fixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace orv;
using namespace orv::test;

namespace {

// The SMTP side of a script. The conversation is played row by row; the lines of a message
// between DATA and "." are collected instead of matched, since they hold a date and an id. The
// EHLO name is this machine's, so the script sees it as "EHLO client".
class SmtpScript final : public ByteStream {
public:
    explicit SmtpScript(QStringList rows) : script(std::move(rows)) {}

    bool connect(const QString& host, quint16 port, Security security) override {
        return script.connect(host, port, security);
    }
    bool write_line(const QByteArray& line) override {
        if (in_data_) {
            if (line != ".") {
                messages.back() += line + "\r\n";
                return true;
            }
            in_data_ = false;
        }
        const QByteArray l = line.startsWith("EHLO ") ? QByteArray("EHLO client") : line;
        data_asked_ = l == "DATA";
        return script.write_line(l);
    }
    std::optional<QByteArray> read_line() override {
        std::optional<QByteArray> r = script.read_line();
        if (data_asked_ && r && r->startsWith("354")) {
            in_data_ = true;
            messages.append(QByteArray());
        }
        data_asked_ = false;
        return r;
    }
    bool start_tls() override { return script.start_tls(); }
    void set_line_limit(qsizetype bytes) override { script.set_line_limit(bytes); }
    qsizetype line_limit() const override { return script.line_limit(); }
    void close() override { script.close(); }
    bool is_open() const override { return script.is_open(); }
    bool is_encrypted() const override { return script.is_encrypted(); }
    QHostAddress local_address() const override { return script.local_address(); }
    StreamFault fault() const override { return script.fault(); }
    QString error() const override { return script.error(); }

    ScriptedStream script;
    QList<QByteArray> messages; // each message as sent, before dot-stuffing

private:
    bool in_data_ = false;
    bool data_asked_ = false;
};

const QStringList kLogin = {"S: +OK pop.test ready", "C: USER sally", "S: +OK", "C: PASS pop-pw",
                            "S: +OK logged in"};
// STAT finds `count` messages; a server without CAPA is asked one command at a time.
QStringList stat(int count, int bytes) {
    QStringList rows = {"C: STAT", QStringLiteral("S: +OK %1 %2").arg(count).arg(bytes)};
    if (count > 0)
        rows << "C: CAPA"
             << "S: -ERR unknown command";
    return rows;
}
// The server has no UIDL: every message is fetched at every visit.
const QStringList kNoUidl = {"C: UIDL", "S: -ERR unknown command"};

// LIST: every message of `count` with the same size.
QStringList listing(int count, int bytes = 300) {
    QStringList rows = {"C: LIST", "S: +OK"};
    for (int i = 1; i <= count; ++i)
        rows.append(QStringLiteral("S: %1 %2").arg(i).arg(bytes));
    rows.append("S: .");
    return rows;
}

QStringList operator+(QStringList a, const char* row) {
    a.append(QString::fromUtf8(row));
    return a;
}

// The replies to TOP and RETR of message n, which is hello.txt from Jane.
QStringList top_reply(int n) {
    return {"S: +OK", "S: From: Jane Doe <jane@doe.example>",
            "S: Subject: quote " + QString::number(n), "S: ."};
}
QStringList retr_reply(int n, const QStringList& retr_end = {"S: ."}) {
    QStringList rows = {"S: +OK", "S: From: Jane Doe <jane@doe.example>",
                        "S: Subject: quote " + QString::number(n), "S: Content-Type: text/plain",
                        "S: "};
    QFile f(QStringLiteral(ORVANE_EXAMPLES "/hello.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        rows.append("S: " + line);
    return rows + retr_end;
}

// TOP and RETR of message n, one at a time; RETR ends with `retr_end`.
QStringList fetch(int n, const QStringList& retr_end = {"S: ."}) {
    return QStringList{QStringLiteral("C: TOP %1 0").arg(n)} + top_reply(n) +
           QStringList{QStringLiteral("C: RETR %1").arg(n)} + retr_reply(n, retr_end);
}

const QStringList kSmtpHello = {"S: 220 smtp.test ready", "C: EHLO client", "S: 250 smtp.test"};
const QStringList kSmtpBye = {"C: QUIT", "S: 221 bye"};

// One message from Jane to `to`, taken.
QStringList smtp_takes(const QString& to) {
    return {"C: MAIL FROM:<jane@doe.example>",
            "S: 250 ok",
            "C: RCPT TO:<" + to + ">",
            "S: 250 ok",
            "C: DATA",
            "S: 354 go on",
            "C: .",
            "S: 250 queued"};
}

// An SMTP session that takes one message for ann@example.com.
QStringList smtp_accepts_one() {
    return kSmtpHello + smtp_takes("ann@example.com") + kSmtpBye;
}

class MailFaultsTest : public ::testing::Test {
protected:
    MailFaultsTest() {
        home.pop_server(QStringLiteral("pop.test"), 110, QStringLiteral("sally"),
                        QStringLiteral("pop-pw"));
        home.smtp_server(QStringLiteral("smtp.test"), 25, {}, {});
        home.save();
        home.engine->core.logs.sw.log_proc = true;
        clear_logs();
    }

    // The first stream the engine makes is the POP3 one, the second the SMTP one.
    void script(const QStringList& pop_rows, const QStringList& smtp_rows = {}) {
        auto p = std::make_unique<ScriptedStream>(pop_rows);
        auto s = std::make_unique<SmtpScript>(smtp_rows);
        pop = p.get();
        smtp = s.get();
        home.mail().set_stream_factory(
            std::make_unique<ScriptedStreams>(std::move(p), std::move(s)));
    }
    void clear_logs() {
        Logs& l = home.engine->core.logs;
        for (LogList* list : {&l.testmemo, &l.error_memo, &l.dial_text, &l.comm_memo, &l.raw_memo})
            list->clear();
        home.ui.boxes.clear();
        home.ui.record.clear();
    }
    bool pass() {
        const bool go_on = home.mail().get_mail();
        if (go_on) home.mail().process_outbox();
        return go_on;
    }
    const QStringList& proc_log() const { return home.engine->core.logs.comm_memo.lines(); }
    QVector<OutMsg>& outbox() { return home.engine->outbox.entries(); }
    Settings& settings() { return home.settings(); }
    std::string logs() const {
        return ("trace:\n" + home.trace().join('\n') + "\nwarnings:\n" +
                home.warnings().join('\n') + "\nserver:\n" + home.server_log().join('\n') +
                "\nprocess:\n" + proc_log().join('\n'))
            .toStdString();
    }

    MailHome home;
    ScriptedStream* pop = nullptr;
    SmtpScript* smtp = nullptr;
};

// ---- STAT ----

struct StatFault {
    const char* name;
    QStringList rows; // from STAT on
    const char* code;
    const char* warning;
    const char* trace;
    const char* box;
    QStringList proc_tail; // the process log from the STAT reply on
};

void PrintTo(const StatFault& c, std::ostream* os) {
    *os << c.name;
}

class StatFaultTest : public MailFaultsTest, public ::testing::WithParamInterface<StatFault> {};

TEST_P(StatFaultTest, EndsTheVisitWithCheckingOffAndTheConnectionClosed) {
    const StatFault& f = GetParam();
    script(kLogin + f.rows);
    EXPECT_TRUE(home.mail().get_mail()) << logs();

    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_EQ(home.mail().last_code(), f.code);
    EXPECT_EQ(home.warnings(), QStringList{f.warning});
    EXPECT_TRUE(home.server_log().contains(f.warning)) << logs();
    EXPECT_TRUE(home.trace().contains(f.trace)) << logs();
    EXPECT_FALSE(home.trace().contains("GM [end] (stat)"));
    EXPECT_EQ(home.ui.boxes, QStringList{f.box});
    EXPECT_FALSE(settings().Ctrl_monitor);
    EXPECT_FALSE(home.mail().pop_connected());
    const QStringList& p = proc_log();
    const qsizetype at = p.indexOf("Action: send STAT msg");
    ASSERT_GE(at, 0) << logs();
    EXPECT_EQ(p.mid(at + 1), f.proc_tail);
}

INSTANTIATE_TEST_SUITE_P(
    Stat, StatFaultTest,
    ::testing::Values(StatFault{"EmptyOk",
                                {"C: STAT", "S: +OK", "C: QUIT", "S: +OK bye"},
                                "GM_e4",
                                "Error: Failed POP Check [invalid reply] [GM_e4]",
                                "GM [error] checkmessages failed [Exit][GM_e4]",
                                "An attempt to check for message has failed [invalid reply] - "
                                "please check your internet connection.",
                                {"Reply: +OK", "Error: pop.checkMessages [invalid reply] [GM_e4]",
                                 "Action: Error pop.disconnect [GM_e4]", "Reply: +OK bye",
                                 "End [at checkmessage error]"}},
                      StatFault{"EmptyLine",
                                {"C: STAT", "S: ", "C: QUIT", "S: +OK bye"},
                                "GM_e4",
                                "Error: Failed POP Check [invalid reply] [GM_e4]",
                                "GM [error] checkmessages failed [Exit][GM_e4]",
                                "An attempt to check for message has failed [invalid reply] - "
                                "please check your internet connection.",
                                {"Reply: ", "Error: pop.checkMessages [invalid reply] [GM_e4]",
                                 "Action: Error pop.disconnect [GM_e4]", "Reply: +OK bye",
                                 "End [at checkmessage error]"}},
                      StatFault{"Refused",
                                {"C: STAT", "S: -ERR mailbox locked", "C: QUIT", "S: +OK bye"},
                                "GM_e5",
                                "Error: Failed POP Check [GM_e5]",
                                "Error: GM exception checkmessages[Exit] [GM_e5]",
                                "An attempt to check for message has failed [exception]- please "
                                "check your internet connection.",
                                {"Reply: -ERR mailbox locked", "Exception: pop.checkMessages",
                                 "Action: Exception pop.disconnect", "Reply: +OK bye",
                                 "End [at checkmessage exception]"}},
                      StatFault{"Dropped",
                                {"C: STAT", "DROP"},
                                "GM_e5",
                                "Error: Failed POP Check [GM_e5]",
                                "Error: GM exception checkmessages[Exit] [GM_e5]",
                                "An attempt to check for message has failed [exception]- please "
                                "check your internet connection.",
                                {"Reply: +OK logged in", "Exception: pop.checkMessages",
                                 "Action: Exception pop.disconnect", "Reply: +OK logged in",
                                 "End [at checkmessage exception]"}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- RETR ----

const QStringList kE6Warnings = {"Error: Failed POP Retrieve [GM_e6]"};
const char* const kE6Box =
    "An attempt to retrieve a message has failed - please check your internet connections.";

struct RetrFault {
    const char* name;
    QStringList retr_end; // how message 1's RETR ends, and what follows
    bool result;
    bool connected_after;
    QStringList proc_tail; // the process log from the RETR of message 1 on
    bool owner_told;
};

void PrintTo(const RetrFault& c, std::ostream* os) {
    *os << c.name;
}

class RetrFaultTest : public MailFaultsTest, public ::testing::WithParamInterface<RetrFault> {};

// Two messages on a server without UIDL: 2 is answered and marked deleted, then fetching 1 fails.
// Neither is lost: 2's reply is in the outbox on disk; 1 is dealt with as a broken message (the
// owner is told, and it is deleted) when the server still answers, and stays for the next visit
// when the connection is gone.
TEST_P(RetrFaultTest, LosesNoCmdMsgAndBlocksNothing) {
    const RetrFault& f = GetParam();
    QStringList rows =
        kLogin + stat(2, 900) + kNoUidl + listing(2) + fetch(2) + "C: DELE 2" + "S: +OK";
    rows +=
        QStringList{"C: TOP 1 0", "S: +OK", "S: Subject: one", "S: .", "C: RETR 1"} + f.retr_end;
    script(rows);
    EXPECT_EQ(home.mail().get_mail(), f.result) << logs();

    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_EQ(home.warnings(), kE6Warnings);
    EXPECT_TRUE(home.trace().contains("GM exception on POP retrieve [GM_e6]")) << logs();
    EXPECT_EQ(home.trace().contains("GM [end] (process)"), f.result) << logs();
    EXPECT_EQ(home.ui.boxes, QStringList{kE6Box});
    EXPECT_EQ(settings().Ctrl_monitor, f.result);
    const QStringList& p = proc_log();
    EXPECT_EQ(p.mid(p.indexOf("Action: Retrieve msg [1]")), f.proc_tail);
    EXPECT_EQ(home.mail().pop_connected(), f.connected_after);
    ASSERT_EQ(outbox().size(), f.owner_told ? 2 : 1);
    EXPECT_EQ(outbox()[0].msgto, "ann@example.com");
    EXPECT_EQ(outbox()[0].status, OutStatus::Send);
    EXPECT_TRUE(home.engine->outbox.saved(0));
    if (f.owner_told) {
        const OutMsg& n = outbox()[1];
        EXPECT_EQ(n.status, OutStatus::OwnerNotice);
        EXPECT_EQ(n.msgto, "jane.mobile@doe.example");
        EXPECT_EQ(n.subj, "<Sally> Could not read a message");
        EXPECT_TRUE(n.body.contains("Subject: one")) << qPrintable(n.body);
        EXPECT_TRUE(n.body.contains("The message will be deleted from the server."))
            << qPrintable(n.body);
    }
    home.mail().close_connections();
}

INSTANTIATE_TEST_SUITE_P(
    Retr, RetrFaultTest,
    ::testing::Values(
        // Without UIDL nothing can remember what was done: the visit ends there, checking off.
        RetrFault{"DroppedMidMessage",
                  {"S: +OK", "S: From: Jane Doe <jane@doe.example>", "DROP"},
                  false,
                  false,
                  {"Action: Retrieve msg [1]", "Reply: +OK", "Exception: pop.Retrieve [GM_e6]",
                   "End [at exception disconnect2]"},
                  false},
        RetrFault{"Refused",
                  {"S: -ERR no such message", "C: DELE 1", "S: +OK"},
                  true,
                  true,
                  {"Action: Retrieve msg [1]", "Reply: -ERR no such message",
                   "Exception: pop.Retrieve [GM_e6]", "Action: Delete msg [1]", "Reply: +OK",
                   "End"},
                  true}),
    [](const auto& row) { return std::string(row.param.name); });

// A transfer that breaks in the middle of a message: that message is broken, the visit connects
// again and goes on, and what the first session did is not done twice.
TEST_F(MailFaultsTest, ADroppedTransferIsABrokenMessageAndTheVisitGoesOn) {
    const QStringList uidl = {"C: UIDL",    "S: +OK",     "S: 1 uid-a",
                              "S: 2 uid-b", "S: 3 uid-c", "S: ."};
    QStringList rows = kLogin + stat(3, 900) + uidl + listing(3) + fetch(3) + "C: DELE 3" +
                       "S: +OK" + "C: TOP 2 0" + "S: +OK" + "S: From: Ann <ann@example.com>" +
                       "S: Subject: two" + "S: ." + "C: RETR 2" + "S: +OK" +
                       "S: From: Ann <ann@example.com>" + "DROP";
    // The second session: 3 (answered) and 2 (broken) are deleted unread, 1 is answered.
    rows += kLogin + stat(3, 900) + uidl + listing(3) + "C: DELE 3" + "S: +OK" + "C: DELE 2" +
            "S: +OK" + fetch(1) + "C: DELE 1" + "S: +OK";
    script(rows);
    EXPECT_TRUE(home.mail().get_mail()) << logs();

    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_TRUE(settings().Ctrl_monitor);
    EXPECT_TRUE(home.mail().pop_connected());
    EXPECT_EQ(pop->connects, 2);
    ASSERT_EQ(outbox().size(), 3) << logs();
    EXPECT_EQ(outbox()[0].msgto, "ann@example.com");
    EXPECT_EQ(outbox()[1].status, OutStatus::OwnerNotice);
    EXPECT_TRUE(outbox()[1].body.contains("From: Ann <ann@example.com>"))
        << qPrintable(outbox()[1].body);
    EXPECT_TRUE(outbox()[1].body.contains("Subject: two"));
    EXPECT_EQ(outbox()[2].msgto, "ann@example.com");
    EXPECT_TRUE(
        home.server_log().contains("broken msg#2 (300 bytes) : Ann <ann@example.com> : two"))
        << logs();
    home.mail().close_connections();
}

const QStringList kCapaPipelining = {"C: CAPA", "S: +OK",        "S: TOP",
                                     "S: UIDL", "S: PIPELINING", "S: ."};

// Where the server takes commands in a row, a message's TOP and RETR go out together, and the
// next message's go with the DELE of the one before, after it was dealt with. A message over
// the size limit has only its TOP sent.
TEST_F(MailFaultsTest, WithPipeliningTheNextMessageGoesWithTheDeleteBeforeIt) {
    settings().POP_maxsize = "1";
    home.save();
    const QStringList uidl = {"C: UIDL",    "S: +OK",     "S: 1 uid-a",
                              "S: 2 uid-b", "S: 3 uid-c", "S: ."};
    const QStringList list = {"C: LIST", "S: +OK", "S: 1 300", "S: 2 5000000", "S: 3 300", "S: ."};
    script(kLogin + "C: STAT" + "S: +OK 3 5000600" + kCapaPipelining + uidl + list + "C: TOP 3 0" +
           "C: RETR 3" + top_reply(3) + retr_reply(3) + "C: TOP 2 0" + "C: DELE 3" + "S: +OK" +
           "S: Subject: the big one" + "S: ." + "S: +OK" + "C: TOP 1 0" + "C: RETR 1" +
           "C: DELE 2" + top_reply(1) + retr_reply(1) + "S: +OK" + "C: DELE 1" + "S: +OK");
    EXPECT_TRUE(home.mail().get_mail()) << logs();

    EXPECT_SCRIPT_DONE(*pop);
    ASSERT_EQ(outbox().size(), 3) << logs();
    EXPECT_EQ(outbox()[0].msgto, "ann@example.com");
    EXPECT_EQ(outbox()[1].status, OutStatus::OwnerNotice);
    EXPECT_TRUE(outbox()[1].body.contains("Subject: the big one")) << qPrintable(outbox()[1].body);
    EXPECT_EQ(outbox()[2].msgto, "ann@example.com");
    EXPECT_EQ(home.warnings(), QStringList{"Error: Message too large to fetch [GM_e10]"});
    // The process log reads as it does one command at a time.
    for (int n : {3, 1})
        EXPECT_TRUE(proc_log().contains(QStringLiteral("Action: Retrieve msg [%1]").arg(n)));
    EXPECT_EQ(proc_log().filter("Reply: -ERR").size(), 0) << logs();
    home.mail().close_connections();
}

// A connection lost while the next message's replies are read after a DELE: the session is
// started again, the message answered before is deleted unread, and the next one is answered
// once, not taken for broken.
TEST_F(MailFaultsTest, AConnectionLostWithTheNextMessageAheadLosesNothing) {
    const QStringList uidl = {"C: UIDL", "S: +OK", "S: 1 uid-a", "S: 2 uid-b", "S: ."};
    QStringList rows = kLogin + "C: STAT" + "S: +OK 2 600" + kCapaPipelining + uidl + listing(2) +
                       "C: TOP 2 0" + "C: RETR 2" + top_reply(2) + retr_reply(2) + "C: TOP 1 0" +
                       "C: RETR 1" + "C: DELE 2" + top_reply(1) + "S: +OK" +
                       "S: From: Jane Doe <jane@doe.example>" + "DROP";
    rows += kLogin + "C: STAT" + "S: +OK 2 600" + kCapaPipelining + uidl + listing(2) +
            "C: TOP 1 0" + "C: RETR 1" + "C: DELE 2" + top_reply(1) + retr_reply(1) + "S: +OK" +
            "C: DELE 1" + "S: +OK";
    script(rows);
    EXPECT_TRUE(home.mail().get_mail()) << logs();

    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_EQ(pop->connects, 2);
    ASSERT_EQ(outbox().size(), 2) << logs();
    for (const OutMsg& m : outbox())
        EXPECT_EQ(m.msgto, "ann@example.com");
    EXPECT_TRUE(home.server_log().filter("broken msg#").isEmpty()) << logs();
    EXPECT_TRUE(settings().Ctrl_monitor);
    home.mail().close_connections();
}

// A message beyond the size limit is not fetched; the owner is told once, and with "Leave
// ignored mail on server" it stays there, never fetched again.
TEST_F(MailFaultsTest, AMessageOverTheSizeLimitIsToldOnceAndNeverFetched) {
    settings().ctrl_leaveonserver = true;
    settings().POP_maxsize = "1";
    settings().Ctrl_processhold = true; // nothing is sent; the outbox is looked at instead
    settings().Ctrl_processonline = false;
    home.save();
    const QStringList uidl = {"C: UIDL", "S: +OK", "S: 1 uid-a", "S: 2 uid-big", "S: ."};
    const QStringList list = {"C: LIST", "S: +OK", "S: 1 300", "S: 2 5000000", "S: ."};
    // 1 was deleted at the QUIT; the big one is still there.
    const QStringList visit2 = kLogin + stat(1, 5000000) + "C: UIDL" + "S: +OK" + "S: 1 uid-big" +
                               "S: ." + "C: LIST" + "S: +OK" + "S: 1 5000000" + "S: ." + "C: QUIT" +
                               "S: +OK bye";
    script(kLogin + stat(2, 900) + uidl + list + "C: TOP 2 0" + "S: +OK" +
           "S: Subject: the big one" + "S: ." + fetch(1) + "C: DELE 1" + "S: +OK" + "C: QUIT" +
           "S: +OK bye" + visit2);
    EXPECT_TRUE(home.mail().get_mail()) << logs();

    EXPECT_FALSE(pop->wrote_containing("RETR 2"));
    EXPECT_EQ(home.mail().last_code(), "GM_e10");
    EXPECT_EQ(home.warnings(), QStringList{"Error: Message too large to fetch [GM_e10]"});
    EXPECT_TRUE(home.server_log().contains(
        "RETR 2: the message has 5000000 bytes, more than the limit of 1 MB"))
        << logs();
    ASSERT_EQ(outbox().size(), 2);
    EXPECT_EQ(outbox()[0].status, OutStatus::OwnerNotice);
    EXPECT_TRUE(outbox()[0].body.contains("Subject: the big one"));
    EXPECT_TRUE(outbox()[0].body.contains("left on the server")) << qPrintable(outbox()[0].body);
    EXPECT_TRUE(settings().Ctrl_monitor);

    home.mail().process_outbox();
    clear_logs();
    EXPECT_TRUE(home.mail().get_mail()) << logs();
    home.mail().process_outbox();
    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_TRUE(home.warnings().isEmpty()) << logs();
    EXPECT_EQ(outbox().size(), 2); // told once
}

// A message far larger than LIST said is read to its end and dropped; the session goes on, and
// lines far longer than any protocol reply are read whole on the way.
TEST_F(MailFaultsTest, AMessageLargerThanListedIsDroppedAndTheSessionGoesOn) {
    settings().POP_maxsize = "1";
    home.save();
    const QString line(700 * 1024, u'x');
    QStringList rows = kLogin + stat(2, 900) + kNoUidl + listing(2) + fetch(2) + "C: DELE 2" +
                       "S: +OK" + "C: TOP 1 0" + "S: +OK" + "S: Subject: one" + "S: ." +
                       "C: RETR 1" + "S: +OK" + "S: Subject: one" + "S: ";
    rows << "S: " + line << "S: " + line << "S: ."
         << "C: DELE 1"
         << "S: +OK";
    script(rows);
    EXPECT_TRUE(home.mail().get_mail()) << logs();
    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_EQ(home.mail().last_code(), "GM_e10");
    ASSERT_EQ(outbox().size(), 2);
    EXPECT_EQ(outbox()[1].status, OutStatus::OwnerNotice);
    home.mail().close_connections();
}

// ---- DELE ----

TEST_F(MailFaultsTest, RefusedDeleteIsReportedAndTheLoopGoesOn) {
    const QStringList uidl = {"C: UIDL", "S: +OK", "S: 1 uid-a", "S: 2 uid-b", "S: ."};
    // The next visit: message 2 is still there; it is deleted again, not answered again.
    const QStringList visit2 = kLogin + stat(1, 400) + "C: UIDL" + "S: +OK" + "S: 1 uid-b" +
                               "S: ." + listing(1) + "C: DELE 1" + "S: +OK" + "C: QUIT" +
                               "S: +OK bye";
    script(kLogin + stat(2, 900) + uidl + listing(2) + fetch(2) + "C: DELE 2" +
           "S: -ERR cannot delete" + fetch(1) + "C: DELE 1" + "S: +OK" + "C: QUIT" + "S: +OK bye" +
           visit2);
    settings().Ctrl_processhold = true; // the pass sends nothing, but ends the connection
    settings().Ctrl_processonline = false;
    EXPECT_TRUE(home.mail().get_mail()) << logs();

    EXPECT_EQ(home.mail().last_code(), "GM_e8");
    EXPECT_EQ(home.warnings(), QStringList{"Error: Failed POP Msg Delete [GM_e8]"});
    EXPECT_TRUE(home.trace().contains("Error: exception POP msg delete [GM_e8]"));
    EXPECT_TRUE(home.trace().contains("GM [end] (process)"));
    EXPECT_TRUE(home.ui.boxes.isEmpty());
    EXPECT_TRUE(settings().Ctrl_monitor);
    EXPECT_TRUE(home.mail().pop_connected());
    const QStringList& p = proc_log();
    const qsizetype at = p.indexOf("Action: Delete msg [2]");
    ASSERT_GE(at, 0) << logs();
    EXPECT_EQ(p.mid(at, 4), (QStringList{"Action: Delete msg [2]", "Reply: -ERR cannot delete",
                                         "Exception: pop.delete failed [GM_e8]",
                                         "Action: Retrieve msg header [1]"}));
    EXPECT_EQ(outbox().size(), 2); // both answered

    home.mail().process_outbox();
    EXPECT_TRUE(home.mail().get_mail()) << logs();
    home.mail().process_outbox();
    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_EQ(outbox().size(), 2); // once each
}

// A notice must not say a message was deleted when the server refused to delete it.
TEST_F(MailFaultsTest, ASecurityWarningForAMessageNotYetDeletedSaysItWillBe) {
    const QStringList unsigned_msg = {"C: TOP 1 0",
                                      "S: +OK",
                                      "S: Subject: no name",
                                      "S: .",
                                      "C: RETR 1",
                                      "S: +OK",
                                      "S: From: Jane Doe <jane@doe.example>",
                                      "S: Subject: no name",
                                      "S: Content-Type: text/plain",
                                      "S: ",
                                      "S: Sally",
                                      "S: 1234",
                                      "S: email ann@example.com",
                                      "S: msg hello",
                                      "S: end",
                                      "S: ."};
    script(kLogin + stat(1, 300) + "C: UIDL" + "S: +OK" + "S: 1 uid-x" + "S: ." + listing(1) +
               unsigned_msg + "C: DELE 1" + "S: -ERR cannot delete" + "C: QUIT" + "S: +OK bye",
           {"S: 220 smtp.test ready", "C: EHLO client", "S: 250 smtp.test",
            "C: MAIL FROM:<jane@doe.example>", "S: 250 ok", "C: RCPT TO:<jane.mobile@doe.example>",
            "S: 250 ok", "C: DATA", "S: 354 go on", "C: .", "S: 250 queued", "C: QUIT",
            "S: 221 bye"});
    EXPECT_TRUE(pass()) << logs();
    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_SCRIPT_DONE(smtp->script);
    ASSERT_EQ(smtp->messages.size(), 1);
    QByteArray sent = smtp->messages[0];
    sent.replace("=\r\n", ""); // quoted-printable soft breaks
    EXPECT_TRUE(sent.contains("Orvane Security Warning")) << sent.constData();
    EXPECT_TRUE(sent.contains("will be deleted from the server")) << sent.constData();
    EXPECT_FALSE(sent.contains("has been deleted from the server")) << sent.constData();
}

// ---- SMTP ----

struct SmtpFault {
    const char* name;
    QStringList first_session;
    const char* code;
    const char* warning;
    const char* trace;
    const char* box;
};

void PrintTo(const SmtpFault& c, std::ostream* os) {
    *os << c.name;
}

class SmtpFaultTest : public MailFaultsTest, public ::testing::WithParamInterface<SmtpFault> {};

// The reply the server did not take stays "send" and goes out at the next pass, once.
TEST_P(SmtpFaultTest, KeepsTheReplyForTheNextPass) {
    const SmtpFault& f = GetParam();
    const QStringList visit2 = kLogin + stat(0, 0) + "C: QUIT" + "S: +OK bye";
    script(kLogin + stat(1, 400) + kNoUidl + listing(1) + fetch(1) + "C: DELE 1" + "S: +OK" +
               "C: QUIT" + "S: +OK bye" + visit2,
           f.first_session + smtp_accepts_one());

    EXPECT_TRUE(pass()) << logs();
    EXPECT_EQ(home.mail().last_code(), f.code);
    EXPECT_EQ(home.warnings(), QStringList{f.warning});
    EXPECT_TRUE(home.trace().contains(f.trace)) << logs();
    EXPECT_EQ(home.ui.boxes, QStringList{f.box});
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].status, OutStatus::Send);
    EXPECT_EQ(outbox()[0].msgto, "ann@example.com");
    EXPECT_TRUE(smtp->messages.isEmpty());
    EXPECT_TRUE(home.trace().contains("MF [End]"));

    home.mail().clear_last_code();
    clear_logs();
    EXPECT_TRUE(pass()) << logs();
    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_SCRIPT_DONE(smtp->script);
    EXPECT_TRUE(home.warnings().isEmpty()) << logs();
    ASSERT_EQ(smtp->messages.size(), 1);
    EXPECT_TRUE(smtp->messages[0].contains("Subject: Your Quote")) << smtp->messages[0].constData();
    EXPECT_TRUE(outbox().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Smtp, SmtpFaultTest,
    ::testing::Values(
        SmtpFault{
            "ConnectRefused",
            {"REFUSE"},
            "SS1",
            "Warning: Failed SMTP connection [SS1]",
            "SS--> SMTP error1 (connect)[Exit] [SS1]",
            "An attempt to connect to SMTP server has failed - please check your server settings."},
        SmtpFault{"RecipientRefusedForNow",
                  {"S: 220 smtp.test ready", "C: EHLO client", "S: 250 smtp.test",
                   "C: MAIL FROM:<jane@doe.example>", "S: 250 ok", "C: RCPT TO:<ann@example.com>",
                   "S: 450 4.2.1 mailbox busy, try later", "C: RSET", "S: 250 reset", "C: QUIT",
                   "S: 221 bye"},
                  "SS2",
                  "Warning: Failed SMTP send [SS2]",
                  "SS--> SMTP error2 (send)[Exit] [SS2]",
                  "An attempt to send a message to SMTP server has failed - please check your "
                  "server settings."},
        SmtpFault{"LostBeforeData",
                  {"S: 220 smtp.test ready", "C: EHLO client", "S: 250 smtp.test",
                   "C: MAIL FROM:<jane@doe.example>", "S: 250 ok", "C: RCPT TO:<ann@example.com>",
                   "DROP"},
                  "SS2",
                  "Warning: Failed SMTP send [SS2]",
                  "SS--> SMTP error2 (send)[Exit] [SS2]",
                  "An attempt to send a message to SMTP server has failed - please check your "
                  "server settings."},
        SmtpFault{"SenderRefused",
                  {"S: 220 smtp.test ready", "C: EHLO client", "S: 250 smtp.test",
                   "C: MAIL FROM:<jane@doe.example>",
                   "S: 553 5.7.1 Sender address rejected: not owned by user", "C: QUIT",
                   "S: 221 bye"},
                  "SS4",
                  "Warning: the SMTP server does not let a client that has not logged in send as "
                  "jane@doe.example: "
                  "553 5.7.1 Sender address rejected: not owned by user [SS4]",
                  "SS--> SMTP error4 (sender refused)[Exit] [SS4]",
                  "The SMTP server does not let a client that has not logged in send as "
                  "jane@doe.example: 553 5.7.1 "
                  "Sender address rejected: not owned by user. The SMTP account on the server "
                  "panel must be allowed "
                  "to send as the reply address."}),
    [](const auto& row) { return std::string(row.param.name); });

// A submission server that checks the login owns the sender: the owner reads what to change, in
// every place a failure is reported, and the reply waits.
TEST_F(MailFaultsTest, ARefusedSenderSaysWhoMayNotSendAsWhom) {
    home.smtp_server(QStringLiteral("smtp.test"), 25, QStringLiteral("sally@smtp.test"),
                     QStringLiteral("pw"));
    home.save();
    const QByteArray token = QByteArray("\0sally@smtp.test\0pw", 19).toBase64();
    script(kLogin + stat(1, 400) + kNoUidl + listing(1) + fetch(1) + "C: DELE 1" + "S: +OK" +
               "C: QUIT" + "S: +OK bye",
           {"S: 220 smtp.test ready", "C: EHLO client", "S: 250-smtp.test", "S: 250 AUTH PLAIN",
            "C: AUTH PLAIN " + QString::fromLatin1(token), "S: 235 ok",
            "C: MAIL FROM:<jane@doe.example>", "S: 553 5.7.1 <jane@doe.example>:", "C: QUIT",
            "S: 221 bye"});
    EXPECT_TRUE(pass()) << logs();
    EXPECT_SCRIPT_DONE(smtp->script);

    const QString why =
        "the SMTP server does not let sally@smtp.test send as jane@doe.example: 553 5.7.1 "
        "<jane@doe.example>:";
    EXPECT_TRUE(home.server_log().contains(why)) << logs();
    EXPECT_FALSE(home.server_log().join('\n').contains("recipient refused")) << logs();
    EXPECT_EQ(home.warnings(), QStringList{"Warning: " + why + " [SS4]"});
    EXPECT_EQ(home.ui.status_text, why);
    EXPECT_EQ(home.mail().last_code(), "SS4");
    EXPECT_EQ(home.mail().last_reason(), why);
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].status, OutStatus::Send);
    EXPECT_TRUE(home.engine->outbox.saved(0));
    EXPECT_TRUE(smtp->messages.isEmpty());
}

// ---- Recipients refused ----

struct Refusal {
    const char* name;
    QStringList replies; // to the RCPTs of ann and bob (To) and carl (CC)
    bool sent;           // the reply went at once, to the recipients the server took
    QStringList noticed; // "address: reply" lines the owner's notice names; empty: no notice
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class RefusalTest : public MailFaultsTest, public ::testing::WithParamInterface<Refusal> {};

OutMsg reply_to_three() {
    OutMsg m;
    m.status = OutStatus::Send;
    m.msgto = "ann@example.com, bob@example.com";
    m.cc = "carl@example.com";
    m.msgfrom = "jane@doe.example";
    m.subj = "Your quote";
    m.body = "Here it is.";
    m.attach = QString(8, u',');
    m.msgID = 41;
    m.assistant = "Sally";
    return m;
}

// One message from Jane to the owner's mobile address, taken.
const QStringList kToOwner = smtp_takes("jane.mobile@doe.example");

// A refusal for good drops that recipient and tells the owner; the message is then done. When
// nobody took it, the owner is told at once, in the same session, and the reply is gone only once
// that notice was taken. A refusal for now sends nothing, tells nobody, and the message goes whole
// at the next pass, once.
TEST_P(RefusalTest, SendsToWhomItCanAndTellsTheOwnerOfTheRest) {
    const Refusal& f = GetParam();
    settings().Ctrl_rules = false;
    settings().Ctrl_fcmode = false;
    home.engine->outbox.append(reply_to_three());

    const QStringList rcpt = {"ann@example.com", "bob@example.com", "carl@example.com"};
    QStringList first = kSmtpHello + QStringList{"C: MAIL FROM:<jane@doe.example>", "S: 250 ok"};
    for (int i = 0; i < 3; ++i)
        first << "C: RCPT TO:<" + rcpt[i] + ">"
              << "S: " + f.replies[i];
    const bool nobody = !f.sent && !f.noticed.isEmpty();
    first += f.sent ? QStringList{"C: DATA", "S: 354 go on", "C: .", "S: 250 queued"}
                    : QStringList{"C: RSET", "S: 250 reset"};
    if (nobody) first += kToOwner;
    first += kSmtpBye;
    // The next session: the owner's notice of a reply that went to some, or the whole message
    // again.
    QStringList second;
    if (f.sent) {
        second = kSmtpHello + kToOwner + kSmtpBye;
    } else if (!nobody) {
        second = kSmtpHello + QStringList{"C: MAIL FROM:<jane@doe.example>", "S: 250 ok"};
        for (const QString& a : rcpt)
            second << "C: RCPT TO:<" + a + ">"
                   << "S: 250 ok";
        second += QStringList{"C: DATA", "S: 354 go on", "C: .", "S: 250 queued"} + kSmtpBye;
    }
    script({}, first + second);

    home.mail().send_rules(outbox()[0].id);
    home.engine->outbox.save_entry(0);
    EXPECT_EQ(smtp->messages.size(), f.sent || nobody ? 1 : 0) << logs();
    if (f.noticed.isEmpty()) {
        EXPECT_EQ(home.mail().last_code(), "SS2");
        EXPECT_EQ(home.warnings(), QStringList{"Warning: Failed SMTP send [SS2]"});
        EXPECT_TRUE(home.server_log().join('\n').contains("recipient refused for now: ")) << logs();
        ASSERT_EQ(outbox().size(), 1);
        EXPECT_EQ(outbox()[0].status, OutStatus::Send);
        EXPECT_TRUE(home.engine->outbox.saved(0));
    } else {
        EXPECT_TRUE(home.mail().last_code().isEmpty()) << logs();
        EXPECT_EQ(home.warnings().size(), f.noticed.size()) << logs();
        for (const QString& w : home.warnings())
            EXPECT_TRUE(w.endsWith("[SS5]")) << logs();
        // Done with; what waits is the notice of a reply that went to some.
        if (f.sent) {
            ASSERT_EQ(outbox().size(), 2);
            EXPECT_EQ(outbox()[0].status, OutStatus::None);
            EXPECT_EQ(outbox()[1].status, OutStatus::OwnerNotice);
            EXPECT_TRUE(home.engine->outbox.saved(1));
        } else {
            EXPECT_TRUE(outbox().isEmpty());
        }
    }

    home.mail().process_outbox();
    EXPECT_SCRIPT_DONE(smtp->script);
    ASSERT_EQ(smtp->messages.size(), f.sent ? 2 : 1);
    const IncomingMessage last(smtp->messages.last());
    EXPECT_EQ(last.auto_submitted(), f.noticed.isEmpty() ? "" : "auto-replied");
    if (!f.noticed.isEmpty()) {
        EXPECT_EQ(last.subject(), f.sent ? "<Sally> Reply not delivered to all: Your quote"
                                         : "<Sally> Reply not delivered: Your quote");
        const QStringList lines = last.body();
        EXPECT_TRUE(lines.value(1).startsWith("My reply \"Your quote\" (ID# 41) could not go to "))
            << qPrintable(lines.join('\n'));
        EXPECT_TRUE(lines.value(1).endsWith(", for good:")) << qPrintable(lines.value(1));
        EXPECT_EQ(lines.mid(2, f.noticed.size()), f.noticed) << qPrintable(lines.join('\n'));
        EXPECT_TRUE(lines.contains(f.sent ? "It was sent to the other recipients; I will not try "
                                            "the refused ones again."
                                          : "Nobody got it, and I will not try to send it again."))
            << qPrintable(lines.join('\n'));
    }
    EXPECT_TRUE(std::all_of(outbox().begin(), outbox().end(),
                            [](const OutMsg& e) { return e.status == OutStatus::None; }));
}

const char* const kBob550 = "550 5.1.1 <bob@example.com>: Recipient address rejected";

INSTANTIATE_TEST_SUITE_P(
    Smtp, RefusalTest,
    ::testing::Values(
        Refusal{"OneOfThreeForGood",
                {"250 ok", kBob550, "250 ok"},
                true,
                {QStringLiteral("bob@example.com: ") + kBob550}},
        Refusal{"AllForGood",
                {"550 5.1.1 unknown user", kBob550, "553 5.1.3 bad address syntax"},
                false,
                {"ann@example.com: 550 5.1.1 unknown user",
                 QStringLiteral("bob@example.com: ") + kBob550,
                 "carl@example.com: 553 5.1.3 bad address syntax"}},
        Refusal{"OneOfThreeForNow", {"250 ok", "450 4.2.1 mailbox busy", "250 ok"}, false, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- A reply that can never go, and its notice ----

struct NeverGoes {
    const char* name;
    const char* ann;   // the reply to the only RCPT of the reply
    const char* owner; // the reply to the notice's RCPT; empty: no notice is tried
    OutStatus status;  // what the reply becomes
    const char* code;  // the pass's failure, empty for none
};

void PrintTo(const NeverGoes& c, std::ostream* os) {
    *os << c.name;
}

class NeverGoesTest : public MailFaultsTest, public ::testing::WithParamInterface<NeverGoes> {};

// The reply leaves the outbox only once the owner's notice was taken; a notice refused as the
// reply was puts the fault with the sender; a notice that can never go leaves the reply held with
// a warning; a notice refused for now waits, and the reply is not tried again.
TEST_P(NeverGoesTest, LeavesTheReplyOnlyOnceTheOwnerIsTold) {
    const NeverGoes& f = GetParam();
    settings().Ctrl_rules = false;
    if (!*f.owner) settings().me_mobile.clear();
    OutMsg m = reply_to_three();
    m.msgto = "ann@example.com";
    m.cc.clear();
    home.engine->outbox.append(m);
    QStringList first =
        kSmtpHello +
        QStringList{"C: MAIL FROM:<jane@doe.example>", "S: 250 ok", "C: RCPT TO:<ann@example.com>",
                    QStringLiteral("S: ") + f.ann,     "C: RSET",   "S: 250 reset"};
    if (*f.owner)
        first += QStringList{
            "C: MAIL FROM:<jane@doe.example>", "S: 250 ok", "C: RCPT TO:<jane.mobile@doe.example>",
            QStringLiteral("S: ") + f.owner,   "C: RSET",   "S: 250 reset"};
    first += kSmtpBye;
    // Waiting, only the notice goes at the next pass; sent again, the reply goes once the
    // account may send as its address.
    QStringList later;
    if (f.status == OutStatus::Undelivered) later = kSmtpHello + kToOwner + kSmtpBye;
    if (f.status == OutStatus::Send) later = smtp_accepts_one();
    script({}, first + later);

    home.mail().send_rules(outbox()[0].id);
    home.engine->outbox.save_entry(0);
    EXPECT_TRUE(smtp->messages.isEmpty());
    EXPECT_EQ(home.mail().last_code(), f.code) << logs();
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].status, f.status) << logs();
    EXPECT_TRUE(home.engine->outbox.saved(0));
    EXPECT_EQ(outbox()[0].msgto, "ann@example.com");
    EXPECT_EQ(outbox()[0].body, "Here it is.");
    const QStringList w = home.warnings();
    if (f.status == OutStatus::Hold) {
        ASSERT_FALSE(w.isEmpty());
        EXPECT_TRUE(w.last().startsWith("Warning: message ID# 41 to ann@example.com is held in the "
                                        "outbox: it can never go as it is (every recipient "
                                        "refused for good: ann@example.com ("))
            << logs();
        EXPECT_TRUE(w.last().endsWith("[SS6]")) << logs();
    }

    home.mail().process_outbox();
    EXPECT_SCRIPT_DONE(smtp->script);
    if (f.status == OutStatus::Undelivered || f.status == OutStatus::Send) {
        ASSERT_EQ(smtp->messages.size(), 1);
        EXPECT_EQ(smtp->messages[0].contains("Subject: <Sally> Reply not delivered: Your quote"),
                  f.status == OutStatus::Undelivered);
        EXPECT_TRUE(outbox().isEmpty());
    } else {
        EXPECT_EQ(outbox().size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Smtp, NeverGoesTest,
    ::testing::Values(
        // No word of the sender in it, but the same refusal for everyone, the owner included.
        NeverGoes{"NoticeRefusedTheSameWay", "554 5.7.1 <ann@example.com>: Relay access denied",
                  "554 5.7.1 <jane.mobile@doe.example>: Relay access denied", OutStatus::Send,
                  "SS4"},
        NeverGoes{"NoticeRefusedOtherwise", "550 5.1.1 <ann@example.com>: User unknown",
                  "550 5.2.1 <jane.mobile@doe.example>: Mailbox disabled", OutStatus::Hold, "SS6"},
        NeverGoes{"NoticeRefusedForNow", "550 5.1.1 <ann@example.com>: User unknown",
                  "451 4.3.0 try later", OutStatus::Undelivered, "SS2"},
        NeverGoes{"NoOwnerAddress", "550 5.1.1 <ann@example.com>: User unknown", "",
                  OutStatus::Hold, "SS6"}),
    [](const auto& row) { return std::string(row.param.name); });

struct MidSession {
    const char* name;
    QStringList bob;  // the session's conversation for the middle reply, after its RSET
    OutStatus status; // what the middle reply becomes; None: done with
    const char* code; // the pass's failure, empty for none
    const char* warning;
};

void PrintTo(const MidSession& c, std::ostream* os) {
    *os << c.name;
}

class MidSessionTest : public MailFaultsTest, public ::testing::WithParamInterface<MidSession> {};

// Three replies in one send phase: the first opens a session, the second goes on it after RSET
// and is refused; its refusal is its own (the owner hears of a recipient refused for good, a
// refused sender waits for the next pass), and the third goes on a new session.
TEST_P(MidSessionTest, ARefusalEndsTheSessionAndTouchesOnlyItsReply) {
    const MidSession& f = GetParam();
    settings().Ctrl_rules = false;
    for (const char* to : {"ann@example.com", "bob@example.com", "carl@example.com"}) {
        OutMsg m = reply_to_three();
        m.msgto = to;
        m.cc.clear();
        home.engine->outbox.append(m);
    }
    script({}, kSmtpHello + smtp_takes("ann@example.com") + QStringList{"C: RSET", "S: 250 reset"} +
                   f.bob + kSmtpBye + kSmtpHello + smtp_takes("carl@example.com") + kSmtpBye);

    home.mail().process_outbox();

    EXPECT_SCRIPT_DONE(smtp->script);
    QStringList got;
    for (const QByteArray& m : smtp->messages)
        got << IncomingMessage(m).to().value(0).address;
    const bool noticed = f.status == OutStatus::None;
    EXPECT_EQ(got, noticed ? QStringList(
                                 {"ann@example.com", "jane.mobile@doe.example", "carl@example.com"})
                           : QStringList({"ann@example.com", "carl@example.com"}))
        << logs();
    EXPECT_EQ(home.mail().last_code(), f.code) << logs();
    EXPECT_EQ(home.warnings().filter(f.warning).size(), 1) << logs();
    for (const char* to : {"ann@example.com", "carl@example.com"})
        EXPECT_EQ(home.server_log().count(QStringLiteral("To: ") + to), 1) << logs();
    EXPECT_EQ(home.server_log().filter("SMTP msg#: ").size(), noticed ? 4 : 2) << logs();
    EXPECT_EQ(home.server_log().filter("SMTP msg#: 1 can never go").size(), noticed ? 1 : 0);
    QList<OutMsg> left;
    for (const OutMsg& m : outbox())
        if (m.status != OutStatus::None) left << m;
    if (noticed) {
        EXPECT_TRUE(left.isEmpty()) << logs();
    } else {
        ASSERT_EQ(left.size(), 1) << logs();
        EXPECT_EQ(left[0].msgto, "bob@example.com");
        EXPECT_EQ(left[0].status, f.status);
        EXPECT_TRUE(home.engine->outbox.saved(home.engine->outbox.index_of(left[0].id)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Smtp, MidSessionTest,
    ::testing::Values(
        MidSession{"RecipientRefusedForGood",
                   QStringList{"C: MAIL FROM:<jane@doe.example>", "S: 250 ok",
                               "C: RCPT TO:<bob@example.com>", "S: 550 5.1.1 unknown user",
                               "C: RSET", "S: 250 reset"} +
                       kToOwner,
                   OutStatus::None, "", "[SS5]"},
        MidSession{"SenderRefused",
                   {"C: MAIL FROM:<jane@doe.example>",
                    "S: 553 5.7.1 <jane@doe.example>: Sender address rejected: not owned by user"},
                   OutStatus::Send,
                   "SS4",
                   "[SS4]"}),
    [](const auto& row) { return std::string(row.param.name); });

// Mail for the owner that can never go cannot be told to the owner either: it is held, as it
// would have gone, with a warning, and never dropped.
TEST_F(MailFaultsTest, MailForTheOwnerThatCanNeverGoIsHeldAsWritten) {
    settings().Ctrl_rules = false;
    OutMsg notice;
    notice.status = OutStatus::OwnerNotice;
    notice.msgto = "jane.mobile@doe.example";
    notice.msgfrom = "jane@doe.example";
    notice.subj = "<Sally> Could not read a message";
    notice.body = "Hello,";
    notice.attach = QString(8, u',');
    home.engine->outbox.append(notice);
    OutMsg unsigned_msg = reply_to_three();
    unsigned_msg.status = OutStatus::IgnoredSec;
    unsigned_msg.body = "Text for the customer";
    unsigned_msg.cmd_text = "Sally\n1234\nemail ann@example.com";
    home.engine->outbox.append(unsigned_msg);
    QStringList rows;
    for (int i = 0; i < 2; ++i)
        rows += kSmtpHello + QStringList{"C: MAIL FROM:<jane@doe.example>",
                                         "S: 250 ok",
                                         "C: RCPT TO:<jane.mobile@doe.example>",
                                         "S: 550 5.2.1 mailbox disabled",
                                         "C: RSET",
                                         "S: 250 reset"} +
                kSmtpBye;
    script({}, rows);

    home.mail().process_outbox();
    EXPECT_SCRIPT_DONE(smtp->script);
    ASSERT_EQ(outbox().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(outbox()[i].status, OutStatus::Hold) << i;
        EXPECT_TRUE(home.engine->outbox.saved(i));
        EXPECT_EQ(outbox()[i].msgto, "jane.mobile@doe.example");
    }
    EXPECT_EQ(outbox()[1].subj, "<Sally> Orvane Security Warning");
    EXPECT_TRUE(outbox()[1].body.startsWith("Sorry - I cannot deliver the requested message."))
        << qPrintable(outbox()[1].body);
    EXPECT_EQ(home.warnings().filter("[SS6]").size(), 2) << logs();
    EXPECT_EQ(home.mail().last_code(), "SS6");
}

// A notice with no address to go to (the owner set neither a forward nor a mobile address) can
// never go: it is held with a warning, not tried at every pass.
TEST_F(MailFaultsTest, ANoticeWithNoAddressToGoToIsHeld) {
    settings().Ctrl_rules = false;
    settings().me_mobile.clear();
    OutMsg m = reply_to_three();
    m.msgto.clear();
    home.engine->outbox.append(m);
    script({}, kSmtpHello + kSmtpBye);

    home.mail().send_rules(outbox()[0].id);
    EXPECT_SCRIPT_DONE(smtp->script);
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].status, OutStatus::Hold);
    EXPECT_EQ(outbox()[0].subj, "<Sally> Sorry - cannot deliver, no recipient address provided! ");
    EXPECT_EQ(home.mail().last_code(), "SS6") << logs();
}

// ---- A server that stalls ----

struct Stall {
    const char* name;
    QStringList answers; // what the server answers, line by line, before it goes quiet
    bool result;
    const char* code;
};

void PrintTo(const Stall& c, std::ostream* os) {
    *os << c.name;
}

class StallTest : public MailFaultsTest, public ::testing::WithParamInterface<Stall> {};

// A real socket, so the wait is the stream's own: the window's timers keep firing during it.
TEST_P(StallTest, EndsWithItsCodeAndKeepsTheEventLoopRunning) {
    const Stall& f = GetParam();
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    const QList<QByteArray> answers = [&] {
        QList<QByteArray> a;
        for (const QString& s : f.answers)
            a.append(s.toUtf8() + "\r\n");
        return a;
    }();
    if (!answers.isEmpty()) server.greeting = answers.first();
    server.on_line = [&answers, n = qsizetype(1)](LoopbackServer& s, const QByteArray&) mutable {
        if (n < answers.size()) s.send(answers[n++]);
    };
    home.pop_server(QStringLiteral("127.0.0.1"), server.serverPort(), QStringLiteral("sally"),
                    QStringLiteral("pop-pw"));
    home.mail().socket_streams().timeouts = {2000, 300};
    home.mail().use_socket_streams();
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);

    EXPECT_EQ(home.mail().get_mail(), f.result) << logs();
    EXPECT_EQ(home.mail().last_code(), f.code) << logs();
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(settings().Ctrl_monitor);
    EXPECT_FALSE(home.mail().pop_connected());
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StallTest,
    ::testing::Values(Stall{"AtGreeting", {}, true, "GM_e3"},
                      Stall{"AtStat", {"+OK ready", "+OK", "+OK in"}, true, "GM_e5"},
                      Stall{"AtRetr",
                            {"+OK ready", "+OK", "+OK in", "+OK 1 100", "-ERR no UIDL",
                             "+OK\r\n1 100\r\n.", "+OK\r\nSubject: x\r\n."},
                            false,
                            "GM_e6"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- The normal edges of a visit ----

TEST_F(MailFaultsTest, EmptyMailboxLeavesTheConnectionOpen) {
    script(kLogin + stat(0, 0));
    EXPECT_TRUE(home.mail().get_mail());

    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_EQ(home.trace(),
              (QStringList{"GM [begin]", "GM [begin] (popconn)", "GM [do] (pop.connect)",
                           "GM [end] (popconn)", "GM [begin] (stat)", "GM [end] (stat)",
                           "GM [begin] (process)", "GM [end] (process)", "GM [end]"}));
    EXPECT_EQ(home.server_log(), (QStringList{"POP access attempt (server)", "host: pop.test",
                                              "account: sally", "message count: 0"}));
    QStringList p = proc_log();
    ASSERT_FALSE(p.isEmpty());
    EXPECT_TRUE(QRegularExpression("^---POP3 Attempt @.+---$").match(p.takeFirst()).hasMatch());
    EXPECT_EQ(p, (QStringList{"Begin", "Host: pop.test", "UserID: sally", "Port: 110",
                              "Check: Assistant Account", "Action: Connect", "Reply: +OK logged in",
                              "Action: send STAT msg", "Reply: +OK 0 0", "End"}));
    EXPECT_TRUE(home.warnings().isEmpty());
    EXPECT_TRUE(home.mail().pop_connected());
    EXPECT_TRUE(home.engine->core.flags.busy);
    EXPECT_EQ(home.engine->core.last_module, "Get Mail [end]");
    home.mail().close_connections();
}

TEST_F(MailFaultsTest, MonitorSwitchOffConnectsToNothing) {
    settings().ctrl_agentmonitor = false;
    script({});
    EXPECT_TRUE(home.mail().get_mail());
    EXPECT_EQ(pop->connects, 0);
    EXPECT_EQ(home.trace(), QStringList{"GM [begin]"});
    EXPECT_TRUE(settings().Ctrl_monitor);
}

class MissingPopSettingTest : public MailFaultsTest, public ::testing::WithParamInterface<int> {};

TEST_P(MissingPopSettingTest, OpensTheServerPanelAndTurnsCheckingOff) {
    Settings& s = settings();
    QString* fields[] = {&s.POP_host, &s.POP_port, &s.POP_userID, &s.pop_password};
    fields[GetParam()]->clear();
    s.support_popupmsgs = false; // the box is shown whatever the pop-up setting
    script({});

    EXPECT_FALSE(home.mail().get_mail());
    const QString line = QStringLiteral("Warning: Missing POP server settings [GM_e2]");
    EXPECT_EQ(home.warnings(), QStringList{line});
    EXPECT_EQ(home.server_log(), QStringList{line});
    EXPECT_EQ(home.trace(),
              (QStringList{"GM [begin]", line, "GM [exit] (missing server settings)"}));
    EXPECT_EQ(home.ui.boxes,
              QStringList{"Some or all of your POP server setup data has not been entered"});
    EXPECT_TRUE(home.ui.record.contains("open panel 2")) << qPrintable(home.ui.record.join('\n'));
    EXPECT_FALSE(s.Ctrl_monitor);
    EXPECT_EQ(pop->connects, 0);
    EXPECT_FALSE(home.engine->core.flags.busy);
}

INSTANTIATE_TEST_SUITE_P(Each, MissingPopSettingTest, ::testing::Values(0, 1, 2, 3));

TEST_F(MailFaultsTest, WatchVisitWithoutItsSettingsTurnsTheWatchOff) {
    Settings& s = settings();
    s.watch_enabled = true;
    s.watch_server = QStringLiteral("watch.test");
    s.watch_add1 = QStringLiteral("jane");
    s.watch_pass.clear();
    script({});

    EXPECT_FALSE(home.mail().get_mail(QStringLiteral("watch")));
    const QString line = QStringLiteral("Warning: missing Watch settings [GM_e1]");
    EXPECT_EQ(home.warnings(), QStringList{line});
    EXPECT_EQ(home.server_log(), QStringList{line});
    EXPECT_EQ(home.trace(), (QStringList{"GM [begin]", line}));
    EXPECT_FALSE(s.watch_enabled);
    EXPECT_FALSE(home.mail().watch_ready());
    EXPECT_TRUE(s.Ctrl_monitor);
    EXPECT_EQ(pop->connects, 0);

    clear_logs();
    EXPECT_FALSE(home.mail().get_mail(QStringLiteral("watch")));
    EXPECT_EQ(home.server_log(), QStringList{"Note: Watch disabled"});
    EXPECT_EQ(home.trace(), (QStringList{"GM [begin]", "GM [exit] (no watch)"}));
    EXPECT_EQ(proc_log().value(proc_log().size() - 1), "End [**no watch defined**]");
    EXPECT_EQ(pop->connects, 0);
}

// What the watch forwarder answers decides what the visit deletes, and it sends its forward over a
// connection of its own; the self-test waits for the Assistant's own mailbox, which the cycle
// visits after the watch mailbox.
TEST_F(MailFaultsTest, WatchMailIsDeletedOnlyWhenForwardedWithDeleteFwdMailOn) {
    Settings& s = settings();
    s.watch_server = QStringLiteral("watch.test");
    s.watch_port = QStringLiteral("995");
    s.watch_security.clear(); // the port's default
    s.watch_enabled = true;
    s.watch_add1 = QStringLiteral("jane");
    s.watch_pass = QStringLiteral("watch-pw");
    s.watch_del1 = true;
    FakeMailPorts ports;
    ports.forwarded_subjects = {"quote 2"};
    ports.forward_to = QStringLiteral("jane.mobile@doe.example");
    MailEngine watch(home.engine->core, home.engine->outbox, home.engine->decoder, ports.ports());
    watch.forward_all_watch_mail();
    auto p = std::make_unique<ScriptedStream>(
        QStringList{"S: +OK watch.test ready", "C: USER jane", "S: +OK", "C: PASS watch-pw",
                    "S: +OK logged in"} +
        stat(2, 600) + kNoUidl + listing(2) + fetch(2) + "C: DELE 2" + "S: +OK" + fetch(1) +
        "C: QUIT" + "S: +OK bye");
    pop = p.get();
    auto smtp_script = std::make_unique<SmtpScript>(kSmtpHello + kToOwner + kSmtpBye);
    SmtpScript* smtp = smtp_script.get();
    watch.set_stream_factory(
        std::make_unique<ScriptedStreams>(std::move(p), std::move(smtp_script)));

    EXPECT_TRUE(watch.get_mail(QStringLiteral("watch"))) << logs();
    EXPECT_EQ(ports.watch_forward_all, (QList<bool>{true, true}));
    EXPECT_EQ(ports.forwards_sent, QList<bool>{true});
    EXPECT_SCRIPT_DONE(smtp->script);
    ASSERT_EQ(smtp->messages.size(), 1);
    EXPECT_TRUE(smtp->messages[0].contains("Subject: quote 2"));
    EXPECT_EQ(pop->security, Security::Tls);
    EXPECT_EQ(ports.self_tests_done, 0);
    EXPECT_FALSE(watch.forwards_all_watch_mail());
    EXPECT_TRUE(outbox().isEmpty()); // watch mail is never decoded
    EXPECT_TRUE(watch.disconnect_pop());
    EXPECT_SCRIPT_DONE(*pop);
    const QStringList& t = home.trace();
    EXPECT_EQ(t.count("GM --> DW"), 2) << logs();
    EXPECT_EQ(t.count("GM <-- DW"), 2) << logs();
}

// ---- The cycle driver's handling of one Assistant ----

TEST_F(MailFaultsTest, ReplyQueuedBeforeAFailedFetchGoesOutInTheSameHandling) {
    // Message 2 is answered; the connection drops while message 1 is fetched, and without UIDL
    // the visit ends there: the reply must not wait for a later pass.
    script(kLogin + stat(2, 900) + kNoUidl + listing(2) + fetch(2) + "C: DELE 2" + "S: +OK" +
               "C: TOP 1 0" + "S: +OK" + "S: Subject: one" + "S: ." + "C: RETR 1" + "DROP",
           smtp_accepts_one());
    home.engine->cycle.HMT();
    EXPECT_EQ(home.mail().last_code(), "GM_e6");
    EXPECT_TRUE(home.trace().contains("HMT <-- GM [false - is an error!]")) << logs();
    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_SCRIPT_DONE(smtp->script);
    EXPECT_EQ(smtp->messages.size(), 1);
}

} // namespace
