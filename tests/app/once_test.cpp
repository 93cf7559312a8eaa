// One headless mail pass from the shell, against real Dovecot and aiosmtpd: its exit status and
// what it says on standard error.
#include "../mail/mail_fixture.h"
#include "servers.h"

#include <QProcess>
#include <QRegularExpression>

using namespace orv;
using namespace orv::test;

namespace {

struct OnceRun {
    int code = -1;
    QByteArray err;
};

OnceRun run_once(const QString& home, const QString& config_home = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_SECRET_SERVICE"), QStringLiteral("off"));
    if (!config_home.isEmpty()) env.insert(QStringLiteral("XDG_CONFIG_HOME"), config_home);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORVANE_BIN), {QStringLiteral("--home"), home,
                                         QStringLiteral("--headless"), QStringLiteral("--once")});
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
}

struct OnceCase {
    const char* name;
    const char* cmdmsg;
    bool wrong_password;
    bool smtp_down;
    int exit_code;
    const char* stderr_pattern; // a regular expression the standard error must match, or empty
    int sent;
    int in_mailbox;
};

void PrintTo(const OnceCase& c, std::ostream* os) {
    *os << c.name;
}

class OnceTest : public ::testing::TestWithParam<OnceCase> {};

TEST_P(OnceTest, ExitStatusAndStandardError) {
    const OnceCase& c = GetParam();
    qputenv("ORVANE_SECRET_SERVICE", "off"); // the passwords are saved by this process too
    Dovecot pop;
    SmtpSink smtp;
    ASSERT_TRUE(pop.add_user(QStringLiteral("sally"), QStringLiteral("pop-pass-7")));
    ORV_START_OR_SKIP(pop);
    ORV_START_OR_SKIP(smtp);
    MailHome home;
    home.pop_server(QString::fromLatin1(kLoopback), pop.port(), QStringLiteral("sally"),
                    c.wrong_password ? QStringLiteral("wrong") : QStringLiteral("pop-pass-7"));
    home.smtp_server(QString::fromLatin1(kLoopback),
                     c.smtp_down ? free_loopback_port() : smtp.port(), smtp.user(),
                     smtp.password());
    home.save();
    home.engine.reset(); // the program gets the home to itself
    ASSERT_TRUE(
        pop.deliver(QStringLiteral("sally"), cmdmsg_mail("one", QString::fromUtf8(c.cmdmsg))));

    const OnceRun r = run_once(home.home());

    EXPECT_EQ(r.code, c.exit_code) << r.err.constData();
    if (*c.stderr_pattern)
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.stderr_pattern))
                        .match(QString::fromUtf8(r.err))
                        .hasMatch())
            << r.err.constData();
    else
        EXPECT_FALSE(r.err.contains("left in the outbox")) << r.err.constData();
    EXPECT_EQ(smtp.messages().size(), c.sent);
    EXPECT_EQ(pop.mailbox_count(QStringLiteral("sally")), c.in_mailbox);
    // Nothing lost: answered, still in the mailbox, or named on standard error.
    EXPECT_EQ(smtp.messages().size() + pop.mailbox_count(QStringLiteral("sally")) +
                  r.err.count("left in the outbox: "),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, OnceTest,
    ::testing::Values(
        OnceCase{"Answered", "Sally\n1234\nemail ann@one.example\nmsg Hello from Jane\nend\n",
                 false, false, 0, "", 1, 0},
        OnceCase{"WrongPopPassword",
                 "Sally\n1234\nemail ann@one.example\nmsg Hello from Jane\nend\n", true, false, 1,
                 "orvane: the mail pass stopped: \\[GM_e3\\]\n", 0, 1},
        OnceCase{"Held", "Sally\n1234\nemail ann@one.example\nmsghold\nmsg Hello from Jane\nend\n",
                 false, false, 0,
                 "orvane: left in the outbox: ID [1-9][0-9]*, status hold, to ann@one.example", 0,
                 0},
        // The CmdMsg is gone from the server; its reply waits in the outbox on disk for the next
        // pass, and standard error names it.
        OnceCase{
            "SmtpDown", "Sally\n1234\nemail ann@one.example\nmsg Hello from Jane\nend\n", false,
            true, 1,
            "orvane: left in the outbox: ID [1-9][0-9]*, status send, to ann@one.example(.|\n)*"
            "orvane: the mail pass stopped: \\[SS1\\]\n",
            0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(OnceStartTest, AHomeThatCannotBeCreatedEndsWithStatusTwo) {
    QTemporaryDir dir;
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString bad = dir.path() + QStringLiteral("/file/home");
    const OnceRun r = run_once(bad);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(bad.toUtf8())) << r.err.constData();
}

// The first run on a new home, from the command line: it makes the home without warning about
// files it is about to create, and sets up no start at logon (that is the window's and the
// owner's business).
TEST(OnceStartTest, AFirstCommandLineRunWarnsOfNothingAndLeavesTheDesktopAlone) {
    QTemporaryDir home, config;
    const OnceRun r = run_once(home.path() + QStringLiteral("/new"), config.path());
    EXPECT_FALSE(r.err.contains("SCS2")) << r.err.constData();
    EXPECT_FALSE(QFile::exists(config.path() + QStringLiteral("/autostart/Orvanerev1_1.desktop")));
    QFile warn(home.path() + QStringLiteral("/new/log_warn.txt"));
    if (warn.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(warn.readAll().contains("SCS2"));
    }
}

} // namespace
