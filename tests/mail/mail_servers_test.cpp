// The whole path against real servers: Dovecot holds the CmdMsgs, aiosmtpd receives the replies.
#include "mail_fixture.h"
#include "servers.h"

#include <QRegularExpression>

using namespace orv;
using namespace orv::test;

namespace {

class MailServersTest : public ::testing::Test {
protected:
    void start() {
        ASSERT_TRUE(pop.add_user(QStringLiteral("sally"), QStringLiteral("pop-pass-7")));
        const Started p = pop.start();
        if (p.status == Started::Skipped) GTEST_SKIP() << qPrintable(p.why);
        ASSERT_TRUE(p.ok()) << qPrintable(p.why);
        const Started s = smtp.start();
        if (s.status == Started::Skipped) GTEST_SKIP() << qPrintable(s.why);
        ASSERT_TRUE(s.ok()) << qPrintable(s.why);
        home.pop_server(QString::fromLatin1(kLoopback), pop.port(), QStringLiteral("sally"), QStringLiteral("pop-pass-7"));
        home.smtp_server(QString::fromLatin1(kLoopback), smtp.port(), smtp.user(), smtp.password());
        home.save();
    }
    void deliver(const QByteArray& raw) { ASSERT_TRUE(pop.deliver(QStringLiteral("sally"), raw)); }
    // One visit and one pass, as the cycle driver runs them.
    bool pass() {
        const bool go_on = home.mail().get_mail();
        if (go_on) home.mail().process_outbox();
        return go_on;
    }
    static QString header(const QByteArray& bytes, const QString& name) {
        const QRegularExpression re(QStringLiteral("(?im)^") + name + QStringLiteral(":[ \\t]*(.*)\\r$"));
        const auto m = re.match(QString::fromUtf8(bytes));
        return m.hasMatch() ? m.captured(1) : QString();
    }

    MailHome home;
    Dovecot pop;
    SmtpSink smtp;
};

TEST_F(MailServersTest, ThreeCmdMsgsAreAnsweredNewestFirstAndLeaveTheMailboxEmpty) {
    start();
    if (IsSkipped() || HasFatalFailure()) return;
    deliver(cmdmsg_mail("one", quote_cmdmsg("ann@one.example", "ann one")));
    deliver(cmdmsg_mail("two", quote_cmdmsg("bob@two.example", "bob two")));
    deliver(cmdmsg_mail("three", quote_cmdmsg("cy@three.example", "cy three")));

    EXPECT_TRUE(pass());

    const QList<SmtpMessage> sent = smtp.messages();
    ASSERT_EQ(sent.size(), 3) << qPrintable(home.warnings().join("\n")) << qPrintable(home.trace().join("\n")) << qPrintable(home.server_log().join("\n"));
    EXPECT_EQ(sent[0].recipients, QStringList{"cy@three.example"});
    EXPECT_EQ(sent[1].recipients, QStringList{"bob@two.example"});
    EXPECT_EQ(sent[2].recipients, QStringList{"ann@one.example"});
    for (const SmtpMessage& m : sent) {
        EXPECT_EQ(m.login, smtp.user());
        EXPECT_EQ(header(m.bytes, "Subject"), "The W-100");
        EXPECT_TRUE(header(m.bytes, "Auto-Submitted").isEmpty());
        EXPECT_TRUE(m.bytes.contains("brochure.pdf"));
        EXPECT_TRUE(m.bytes.contains("application/pdf"));
    }
    EXPECT_TRUE(sent[0].bytes.contains("Price is: $120 USD")) << sent[0].bytes.constData();
    EXPECT_EQ(pop.mailbox_count("sally"), 0);
    EXPECT_TRUE(home.warnings().isEmpty()) << qPrintable(home.warnings().join('\n'));
    EXPECT_TRUE(home.engine->outbox.entries().isEmpty());
    EXPECT_FALSE(home.engine->core.flags.busy);
    EXPECT_FALSE(home.mail().pop_connected());
}

} // namespace
