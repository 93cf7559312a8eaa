// `orvane --headless` from the shell against real Dovecot and aiosmtpd: the schedule answers a
// CmdMsg within one interval, status changes are logged with the time, SIGUSR1 reads now, and
// SIGTERM in the middle of a pass ends the run with nothing lost.
#include "../mail/mail_fixture.h"
#include "assist/connection_watcher.h"
#include "servers.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <csignal>

using namespace orv;
using namespace orv::test;

namespace {

// Each test gets its own POP server, SMTP sink, data home and program process. SetUp finishes the
// home before start() runs, and TearDown ends the process before the members it depends on are
// destroyed.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        InterfaceWatcher w;
        w.refresh();
        if (!w.online())
            GTEST_SKIP() << "this machine has no address but the loopback one: it is never on-line";
        // home.save() stores the passwords from this process, so it needs the same setting that
        // start() gives the child.
        qputenv("ORVANE_SECRET_SERVICE", "off");
        ASSERT_TRUE(pop.add_user("sally", "pop-pass-7"));
        ORV_START_OR_SKIP(pop);
        ORV_START_OR_SKIP(smtp);
        home.pop_server(kLoopback, pop.port(), "sally", "pop-pass-7");
        home.smtp_server(kLoopback, smtp.port(), smtp.user(), smtp.password());
        Settings& s = home.settings();
        // With every day ticked, the schedule does not depend on the weekday the test happens to
        // run on.
        s.Ctrl_sun = s.Ctrl_mon = s.Ctrl_tues = s.Ctrl_wed = s.Ctrl_thurs = s.Ctrl_fri =
            s.Ctrl_sat = true;
        s.Ctrl_workday = false;
        s.Ctrl_combo = 0; // every minute
        s.support_popupmsgs = false;
        home.save();
        home.engine.reset(); // the program gets the home to itself
    }
    void TearDown() override {
        // A failed ASSERT returns from the test early, and so can leave the program running.
        if (run.state() != QProcess::NotRunning) {
            run.kill();
            run.waitForFinished(5000);
        }
    }

    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVANE_SECRET_SERVICE", "off");
        run.setProcessEnvironment(env);
        // The other QProcess wait calls can take in output too; this slot keeps it. A read removes
        // what it returns, so the explicit reads elsewhere add nothing twice.
        QObject::connect(&run, &QProcess::readyReadStandardError, &run,
                         [this] { err += run.readAllStandardError(); });
        run.start(QStringLiteral(ORVANE_BIN), {"--home", home.home(), "--headless"});
        ASSERT_TRUE(run.waitForStarted(10000));
    }
    // The condition is tested before the clock, so one that already holds succeeds even when the
    // time is used up. The limit is approximate: a round can add 20 ms plus the time the condition
    // itself takes.
    template <class Pred> bool wait_for(Pred done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms) return false;
            run.waitForReadyRead(20);
            err += run.readAllStandardError();
        }
        return true;
    }
    // Searches everything collected so far, not just the latest line, so a match may come from an
    // earlier pass.
    bool logged(const char* pattern) const {
        return QRegularExpression(QString::fromLatin1(pattern))
            .match(QString::fromUtf8(err))
            .hasMatch();
    }
    void signal(int sig) { ::kill(pid_t(run.processId()), sig); }
    // Gives the exit code, -1 if the program is still running after 60 seconds, or -2 if it died
    // abnormally. A signal left unhandled kills the process and gives -2, so expecting 0 also
    // proves that the program caught it.
    int end_with(int sig) {
        signal(sig);
        if (!run.waitForFinished(60000)) return -1;
        err += run.readAllStandardError();
        return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -2;
    }

    Dovecot pop;
    SmtpSink smtp;
    MailHome home;
    QProcess run;
    QByteArray err;
};

// Matches a prefix such as "orvane: 2024-01-31 09:05:00 ". The closing space is part of it, so a
// status pattern is appended directly.
const char* const kStamp = "orvane: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ";

TEST_F(HeadlessTest, CmdMsgPutInWhileItRunsIsAnsweredWithinOneInterval) {
    start();
    // Delivering only after a next check is announced makes the scheduled check answer the mail,
    // not the program's startup.
    ASSERT_TRUE(wait_for([&] { return err.contains("next check at "); }, 15000)) << err.constData();
    ASSERT_TRUE(pop.deliver(
        "sally",
        cmdmsg_mail("one", "Sally\n1234\nemail ann@one.example\nmsg Hello from Jane\nend\n")));
    QElapsedTimer waited;
    waited.start();
    // The 1-minute entry: the next check is at the coming minute, and the pass takes seconds.
    ASSERT_TRUE(wait_for([&] { return smtp.messages().size() == 1; }, 75000)) << err.constData();
    // The wait above allows 75 seconds but the limit is 70, so an answer after 72 seconds is
    // reported as late rather than as missing.
    EXPECT_LT(waited.elapsed(), 70000);
    EXPECT_EQ(smtp.messages()[0].recipients, QStringList({"ann@one.example"}));
    // The reply can reach the sink before the mailbox is emptied, hence a wait of its own.
    EXPECT_TRUE(wait_for([&] { return pop.mailbox_count("sally") == 0; }, 10000));
    for (const char* status : {"\\.\\.\\.Starting\\.\\.\\.\n", "\\.\\.\\.Connecting\\.\\.\\.\n",
                               "\\.\\.\\.Running\\.\\.\\.\n", "next check at \\d\\d:\\d\\d\n"})
        EXPECT_TRUE(logged((QByteArray(kStamp) + status).constData())) << status << "\n"
                                                                       << err.constData();
    EXPECT_EQ(end_with(SIGINT), 0) << err.constData();
}

TEST_F(HeadlessTest, SigtermInTheMiddleOfAPassLosesNothing) {
    // Enough mails that the pass should still be busy when SIGTERM arrives.
    constexpr int kCount = 150;
    start();
    ASSERT_TRUE(wait_for([&] { return err.contains("next check at "); }, 15000)) << err.constData();
    for (int i = 0; i < kCount; ++i) {
        const QString body =
            QString("Sally\n1234\nemail c%1@one.example\nmsg Hello from Jane\nend\n").arg(i);
        // Each mail asks for a reply to its own address, c0 to c149, so the recipient identifies
        // the CmdMsg below.
        ASSERT_TRUE(pop.deliver("sally", cmdmsg_mail(QString("m%1").arg(i), body)));
    }
    signal(SIGUSR1); // "Read now"
    // The first reply shows that the pass has begun sending, which puts the SIGTERM in the middle
    // of it.
    ASSERT_TRUE(wait_for([&] { return !smtp.messages().isEmpty(); }, 30000)) << err.constData();
    EXPECT_EQ(end_with(SIGTERM), 0) << err.constData();
    EXPECT_TRUE(logged("read now\n")) << err.constData();

    // Every CmdMsg is answered once or still in the mailbox; none is gone unanswered.
    QSet<QString> answered;
    for (const SmtpMessage& m : smtp.messages())
        answered.insert(m.recipients.join(","));
    // The set drops repeats and the message list does not: two replies to c7 would make the list
    // one longer.
    EXPECT_EQ(answered.size(), smtp.messages().size()) << "a CmdMsg was answered twice";
    // For example, 40 answered and 110 still in the mailbox make 150. A lower sum means a CmdMsg
    // was removed without its reply going out.
    EXPECT_EQ(answered.size() + pop.mailbox_count("sally"), kCount);
    // Without this line in the log, the pass may have stopped early, and only the sum above has to
    // hold.
    if (logged("ending once the mail pass in progress is done\n")) {
        // The pass that was under way was finished: all of it went out.
        EXPECT_EQ(answered.size(), kCount);
    }
    EXPECT_FALSE(err.contains("left in the outbox")) << err.constData();
}

} // namespace
