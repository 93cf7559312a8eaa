// The whole path against real servers: Dovecot holds the CmdMsgs, aiosmtpd receives the replies.
// Every case also checks that no CmdMsg went missing: each one was answered (or noticed) at the
// SMTP server, or is still in the mailbox or the outbox.
#include "mail_fixture.h"
#include "servers.h"

#include "core/mail_account.h"
#include "mail/incoming_message.h"
#include "mail/smtp.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <memory>
#include <ostream>

using namespace orv;
using namespace orv::test;

namespace {

// A mail with LF line ends written as CR LF; the bytes are taken as they are otherwise.
QByteArray raw_mail(QByteArray head, QByteArray body) {
    head.replace("\n", "\r\n");
    body.replace("\n", "\r\n");
    return head + "\r\n" + body;
}

IncomingMessage parsed(const SmtpMessage& m) {
    return IncomingMessage(m.bytes);
}

class MailServersTest : public ::testing::Test {
protected:
    void start(Tls pop_tls = Tls::None, Tls smtp_tls = Tls::None) {
        pop = std::make_unique<Dovecot>(Dovecot::Options{pop_tls});
        SmtpSink::Options so = smtp_options;
        so.tls = smtp_tls;
        smtp = std::make_unique<SmtpSink>(so);
        ASSERT_TRUE(pop->add_user(QStringLiteral("sally"), QStringLiteral("pop-pass-7")));
        ORV_START_OR_SKIP(*pop);
        ORV_START_OR_SKIP(*smtp);
        home.pop_server(QString::fromLatin1(kLoopback), pop->port(), QStringLiteral("sally"),
                        QStringLiteral("pop-pass-7"));
        home.smtp_server(QString::fromLatin1(kLoopback), smtp->port(), smtp->user(),
                         smtp->password());
        home.save();
    }
    bool started() const { return !IsSkipped() && !HasFatalFailure(); }
    void deliver(const QByteArray& raw) { ASSERT_TRUE(pop->deliver(QStringLiteral("sally"), raw)); }
    // One visit and one pass, as the cycle driver runs them.
    bool pass() {
        const bool go_on = home.mail().get_mail();
        if (go_on) home.mail().process_outbox();
        return go_on;
    }
    static QString header(const QByteArray& bytes, const QString& name) {
        const QRegularExpression re(QStringLiteral("(?im)^") + name +
                                    QStringLiteral(":[ \\t]*(.*)\\r$"));
        const auto m = re.match(QString::fromUtf8(bytes));
        return m.hasMatch() ? m.captured(1) : QString();
    }
    QList<OutMsg> live_outbox() const {
        QList<OutMsg> live;
        for (const OutMsg& m : home.engine->outbox.entries())
            if (m.status != OutStatus::None) live.append(m);
        return live;
    }
    // Mails accepted by the SMTP server, plus mails still in the mailbox, plus OutMsgs still
    // waiting: with one answer per CmdMsg this is the number of CmdMsgs delivered.
    qsizetype accounted() const {
        return smtp->messages().size() + pop->mailbox_count(QStringLiteral("sally")) +
               live_outbox().size();
    }
    QString logs() const {
        return QStringLiteral("warnings:\n") + home.warnings().join(u'\n') +
               QStringLiteral("\nserver log:\n") + home.server_log().join(u'\n');
    }
    qsizetype server_log_count(const QString& part) const {
        qsizetype n = 0;
        for (const QString& l : home.server_log())
            n += l.contains(part) ? 1 : 0;
        return n;
    }

    // A reply queued as the decoder queues one.
    void queue_reply(const QString& to, const QString& subject, const QString& attach = {}) {
        OutMsg m;
        m.status = OutStatus::Send;
        m.sendwhen = QStringLiteral("now");
        m.msgto = to;
        m.msgfrom = QStringLiteral("jane@doe.example");
        m.subj = subject;
        m.body = QStringLiteral("Here it is.\r\nJane Doe");
        m.attach = attach + QString(8, u',');
        m.msgID = 40 + int(home.engine->outbox.entries().size());
        m.assistant = QStringLiteral("Sally");
        home.engine->outbox.append(m);
    }
    // What the owner was told, in the order it went.
    QList<IncomingMessage> owner_notices() {
        QList<IncomingMessage> out;
        for (const SmtpMessage& m : smtp->messages())
            if (m.recipients == QStringList{notice_address(home.settings())}) out << parsed(m);
        return out;
    }

    SmtpSink::Options smtp_options; // for start()
    MailHome home;
    std::unique_ptr<Dovecot> pop;
    std::unique_ptr<SmtpSink> smtp;
};

TEST_F(MailServersTest, ThreeCmdMsgsAreAnsweredNewestFirstAndLeaveTheMailboxEmpty) {
    start();
    if (!started()) return;
    deliver(cmdmsg_mail("one", quote_cmdmsg("ann@one.example", "ann one")));
    deliver(cmdmsg_mail("two", quote_cmdmsg("bob@two.example", "bob two")));
    deliver(cmdmsg_mail("three", quote_cmdmsg("cy@three.example", "cy three")));
    home.engine->core.logs.sw.log_raw = true;

    EXPECT_TRUE(pass());
    // Dovecot takes commands in a row: each message's TOP and RETR went with the DELE before.
    const QString raw = home.engine->core.logs.raw_memo.lines().join(u'|');
    EXPECT_TRUE(raw.contains("|CAPA|UIDL|LIST|TOP 3 0|RETR 3|TOP 2 0|RETR 2|DELE 3|TOP 1 0|RETR 1|"
                             "DELE 2|DELE 1"))
        << qPrintable(raw);

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 3) << qPrintable(logs());
    EXPECT_EQ(sent[0].recipients, QStringList{"cy@three.example"});
    EXPECT_EQ(sent[1].recipients, QStringList{"bob@two.example"});
    EXPECT_EQ(sent[2].recipients, QStringList{"ann@one.example"});
    for (const SmtpMessage& m : sent) {
        EXPECT_EQ(m.login, smtp->user());
        EXPECT_EQ(header(m.bytes, "Subject"), "The W-100");
        EXPECT_TRUE(header(m.bytes, "Auto-Submitted").isEmpty());
        EXPECT_TRUE(m.bytes.contains("brochure.pdf"));
        EXPECT_TRUE(m.bytes.contains("application/pdf"));
    }
    EXPECT_TRUE(sent[0].bytes.contains("Price is: $120 USD")) << sent[0].bytes.constData();
    EXPECT_EQ(pop->mailbox_count("sally"), 0);
    EXPECT_TRUE(home.warnings().isEmpty()) << qPrintable(home.warnings().join('\n'));
    EXPECT_TRUE(home.engine->outbox.entries().isEmpty());
    EXPECT_FALSE(home.engine->core.flags.busy);
    EXPECT_FALSE(home.mail().pop_connected());
}

// The replies of a pass share SMTP sessions of the set size: each reply goes, each has its
// lines in the server and master logs, and the outbox ends as with a session each.
TEST_F(MailServersTest, RepliesShareSessionsOfTheSetSize) {
    start();
    if (!started()) return;
    home.settings().SMTP_per_connection = "2";
    home.save();
    const QStringList customers = {"ann@one.example", "bob@two.example", "cy@three.example",
                                   "di@four.example", "ed@five.example"};
    for (const QString& to : customers)
        deliver(cmdmsg_mail("quote", quote_cmdmsg(to, "a customer")));

    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 5) << qPrintable(logs());
    QStringList to;
    for (const SmtpMessage& m : sent)
        to += m.recipients;
    to.sort();
    EXPECT_EQ(to, customers);
    EXPECT_EQ(sent[0].connection, sent[1].connection);
    EXPECT_EQ(sent[2].connection, sent[3].connection);
    EXPECT_NE(sent[1].connection, sent[2].connection);
    EXPECT_NE(sent[3].connection, sent[4].connection);
    EXPECT_FALSE(sent[0].connection.isEmpty());
    EXPECT_EQ(server_log_count("SMTP msg#: "), 5) << qPrintable(logs());
    for (const QString& customer : customers)
        EXPECT_EQ(server_log_count("To: " + customer), 1) << qPrintable(logs());
    EXPECT_EQ(home.engine->core.logs.Agent_log.lines().filter(" reply sent to: ").size(), 5);
    EXPECT_TRUE(home.warnings().isEmpty()) << qPrintable(home.warnings().join('\n'));
    EXPECT_TRUE(live_outbox().isEmpty());
    EXPECT_EQ(pop->mailbox_count("sally"), 0);
}

TEST_F(MailServersTest, AWrongPopPasswordStopsCheckingAndTouchesNothing) {
    start();
    if (!started()) return;
    deliver(cmdmsg_mail("one", quote_cmdmsg("ann@one.example", "ann one")));
    home.settings().pop_password = QStringLiteral("not-the-password");
    home.save();

    EXPECT_TRUE(pass()); // the driver still runs the message pass
    EXPECT_EQ(home.mail().last_code(), "GM_e3");
    EXPECT_TRUE(home.warnings().contains("Warning: Failed POP connection [GM_e3]"))
        << qPrintable(logs());
    EXPECT_FALSE(home.settings().Ctrl_monitor);
    EXPECT_EQ(pop->mailbox_count("sally"), 1);
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_EQ(accounted(), 1);
    for (const QString& l : home.server_log() + home.warnings() + home.trace())
        EXPECT_FALSE(l.contains("not-the-password")) << qPrintable(l);
    // The session ends with QUIT, as a well-behaved client ends it, not by hanging up. Dovecot
    // may write its line a moment after it answered.
    QElapsedTimer waited;
    waited.start();
    while (!pop->log().contains("(auth failed") && waited.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(pop->log().contains("Aborted login by logging out (auth failed"))
        << qPrintable(pop->log());
    EXPECT_FALSE(pop->log().contains("Connection closed (auth failed")) << qPrintable(pop->log());
}

// Mail a machine wrote is never answered or forwarded, with every rule that could answer it on;
// with "Leave ignored mail on server" it stays, and the second visit does not process it again.
struct AutomaticCase {
    const char* name;
    const char* head;
    const char* body;
};
void PrintTo(const AutomaticCase& c, std::ostream* os) {
    *os << c.name;
}

class AutomaticMailTest : public MailServersTest,
                          public ::testing::WithParamInterface<std::tuple<AutomaticCase, bool>> {};

TEST_P(AutomaticMailTest, IsNeverAnsweredAndLeftOnlyWhenTheOwnerSaysSo) {
    const auto& [c, leave] = GetParam();
    start();
    if (!started()) return;
    Settings& s = home.settings();
    s.Ctrl_rules = true;
    s.Ctrl_fwdignored = true;
    s.ctrl_leaveonserver = leave;
    home.save();
    // A body that would be a good CmdMsg, so only the automatic marks keep it unanswered.
    deliver(raw_mail(c.head, c.body));

    EXPECT_TRUE(pass());
    EXPECT_TRUE(pass());

    EXPECT_TRUE(smtp->messages().isEmpty()) << smtp->messages().value(0).bytes.constData();
    EXPECT_TRUE(live_outbox().isEmpty());
    EXPECT_EQ(pop->mailbox_count("sally"), leave ? 1 : 0);
    EXPECT_EQ(server_log_count("Note: automatic mail not answered"), 1) << qPrintable(logs());
    EXPECT_TRUE(home.warnings().isEmpty()) << qPrintable(logs());

    // The owner stops keeping ignored mail: what was left goes, still unanswered.
    home.settings().ctrl_leaveonserver = false;
    home.save();
    EXPECT_TRUE(pass());
    EXPECT_EQ(pop->mailbox_count("sally"), 0);
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_EQ(server_log_count("Note: automatic mail not answered"), 1);
}

const char kGoodCmdMsg[] = "Sally\n1234\nemail ann@one.example\nmsg Hello from Jane\nend\n";

INSTANTIATE_TEST_SUITE_P(
    Kinds, AutomaticMailTest,
    ::testing::Combine(
        ::testing::Values(
            AutomaticCase{
                "AutoReplied",
                "From: Jane Doe <jane@doe.example>\nTo: sally@doe.example\nSubject: Out of office\n"
                "Auto-Submitted: auto-replied\nContent-Type: text/plain; charset=us-ascii\n",
                kGoodCmdMsg},
            AutomaticCase{"EmptyReturnPath",
                          "Return-Path: <>\nFrom: Mail Delivery <postmaster@doe.example>\nTo: "
                          "sally@doe.example\n"
                          "Subject: Undelivered\nContent-Type: text/plain; charset=us-ascii\n",
                          kGoodCmdMsg},
            AutomaticCase{
                "DeliveryReport",
                "From: Mail Delivery <postmaster@doe.example>\nTo: sally@doe.example\n"
                "Subject: Delivery Status Notification\nMIME-Version: 1.0\n"
                "Content-Type: multipart/report; report-type=delivery-status; boundary=\"rep\"\n",
                "--rep\nContent-Type: text/plain\n\nSally\n1234\nemail ann@one.example\n"
                "msg Hello from Jane\nend\n--rep\nContent-Type: message/delivery-status\n\n"
                "Reporting-MTA: dns; doe.example\n\nFinal-Recipient: rfc822; ann@one.example\n"
                "Action: failed\nStatus: 5.1.1\n--rep--\n"}),
        ::testing::Bool()),
    [](const auto& p) {
        return std::string(std::get<0>(p.param).name) + (std::get<1>(p.param) ? "Left" : "Deleted");
    });

// CmdMsgs the decoder rejects. An Assistant that is not identified runs no command, so its empty
// reply is also unsigned: wrong codes, missing names and HTML whose first line is markup all end
// as unsigned mail. Each gets one security warning to the owner and is deleted, even with
// "Leave ignored mail on server" and "Forward me all ingored mail " on; the senders get nothing.
TEST_F(MailServersTest, RejectedCmdMsgsGiveTheOwnerOneWarningEachAndAreDeleted) {
    start();
    if (!started()) return;
    Settings& s = home.settings();
    s.Ctrl_rules = true;
    s.Ctrl_fwdignored = true;
    s.ctrl_leaveonserver = true;
    home.save();
    deliver(
        cmdmsg_mail("wrong code", "Sally\n9999\nemail ann@one.example\nmsg Hi from Jane\nend\n"));
    deliver(
        cmdmsg_mail("no name", "Hello Sally,\nplease send ann@one.example the brochure.\nJane\n"));
    deliver(cmdmsg_mail(
        "unsigned", "Sally\n1234\nemail ann@one.example\nmsg Hello\nattach brochure.pdf\nend\n"));
    deliver(raw_mail("From: Jane Doe <jane@doe.example>\nTo: sally@doe.example\nSubject: "
                     "html\nMIME-Version: 1.0\n"
                     "Content-Type: multipart/alternative; boundary=\"alt\"\n",
                     "--alt\nContent-Type: text/plain; charset=utf-8\n\n"
                     "Sally\n1234\nemail ann@one.example\nmsg Hello from Jane\nend\n"
                     "--alt\nContent-Type: text/html; charset=utf-8\n\n"
                     "<html><body><p>Sally</p>\n<p>1234</p>\n<p>email ann@one.example</p>\n"
                     "<p>msg Hello from Jane</p></body></html>\n--alt--\n"));

    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 4) << qPrintable(logs());
    QStringList quoted;
    for (const SmtpMessage& m : sent) {
        const IncomingMessage mail = parsed(m);
        EXPECT_EQ(m.recipients, QStringList{"jane.mobile@doe.example"});
        EXPECT_EQ(mail.subject(), "<Sally> Orvane Security Warning");
        EXPECT_EQ(mail.from().address, "jane@doe.example");
        EXPECT_EQ(mail.auto_submitted(), "auto-replied");
        EXPECT_EQ(mail.parts().size(), 1) << "the warning carries no attachment";
        const QString body = mail.body().join(u'\n');
        EXPECT_TRUE(body.startsWith("Sorry - I cannot deliver the requested message."))
            << qPrintable(body);
        EXPECT_TRUE(body.contains("has been deleted from the server")) << qPrintable(body);
        quoted.append(body.section(QStringLiteral("<Quote>"), 1)
                          .section(QStringLiteral("<End Quote>"), 0, 0));
    }
    // Newest first; the HTML mail is read from its HTML part.
    EXPECT_TRUE(quoted[0].contains("<p>Sally</p>")) << qPrintable(quoted[0]);
    EXPECT_TRUE(quoted[1].contains("attach brochure.pdf")) << qPrintable(quoted[1]);
    EXPECT_TRUE(quoted[2].contains("Hello Sally,")) << qPrintable(quoted[2]);
    EXPECT_TRUE(quoted[3].contains("9999")) << qPrintable(quoted[3]);
    EXPECT_EQ(pop->mailbox_count("sally"), 0);
    EXPECT_EQ(accounted(), 4);

    smtp->clear_messages();
    EXPECT_TRUE(pass());
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_TRUE(live_outbox().isEmpty());
}

// An HTML CmdMsg whose HTML part still reads as one: the Assistant runs it, but the HTML warning
// holds the reply back and the owner gets the problem notice instead.
TEST_F(MailServersTest, AnIdentifiedHtmlCmdMsgGoesToTheOwnerNotTheCustomer) {
    start();
    if (!started()) return;
    home.settings().Ctrl_rules = true;
    home.save();
    deliver(raw_mail("From: Jane Doe <jane@doe.example>\nTo: sally@doe.example\nSubject: "
                     "html\nMIME-Version: 1.0\n"
                     "Content-Type: multipart/alternative; boundary=\"alt\"\n",
                     "--alt\nContent-Type: text/plain; charset=utf-8\n\nSally\n1234\n"
                     "--alt\nContent-Type: text/html; charset=utf-8\n\n"
                     "Sally\n1234\nemail ann@one.example\nmsg Hello from Jane\nend\n--alt--\n"));

    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 1) << qPrintable(logs());
    EXPECT_EQ(sent[0].recipients, QStringList{"jane.mobile@doe.example"});
    const IncomingMessage mail = parsed(sent[0]);
    EXPECT_TRUE(
        mail.subject().startsWith("<Sally> Holding due to errors - Msg to: ann@one.example"))
        << qPrintable(mail.subject());
    EXPECT_EQ(mail.auto_submitted(), "auto-replied");
    EXPECT_TRUE(mail.body().join(u'\n').contains("Message ignored as it contains HTML formatting"));
    EXPECT_TRUE(live_outbox().isEmpty()); // "Hold all messages with errors" is off
    EXPECT_EQ(accounted(), 1);
}

TEST_F(MailServersTest, AHeldMessageWaitsInTheOutboxUntilReleasedAndThenGoesOutOnce) {
    start();
    if (!started()) return;
    home.settings().Ctrl_rules = true;
    home.save();
    deliver(cmdmsg_mail(
        "held", QStringLiteral("Sally\n1234\nemail ann@one.example\nabout the W-100\n"
                               "attach brochure.pdf\nmsghold\nmsg Best regards, [me]\nend\n")));

    EXPECT_TRUE(pass());
    EXPECT_TRUE(pass());
    ASSERT_EQ(live_outbox().size(), 1) << qPrintable(logs());
    EXPECT_EQ(live_outbox()[0].status, OutStatus::Hold);
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_EQ(pop->mailbox_count("sally"), 0);
    EXPECT_EQ(accounted(), 1);

    // What the owner's "msgsend <id>" does to the entry.
    home.engine->outbox.entries()[0].status = OutStatus::Release;
    EXPECT_TRUE(pass());
    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 1) << qPrintable(logs());
    EXPECT_EQ(sent[0].recipients, QStringList{"ann@one.example"});
    EXPECT_TRUE(sent[0].bytes.contains("brochure.pdf"));
    EXPECT_TRUE(live_outbox().isEmpty());
}

// A real server refusing recipients: a mistyped CC and an unknown address for good, a busy
// mailbox for now. The good recipient gets the reply at once, the owner is told of each refusal
// for good (once), and the busy one gets its reply whole at the next pass.
TEST_F(MailServersTest, RefusedRecipientsAreDroppedForGoodOrTriedAgainLater) {
    start();
    if (!started()) return;
    home.settings().Ctrl_rules = false;
    home.save();
    ASSERT_TRUE(smtp->set_refused(
        {"typo@nowhere.example", "gone@nowhere.example", "450 busy@three.example"}));
    deliver(
        cmdmsg_mail("busy", "Sally\n1234\nemail busy@three.example\nmsg Hello from Jane\nend\n"));
    deliver(
        cmdmsg_mail("gone", "Sally\n1234\nemail gone@nowhere.example\nmsg Hello from Jane\nend\n"));
    deliver(cmdmsg_mail(
        "typo",
        "Sally\n1234\nemail ann@one.example\ncc typo@nowhere.example\nmsg Hello from Jane\nend\n"));

    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 3) << qPrintable(logs());
    EXPECT_EQ(sent[0].recipients, QStringList{"ann@one.example"});
    EXPECT_EQ(sent[0].helo,
              ehlo_argument(machine_name(), QHostAddress(QString::fromLatin1(kLoopback))));
    EXPECT_FALSE(sent[0].helo.isEmpty());
    const QString owner = notice_address(home.settings());
    struct Want {
        const char* subject;
        const char* line;
    };
    // The reply that went nowhere is noticed at once; the other's notice waits its turn.
    const Want notices[] = {
        {"<Sally> Reply not delivered: ",
         "gone@nowhere.example: 550 5.1.1 <gone@nowhere.example>: Recipient address rejected"},
        {"<Sally> Reply not delivered to all: ",
         "typo@nowhere.example: 550 5.1.1 <typo@nowhere.example>: Recipient address rejected"}};
    for (int i = 0; i < 2; ++i) {
        const IncomingMessage mail = parsed(sent[i + 1]);
        EXPECT_EQ(sent[i + 1].recipients, QStringList{owner});
        EXPECT_TRUE(mail.subject().startsWith(notices[i].subject)) << qPrintable(mail.subject());
        EXPECT_EQ(mail.auto_submitted(), "auto-replied");
        const QStringList body = mail.body();
        EXPECT_TRUE(body.contains(notices[i].line)) << qPrintable(body.join(u'\n'));
        EXPECT_TRUE(body.value(1).contains(
            QRegularExpression("\\(ID# [0-9]+\\) could not go to .+, for good:$")))
            << qPrintable(body.join(u'\n'));
    }
    EXPECT_EQ(pop->mailbox_count("sally"), 0);
    const QList<OutMsg> waiting = live_outbox();
    ASSERT_EQ(waiting.size(), 1) << qPrintable(logs());
    EXPECT_EQ(waiting[0].msgto, "busy@three.example");
    EXPECT_EQ(waiting[0].status, OutStatus::Send);
    EXPECT_EQ(home.mail().last_code(), "SS2");
    EXPECT_EQ(server_log_count("recipient refused for now: busy@three.example"), 1)
        << qPrintable(logs());

    smtp->clear_messages();
    ASSERT_TRUE(smtp->set_refused({"typo@nowhere.example", "gone@nowhere.example"}));
    EXPECT_TRUE(pass());
    const QList<SmtpMessage> later = smtp->messages();
    ASSERT_EQ(later.size(), 1) << qPrintable(logs());
    EXPECT_EQ(later[0].recipients, QStringList{"busy@three.example"});
    EXPECT_TRUE(live_outbox().isEmpty());

    smtp->clear_messages();
    EXPECT_TRUE(pass());
    EXPECT_TRUE(smtp->messages().isEmpty()) << "each owner's notice went once";
}

// A reply the server refuses for good after its data (its size limit, a content check), and one
// larger than the SIZE it announces: neither can ever go, so the owner is told once, with the
// server's words or the sizes, and nothing is uploaded again at the next pass.
TEST_F(MailServersTest, AMessageTheServerWillNeverTakeIsToldOnceAndNotSentAgain) {
    smtp_options.size_limit = 20000;
    start();
    if (!started()) return;
    ASSERT_TRUE(smtp->set_refused_data({"552 ann@one.example"}));
    const QString big = home.home() + QStringLiteral("catalogue.pdf");
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(50000, 'x'));
    f.close();
    queue_reply(QStringLiteral("ann@one.example"), QStringLiteral("Your quote"));
    queue_reply(QStringLiteral("bob@two.example"), QStringLiteral("The catalogue"), big);

    EXPECT_TRUE(pass());

    const QList<IncomingMessage> told = owner_notices();
    ASSERT_EQ(told.size(), 2) << qPrintable(logs());
    EXPECT_EQ(smtp->messages().size(), 2) << "neither reply went";
    EXPECT_EQ(told[0].subject(), "<Sally> Reply not delivered: Your quote");
    EXPECT_TRUE(told[0].body().contains("552 5.3.4 Error: message file too big"))
        << qPrintable(told[0].body().join(u'\n'));
    EXPECT_EQ(told[1].subject(), "<Sally> Reply not delivered: The catalogue");
    const QString sizes = told[1].body().value(1);
    EXPECT_TRUE(sizes.startsWith("My reply \"The catalogue\" (ID# 41) to bob@two.example has "))
        << qPrintable(sizes);
    EXPECT_TRUE(sizes.endsWith(" bytes, more than the 20000 bytes the SMTP server takes, so I did "
                               "not send it."))
        << qPrintable(sizes);
    for (const IncomingMessage& m : told) {
        EXPECT_EQ(m.auto_submitted(), "auto-replied");
        EXPECT_EQ(m.parts().size(), 1) << "the notice carries no attachment";
    }
    EXPECT_EQ(home.warnings().filter("[SS7]").size(), 2) << qPrintable(logs());
    EXPECT_TRUE(home.mail().last_code().isEmpty()) << qPrintable(logs());
    EXPECT_TRUE(live_outbox().isEmpty());

    smtp->clear_messages();
    home.engine->core.logs.dial_text.clear();
    EXPECT_TRUE(pass());
    EXPECT_TRUE(smtp->messages().isEmpty());
    EXPECT_EQ(server_log_count("SMTP msg#"), 0) << qPrintable(logs());
}

// Outlook's way of writing a named address, read as it is written, gives no address at all. The
// reply cannot go; the owner is told which address could not be used and why, once.
TEST_F(MailServersTest, AReplyWhoseOnlyRecipientIsUnusableIsToldToTheOwner) {
    start();
    if (!started()) return;
    queue_reply(QStringLiteral("cust@example.com<mailto:cust@example.com"),
                QStringLiteral("Your quote"));

    EXPECT_TRUE(pass());

    const QList<IncomingMessage> told = owner_notices();
    ASSERT_EQ(told.size(), 1) << qPrintable(logs());
    EXPECT_EQ(smtp->messages().size(), 1);
    EXPECT_EQ(told[0].subject(), "<Sally> Reply not delivered: Your quote");
    const QStringList body = told[0].body();
    EXPECT_TRUE(body.contains("cust@example.com<mailto:cust@example.com: not an e-mail address: "
                              "its \"<\" and \">\" do not pair up"))
        << qPrintable(body.join(u'\n'));
    EXPECT_TRUE(body.contains("Nobody got it, and I will not try to send it again."));
    EXPECT_TRUE(home.mail().last_code().isEmpty()) << qPrintable(logs());
    EXPECT_TRUE(live_outbox().isEmpty());

    smtp->clear_messages();
    EXPECT_TRUE(pass());
    EXPECT_TRUE(smtp->messages().isEmpty());
}

// Hostile mail is quoted a few KB at a time: a 2 MB one-line junk mail and one with a 1 MB
// subject and sender make a warning of a few KB to the owner's phone, and no log line longer, and
// each says that the rest was cut.
TEST_F(MailServersTest, HostileMailIsQuotedAFewKilobytesAtATime) {
    start();
    if (!started()) return;
    home.settings().Ctrl_rules = home.settings().Ctrl_fwdignored = true;
    home.engine->core.logs.sw.log_proc = true;
    home.save();
    deliver(QByteArray(2 * 1024 * 1024, 'j'));
    deliver("Subject: " + QByteArray(1024 * 1024, 's') + "\r\nFrom: x" + QByteArray(500000, 'f') +
            "@y.example\r\n\r\nSally\r\n" + QByteArray(1024 * 1024, 'b') + "\r\n");

    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 2) << qPrintable(logs());
    for (const SmtpMessage& m : sent) {
        EXPECT_LT(m.bytes.size(), 16 * 1024);
        QByteArray text = m.bytes;
        text.replace("=\r\n", ""); // quoted-printable soft breaks
        EXPECT_TRUE(text.contains("more characters cut]")) << m.bytes.left(3000).constData();
    }
    const Logs& l = home.engine->core.logs;
    for (const LogList* log : {&l.testmemo, &l.error_memo, &l.dial_text, &l.comm_memo, &l.raw_memo,
                               &l.Agent_log, &l.error_log})
        for (const QString& line : log->lines())
            EXPECT_LT(line.size(), 10 * 1024) << qPrintable(line.left(200));
    EXPECT_EQ(pop->mailbox_count("sally"), 0);
}

// The owner releases one held message and deletes another by mail. The released one goes to its
// own recipient with its attachment, the deleted one never goes; each command is answered to the
// owner's mobile address under its system subject.
TEST_F(MailServersTest, HeldMessagesAreReleasedAndDeletedByMail) {
    start();
    if (!started()) return;
    home.settings().Ctrl_rules = true;
    home.save();
    deliver(cmdmsg_mail(
        "held one", QStringLiteral("Sally\n1234\nemail ann@one.example\nabout the W-100\n"
                                   "attach brochure.pdf\nmsghold\nmsg Best regards, [me]\nend\n")));
    EXPECT_TRUE(pass());
    deliver(cmdmsg_mail(
        "held two",
        QStringLiteral("Sally\n1234\nemail bob@two.example\nmsghold\nmsg Jane\nend\n")));
    EXPECT_TRUE(pass());
    const QList<OutMsg> held = live_outbox();
    ASSERT_EQ(held.size(), 2) << qPrintable(logs());
    EXPECT_TRUE(smtp->messages().isEmpty());
    const QString ann = QString::number(held[0].msgID), bob = QString::number(held[1].msgID);

    deliver(cmdmsg_mail("release", "Sally\n1234\nmsgsend " + ann + "\nmsgdel " + bob + "\nend\n"));
    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 2) << qPrintable(logs());
    EXPECT_EQ(sent[0].recipients, QStringList{"ann@one.example"});
    EXPECT_TRUE(sent[0].bytes.contains("brochure.pdf"));
    EXPECT_EQ(sent[1].recipients, QStringList{"jane.mobile@doe.example"});
    EXPECT_EQ(parsed(sent[1]).subject(),
              "<Sally> Deleted message #" + bob); // the last command's subject
    EXPECT_TRUE(live_outbox().isEmpty());
    EXPECT_EQ(pop->mailbox_count("sally"), 0);

    // An ID no entry has any more: the owner is told of the problem, nothing goes elsewhere.
    smtp->clear_messages();
    deliver(cmdmsg_mail("again", "Sally\n1234\nmsgsend " + bob + "\nend\n"));
    EXPECT_TRUE(pass());
    ASSERT_EQ(smtp->messages().size(), 1) << qPrintable(logs());
    EXPECT_EQ(smtp->messages()[0].recipients, QStringList{"jane.mobile@doe.example"});
    const IncomingMessage notice = parsed(smtp->messages()[0]);
    EXPECT_TRUE(notice.subject().startsWith("<Sally> Holding due to errors"))
        << qPrintable(notice.subject());
    EXPECT_TRUE(notice.body().join(u'\n').contains("email message not found [" + bob + "]"));
    EXPECT_TRUE(live_outbox().isEmpty());
}

// Commands that administer the Assistant by mail: the replies reach the owner, the settings they
// change are in the data file for the next pass.
TEST_F(MailServersTest, SystemCommandsByMailAnswerTheOwner) {
    start();
    if (!started()) return;
    deliver(cmdmsg_mail("ping", "Sally\n1234\nov! ping\nend\n"));
    deliver(cmdmsg_mail("forward", "Sally\n1234\nfwd_on boss@doe.example\nkeys\nend\n"));

    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 2) << qPrintable(logs());
    // Newest first: the forward address is set by the time the keys listing is addressed.
    EXPECT_EQ(sent[0].recipients, QStringList{"boss@doe.example"});
    EXPECT_EQ(parsed(sent[0]).subject().trimmed(), "Keys Help |");
    EXPECT_TRUE(parsed(sent[0]).body().contains("Parlix KEYS"));
    EXPECT_EQ(sent[1].recipients, QStringList{"jane.mobile@doe.example"});
    EXPECT_EQ(parsed(sent[1]).subject(), "<Sally> System Message");
    EXPECT_TRUE(parsed(sent[1]).body().join(u'\n').startsWith("I`m here... ("))
        << qPrintable(parsed(sent[1]).body().join(u'\n'));
    // The program's own answers: no auto-responder of the owner's answers them back.
    for (const SmtpMessage& m : sent)
        EXPECT_EQ(parsed(m).auto_submitted(), "auto-replied");
    QFile adf(home.home() + "0A5.adf");
    ASSERT_TRUE(adf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(adf.readAll().contains("fwdname=boss@doe.example\r\n"));
    EXPECT_EQ(accounted(), 2);
}

// A phone's CmdMsg: plain text with an HTML copy. With "Read the plain text of HTML mail" on it
// is answered from its plain part; off, it is read from its HTML part as before.
TEST_F(MailServersTest, ThePlainPartOfAPhonesMailIsReadWhenTheOwnerSaysSo) {
    start();
    if (!started()) return;
    const QByteArray phone =
        raw_mail("From: Jane Doe <jane@doe.example>\nTo: sally@doe.example\nSubject: from my "
                 "phone\nMIME-Version: 1.0\n"
                 "Content-Type: multipart/alternative; boundary=\"alt\"\n",
                 "--alt\nContent-Type: text/plain; charset=utf-8\n\n"
                 "Sally\n1234\nemail ann@one.example\nabout the W-100\nmsg Hello from Jane\nend\n"
                 "--alt\nContent-Type: text/html; charset=utf-8\n\n"
                 "<div dir=\"ltr\">Sally<br>1234<br>email ann@one.example<br>about the "
                 "W-100<br>msg Hello from Jane<br>"
                 "end</div>\n--alt--\n");
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        smtp->clear_messages();
        home.settings().Ctrl_readplaintext = on;
        home.save();
        deliver(phone);
        EXPECT_TRUE(pass());
        const QList<SmtpMessage> sent = smtp->messages();
        ASSERT_EQ(sent.size(), 1) << qPrintable(logs());
        const IncomingMessage mail = parsed(sent[0]);
        if (on) {
            EXPECT_EQ(sent[0].recipients, QStringList{"ann@one.example"});
            EXPECT_EQ(mail.subject().trimmed(), "The W-100");
            EXPECT_TRUE(mail.body().join(u'\n').contains("Hello from Jane"));
        } else {
            EXPECT_EQ(sent[0].recipients, QStringList{"jane.mobile@doe.example"});
            EXPECT_EQ(mail.subject(), "<Sally> Orvane Security Warning");
        }
        EXPECT_EQ(pop->mailbox_count("sally"), 0);
        EXPECT_TRUE(live_outbox().isEmpty());
    }
}

} // namespace

namespace {

TEST_F(MailServersTest, NineAttachmentsArriveWithTheirContentTypes) {
    start();
    if (!started()) return;
    const struct {
        const char* file;
        const char* type;
    } files[] = {
        {"a.pdf", "application/pdf"},
        {"b.gif", "image/gif"},
        {"c.JPG", "image/jpeg"},
        {"d.txt", "text/plain"},
        {"e.zip", "application/zip"},
        {"f.wav", "audio/x-wav"},
        {"g.mov", "video/quicktime"},
        {"h.xyz", "application/octet-stream"},
        {"price list.rtf", "application/rtf"}, // stored with "^" for its blank
    };
    QString cmd = QStringLiteral("Sally\n1234\nemail ann@one.example\nabout your files\n");
    for (const auto& f : files) {
        QFile out(home.home() + QStringLiteral("attach/") + QString::fromUtf8(f.file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("content of ") + f.file + "\r\n\x01\x02\xff");
        out.close();
        cmd += QStringLiteral("attach ") + QString::fromUtf8(f.file) + u'\n';
    }
    home.engine->attachments.rebuild_attachment_index();
    deliver(cmdmsg_mail("files", cmd + QStringLiteral("msg Here they are, Jane\nend\n")));

    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 1) << qPrintable(logs());
    const IncomingMessage mail = parsed(sent[0]);
    QList<MailPart> attachments;
    for (const MailPart& p : mail.parts())
        if (p.is_attachment()) attachments.append(p);
    ASSERT_EQ(attachments.size(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(files[i].file);
        EXPECT_EQ(attachments[i].file_name, QString::fromUtf8(files[i].file));
        EXPECT_EQ(attachments[i].content_type, files[i].type);
        EXPECT_EQ(attachments[i].data,
                  QByteArray("content of ") + files[i].file + "\r\n\x01\x02\xff");
    }
    EXPECT_TRUE(home.warnings().isEmpty()) << qPrintable(logs());
    EXPECT_EQ(accounted(), 1);
}

// A CmdMsg in another charset, its subject in RFC 2047 words: read as text, answered in UTF-8.
struct CharsetCase {
    const char* name;
    const char* charset;
    const char* encoding;     // Content-Transfer-Encoding of the CmdMsg
    const char* text_encoded; // the text as it stands in the body
    const char* subject_word; // the same text as an encoded word
    const char* text;         // the text in UTF-8
};
void PrintTo(const CharsetCase& c, std::ostream* os) {
    *os << c.name;
}

class CharsetTest : public MailServersTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(CharsetTest, TheReplyCarriesTheTextInUtf8) {
    const CharsetCase& c = GetParam();
    start();
    if (!started()) return;
    const QByteArray text = c.text_encoded;
    deliver(raw_mail(
        QByteArray("From: Jane Doe <jane@doe.example>\nTo: sally@doe.example\nSubject: ") +
            c.subject_word + "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=" + c.charset +
            "\nContent-Transfer-Encoding: " + c.encoding + "\n",
        "Sally\n1234\nemail ann@one.example\nabout " + text + "\nmsg " + text + ", Jane\nend\n"));

    EXPECT_TRUE(pass());

    const QString expected = QString::fromUtf8(c.text);
    EXPECT_EQ(server_log_count(QStringLiteral(" : ") + expected + QStringLiteral(" : [okay]")), 1)
        << qPrintable(logs());
    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 1) << qPrintable(logs());
    const IncomingMessage mail = parsed(sent[0]);
    EXPECT_EQ(mail.subject().trimmed(), expected);
    ASSERT_FALSE(mail.parts().isEmpty());
    EXPECT_EQ(mail.parts()[0].charset, "utf-8");
    EXPECT_TRUE(mail.body().join(u'\n').contains(expected + QStringLiteral(", Jane")))
        << qPrintable(mail.body().join(u'\n'));
    EXPECT_EQ(accounted(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, CharsetTest,
    ::testing::Values(
        CharsetCase{"Latin1", "iso-8859-1", "quoted-printable", "Gr=FC=DFe Aus K=F6ln",
                    "=?ISO-8859-1?Q?Gr=FC=DFe_Aus_K=F6ln?=", "Grüße Aus Köln"},
        CharsetCase{"Koi8r", "koi8-r", "8bit", "\xf0\xd2\xc9\xd7\xc5\xd4 \xed\xc9\xd2",
                    "=?KOI8-R?B?8NLJ18XUIO3J0g==?=", "Привет Мир"},
        CharsetCase{"Iso2022jp", "iso-2022-jp", "7bit", "\x1b$B$3$s$K$A$O@$3&\x1b(B",
                    "=?ISO-2022-JP?B?GyRCJDMkcyRLJEEkT0AkMyYbKEI=?=", "こんにちは世界"}),
    [](const auto& p) { return std::string(p.param.name); });

// STARTTLS on both connections, verified against the test certificate; a server that does not
// offer it under that choice is a failure, never a plain connection.
struct StarttlsCase {
    const char* name;
    Tls pop_tls;
    Tls smtp_tls;
    const char* code;
    int sent;
    int in_mailbox;
    int in_outbox;
};
void PrintTo(const StarttlsCase& c, std::ostream* os) {
    *os << c.name;
}

class StarttlsTest : public MailServersTest, public ::testing::WithParamInterface<StarttlsCase> {};

TEST_P(StarttlsTest, OnePassOrAFailureThatLosesNothing) {
    const StarttlsCase& c = GetParam();
    start(c.pop_tls, c.smtp_tls);
    if (!started()) return;
    home.pop_server(QStringLiteral("localhost"), pop->port(), QStringLiteral("sally"),
                    QStringLiteral("pop-pass-7"), QStringLiteral("STARTTLS"));
    home.smtp_server(QStringLiteral("localhost"), smtp->port(), smtp->user(), smtp->password(),
                     QStringLiteral("STARTTLS"));
    home.save();
    for (const TestCertificate* cert : {&pop->certificate(), &smtp->certificate()})
        if (cert->valid())
            home.mail().socket_streams().trusted_certificates.append(cert->certificate());
    deliver(cmdmsg_mail("one", quote_cmdmsg("ann@one.example", "ann one")));

    EXPECT_TRUE(pass());

    EXPECT_EQ(home.mail().last_code(), c.code) << qPrintable(logs());
    EXPECT_EQ(smtp->messages().size(), c.sent) << qPrintable(logs());
    EXPECT_EQ(pop->mailbox_count("sally"), c.in_mailbox);
    ASSERT_EQ(live_outbox().size(), c.in_outbox);
    if (c.in_outbox > 0) {
        EXPECT_EQ(live_outbox()[0].status, OutStatus::Send);
    }
    if (c.sent > 0) {
        EXPECT_EQ(smtp->messages()[0].login, smtp->user());
        EXPECT_EQ(smtp->messages()[0].recipients, QStringList{"ann@one.example"});
    }
    EXPECT_EQ(accounted(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Security, StarttlsTest,
    ::testing::Values(StarttlsCase{"Both", Tls::Starttls, Tls::Starttls, "", 1, 0, 0},
                      StarttlsCase{"PopWithout", Tls::None, Tls::Starttls, "GM_e3", 0, 1, 0},
                      StarttlsCase{"SmtpWithout", Tls::Starttls, Tls::None, "SS1", 0, 0, 1}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace

namespace {

// CmdMsgs as the owners' mail programs write them (tests/data/clients/, one file per program and
// form), each with the reply it must give. A warning to the owner is checked for the sentence
// that says what kind of mail it was.
struct ClientCase {
    const char* name;
    const char* file;
    bool plain_text; // "Read the plain text of HTML mail"
    QStringList to;  // the envelope recipients
    QString subject;
    QStringList body; // the reply's lines; for a warning, the sentence
    QStringList attachments = {};
};
void PrintTo(const ClientCase& c, std::ostream* os) {
    *os << c.file;
}

const QString kWarning = QStringLiteral("<Sally> Orvane Security Warning");

class ClientMailTest : public MailServersTest, public ::testing::WithParamInterface<ClientCase> {};

TEST_P(ClientMailTest, GetsItsReply) {
    const ClientCase& c = GetParam();
    QFile file(QStringLiteral(ORVANE_TEST_DATA "/clients/") + QLatin1String(c.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
    start();
    if (!started()) return;
    home.settings().Ctrl_readplaintext = c.plain_text;
    home.save();
    deliver(file.readAll());

    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp->messages();
    ASSERT_EQ(sent.size(), 1) << qPrintable(logs());
    const IncomingMessage mail = parsed(sent[0]);
    EXPECT_EQ(sent[0].recipients, c.to);
    EXPECT_EQ(mail.subject().trimmed(), c.subject);
    QStringList attachments;
    for (const MailPart& p : mail.parts())
        if (p.is_attachment()) attachments.append(p.file_name);
    EXPECT_EQ(attachments, c.attachments);
    if (c.subject == kWarning) {
        const QStringList body = mail.body();
        const qsizetype at = body.indexOf(c.body.value(0));
        ASSERT_GE(at, 0) << qPrintable(body.join(u'\n'));
        EXPECT_EQ(body.value(at + 1), "Original message to me:");
    } else {
        EXPECT_EQ(mail.body(), c.body);
    }
    EXPECT_EQ(pop->mailbox_count("sally"), 0);
    EXPECT_TRUE(live_outbox().isEmpty());
}

// The lines each reply must carry end with the blank the decoder appends to a msg text, and the
// body with its last line break.
const std::vector<ClientCase>& client_cases() {
    static const std::vector<ClientCase> cases = {
        // Soft breaks before "€", a URL, "about it." and the owner's name.
        ClientCase{"ThunderbirdFlowed",
                   "thunderbird-flowed.eml",
                   false,
                   {"ann@one.example"},
                   "The Oak Chairs",
                   {"Thank you for asking about our oak dining chairs. They cost 85 € each, and "
                    "you will find the whole range at "
                    "https://www.doe-widgets.example/catalogue/oak-chairs?finish=natural&size=all "
                    "so you can choose in peace. Let me know what you think about it. ",
                    "Kind regards, Jane ", ""}},
        // Not flowed: a line that ends in a blank stays a line.
        ClientCase{"ThunderbirdFixed",
                   "thunderbird-fixed.eml",
                   false,
                   {"ann@one.example"},
                   "The Order",
                   {"Your order is packed. ", "It leaves on Friday, Jane ", ""}},
        ClientCase{"K9FlowedDelSp",
                   "k9-flowed-delsp.eml",
                   false,
                   {"bob@two.example"},
                   "Oak-chairs",
                   {"Hello Bob, the set of six oak-chairs with the matching table is €490 this "
                    "month. ",
                    "Jane ", ""}},
        ClientCase{"FairEmailFlowedStuffed",
                   "fairemail-flowed-stuffed.eml",
                   false,
                   {"cy@three.example"},
                   "Delivery",
                   {"Hi Cy, your chairs leave our store this week. From Monday the driver will "
                    "call you first. Orders of >100 chairs go on a pallet. ",
                    "Jane ", ""}},
        ClientCase{"IosSplitText",
                   "ios-split-text.eml",
                   false,
                   {"dan@four.example"},
                   "The Brochure",
                   {"Here is the brochure we spoke about, Jane ", "", "",
                    "For your reference please find brochure.pdf attached. ", ""},
                   {"brochure.pdf"}},
        ClientCase{"IosSplitBlank",
                   "ios-split-blank.eml",
                   false,
                   {"dan@four.example"},
                   "Your Photo",
                   {"Thanks for the photo, Jane ", ""}},
        ClientCase{"GmailAttachmentAlternative",
                   "gmail-attachment-alternative.eml",
                   true,
                   {"eve@five.example"},
                   "Your Drawing",
                   {"Thank you for the drawing, we can make that table. ", "Jane ", ""}},
        ClientCase{"GmailAttachmentAlternativeReadAsHtml",
                   "gmail-attachment-alternative.eml",
                   false,
                   {"jane.mobile@doe.example"},
                   kWarning,
                   {"This was an HTML message; what I read of it is quoted below."}},
        ClientCase{"GmailAppNbsp",
                   "gmail-app-nbsp.eml",
                   true,
                   {"gus@seven.example"},
                   "The Sideboard",
                   {"Hello Gus, the sideboard is ready to collect. ", "Jane ", ""}},
        ClientCase{"GmailAppWrongCode",
                   "gmail-app-wrong-code.eml",
                   true,
                   {"jane.mobile@doe.example"},
                   kWarning,
                   {"This was a message whose text came from its plain-text part; what I read of "
                    "it is quoted below."}},
        // The history below "end" (and its cost price) stays with the owner.
        ClientCase{"OutlookNbspEnd",
                   "outlook-nbsp-end.eml",
                   true,
                   {"fay@six.example"},
                   "Your Quote",
                   {"Dear Fay, the price for the oak desk is 120 dollars. ", "Jane ", ""}},
        ClientCase{"OutlookMailtoAddress",
                   "outlook-mailto-address.eml",
                   true,
                   {"fay@six.example", "gus@seven.example"},
                   "The Desks",
                   {"Dear Fay, Gus and you will both get the desks on Tuesday; the driver calls "
                    "an hour ahead. ",
                    "Jane ", ""}},
        ClientCase{"OutlookCp1252Latin1",
                   "outlook-cp1252-latin1.eml",
                   false,
                   {"hal@eight.example"},
                   "Hal’s Quote",
                   {"Here’s the price you asked for: “oak chair” – 85 € each. ", "Jane ", ""}},
        ClientCase{"AppleMailTabNbsp",
                   "apple-mail-tab-nbsp.eml",
                   true,
                   {"ivy@nine.example"},
                   "The Walnut Table",
                   {"Dear Ivy, the walnut table you chose is finished and oiled, and it can be "
                    "delivered on any weekday you like next month. ",
                    "Jane ", ""}},
        ClientCase{"OutlookMobileNbsp",
                   "outlook-mobile-nbsp.eml",
                   true,
                   {"jo@ten.example"},
                   "The Lamp",
                   {"Hello Jo, the lamp ships today. ", "Jane ", ""}},
    };
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Clients, ClientMailTest, ::testing::ValuesIn(client_cases()),
                         [](const auto& p) { return std::string(p.param.name); });

// A mail added to the corpus gets its row too.
TEST(ClientMailCorpus, EveryFileHasItsRow) {
    const QStringList files =
        QDir(QStringLiteral(ORVANE_TEST_DATA "/clients")).entryList({"*.eml"}, QDir::Files);
    EXPECT_FALSE(files.isEmpty());
    for (const QString& f : files) {
        bool found = false;
        for (const ClientCase& c : client_cases())
            found = found || f == QLatin1String(c.file);
        EXPECT_TRUE(found) << qPrintable(f);
    }
}

} // namespace
