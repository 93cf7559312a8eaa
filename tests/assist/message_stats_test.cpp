// The counters of a pass through the real aiosmtpd, and the statistics file of a cycle.
#include "../mail/mail_fixture.h"
#include "servers.h"

#include "core/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

using namespace orv;
using namespace orv::test;

namespace {

// The counters are strings in the engine's settings, so the fixture reads them there and puts
// messages straight into the outbox. A test can then give a message a state such as held, ignored
// or marked with a problem without running the code that would normally bring it about.
class MessageStatsTest : public ::testing::Test {
protected:
    // The defaulted comparison goes member by member on the strings, so "7" and "07" would differ.
    // The stream operator lets a failed EXPECT_EQ print the counters by name. The fax counter has
    // no place here; the statistics file test covers it.
    struct Counts {
        QString sent, hold, ignored, sms, trans;
        bool operator==(const Counts&) const = default;
        friend std::ostream& operator<<(std::ostream& o, const Counts& c) {
            return o << "sent " << qPrintable(c.sent) << ", hold " << qPrintable(c.hold)
                     << ", ignored " << qPrintable(c.ignored) << ", sms " << qPrintable(c.sms)
                     << ", trans " << qPrintable(c.trans);
        }
    };
    // Copies the values at the moment of the call, so it must be called again after each pass. The
    // members are filled by position: the order here has to follow the declaration in Counts, or
    // two counters would be swapped unnoticed.
    Counts counts() const {
        const Settings& s = home.engine->settings;
        return {s.sendcount, s.holdcount, s.Ignorecount, s.SMScount, s.transcount};
    }
    // The message goes to the end of the outbox, which is what lets last() reach it for extra
    // fields. The id also goes into the subject, so 41 gives "Reply 41".
    void queue(OutStatus status, const QString& to, int id) {
        OutMsg m;
        m.status = status;
        m.sendwhen = QStringLiteral("now");
        m.msgto = to;
        m.msgfrom = QStringLiteral("jane@doe.example");
        m.subj = QStringLiteral("Reply %1").arg(id);
        m.body = QStringLiteral("Here it is.");
        m.attach = QString(8, u',');
        m.msgID = id;
        m.assistant = QStringLiteral("Sally");
        home.engine->outbox.append(m);
    }
    // A reference into the outbox itself, so an assignment changes the queued message. Use it
    // right after queue(): the next append makes another message the last one.
    OutMsg& last() { return home.engine->outbox.entries().last(); }
    // The name is joined on without a separator, so home() has to end with one.
    QString stats_file() const { return home.home() + QStringLiteral("msgstats.txt"); }

    MailHome home;
};

// Sent, failed for now, queued held, held after a problem notice, ignored and an SMS; a second
// pass sends the failed one and counts none of the others again.
TEST_F(MessageStatsTest, CountersFollowThePassesOfEachKindOfMessage) {
    SmtpSink::Options refusing;
    // A 450 reply is a temporary refusal in SMTP, so message 42 fails in the first pass but stays
    // to be tried again.
    refusing.refused = {QStringLiteral("450 later@two.example")};
    SmtpSink smtp(refusing);
    ORV_START_OR_SKIP(smtp);
    home.smtp_server(QString::fromLatin1(kLoopback), smtp.port(), smtp.user(), smtp.password());
    Settings& s = home.settings();
    s.Ctrl_rules = true;
    s.Ctrl_copysent = s.ctrl_sendstatusonly = s.Ctrl_fwdignored = false;
    // With this on, message 44, whose errors text reports a problem, ends up counted on hold
    // instead of sent.
    s.Ctrl_holderrormsgs = true;
    s.sms_gateway = QStringLiteral("sms@gateway.example");
    s.sms_pin = QStringLiteral("77");
    s.sms_format = QStringLiteral("#|P|M");
    // Counts go on from what the Assistant's file held.
    s.sendcount = QStringLiteral("5");
    s.holdcount = s.Ignorecount = s.SMScount = s.transcount = QStringLiteral("0");

    queue(OutStatus::Send, QStringLiteral("ann@one.example"), 41);
    queue(OutStatus::Send, QStringLiteral("later@two.example"), 42);
    // Message 42 is the one whose transcript is followed below: the file 42_transcript.pdf and the
    // trans counter may change only once it has really gone out.
    last().print_flag = -1;
    queue(OutStatus::Hold, QStringLiteral("bo@three.example"), 43);
    queue(OutStatus::Send, QStringLiteral("cy@four.example"), 44);
    last().errors = QStringLiteral("Problem: no such task [quote]");
    queue(OutStatus::Ignored, QString(), 45);
    // One message with both an e-mail address and an SMS number, so it adds to two counters, sent
    // and sms.
    queue(OutStatus::Send, QStringLiteral("di@five.example"), 46);
    last().sms_to = QStringLiteral("5551234");
    last().sms_text = QStringLiteral("Your quote is on its way");

    home.mail().process_outbox();
    // Sent goes from 5 to 7 with messages 41 and 46. Hold is 2 for 43 and 44, ignored is 1 for 45,
    // sms is 1 for 46, and trans stays 0 because 42 was refused.
    EXPECT_EQ(counts(), (Counts{"7", "2", "1", "1", "0"}));
    // Nothing was printed for the reply that did not go.
    EXPECT_FALSE(QFileInfo::exists(home.home() + "create/42_transcript.pdf"));

    ASSERT_TRUE(smtp.set_refused({}));
    home.mail().process_outbox();
    // With the refusal lifted only 42 is left to send: sent goes from 7 to 8 and its transcript
    // makes trans 1. The held and ignored messages were counted in the first pass and do not count
    // again.
    EXPECT_EQ(counts(), (Counts{"8", "2", "1", "1", "1"}));
    EXPECT_TRUE(QFileInfo::exists(home.home() + "create/42_transcript.pdf"));
    // A third pass finds nothing new to send, so a message that has gone out is not counted twice.
    home.mail().process_outbox();
    EXPECT_EQ(counts(), (Counts{"8", "2", "1", "1", "1"}));
}

class MessageStatsFileTest : public MessageStatsTest {
protected:
    void SetUp() override {
        // The time goes into the first line of the file. Held still, it is the same when the file
        // is written and when the test works out the line it expects.
        clock::set_fixed(QDateTime(QDate(2026, 12, 21), QTime(10, 58, 20), QTimeZone::utc()));
        Settings& s = home.settings();
        s.ctrl_agentmonitor = false; // a cycle with nothing to fetch
        s.sendcount = QStringLiteral("12");
        s.holdcount = QStringLiteral("3");
        s.Ignorecount = QStringLiteral("4");
        s.SMScount = QStringLiteral("2");
        s.faxcount = QStringLiteral("1");
        s.transcount = QStringLiteral("6");
        s.ctrl_transcripts = true;
    }
    // The fixed time belongs to the clock and not to the fixture, so it has to be released here or
    // later tests in the same program would run at this moment.
    void TearDown() override { clock::set_fixed(std::nullopt); }
};

TEST_F(MessageStatsFileTest, WrittenAfterACycleOnlyWhileLogMessageStatsIsOn) {
    home.settings().Ctrl_logmsgs = true;
    // Saved before the pass, so the settings in memory and those on disk agree on the switch.
    home.save();
    home.engine->mail_pass_once();
    QStringList lines;
    ASSERT_TRUE(read_lines(stats_file(), lines));
    const Settings& s = home.settings();
    const GatewayState& g = home.mail().gateways();
    const QDateTime now = clock::now();
    // The whole list is compared, so the order and the number of lines count too. The figures are
    // those of SetUp(): a cycle that reads and sends nothing leaves them as they were.
    EXPECT_EQ(lines, (QStringList{
                         "last update: " + clock::short_date(now) + " @ " + clock::long_time(now),
                         "Messages read: 0 [Mode: " + s.Ctrl_readstatus + "]",
                         "Messages sent: 12 [Mode: " + s.Ctrl_sendstatus + "]",
                         "Messages on hold: 3 [Mode: " + s.Ctrl_holdstatus + "]",
                         "Messages ignored: 4 [Mode: " + s.Ctrl_ignorestatus + "]",
                         "SMS Messages sent: 2 [Mode: " + g.sms_status + "]",
                         "FAX Messages sent: 1 [Mode: " + g.fax_status + "]",
                         "Transcripts printed: 6 [Mode: Auto]",
                     }));

    // Without this the file of the first cycle would still be there, and its absence after the
    // second would prove nothing.
    ASSERT_TRUE(QFile::remove(stats_file()));
    home.settings().Ctrl_logmsgs = false;
    home.save();
    home.engine->mail_pass_once();
    EXPECT_FALSE(QFileInfo::exists(stats_file()));
}

TEST_F(MessageStatsFileTest, AFileThatCannotBeWrittenIsReportedAndTheCycleEnds) {
    home.settings().Ctrl_logmsgs = true;
    home.save();
    // A directory under the file's name makes opening it for writing fail for every user, even one
    // whom file permissions would not stop.
    ASSERT_TRUE(QDir().mkdir(stats_file()));
    home.engine->mail_pass_once();
    const QString line = "Error: Could not write the statistics [" + stats_file() + "] [MS1]";
    EXPECT_TRUE(home.warnings().contains(line)) << qPrintable(home.warnings().join('\n'));
    EXPECT_TRUE(home.trace().contains("DMT [Done]"));
}

} // namespace
