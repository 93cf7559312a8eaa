// No CmdMsg is lost or answered twice, whatever happens to a headless pass: killed at any moment,
// a mail server down or refusing for a while, messages it cannot read among the good ones. Real
// Dovecot and aiosmtpd; the program runs as its own process, as a cron job or a service runs it.
#include "../mail/mail_fixture.h"
#include "servers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <functional>

using namespace orv;
using namespace orv::test;

namespace {

const QString kUser = QStringLiteral("sally");
const QString kPopPassword = QStringLiteral("pop-pass-7");

QString customer(int i) {
    return QStringLiteral("cust%1@example.com").arg(i);
}

QByteArray cmdmsg_for(int i) {
    return cmdmsg_mail(
        QStringLiteral("order %1").arg(i),
        QStringLiteral("Sally\n1234\nemail %1\nmsg Hello from Jane\nend\n").arg(customer(i)));
}

struct PassRun {
    int code = -1;
    bool killed = false;
    QByteArray err;
};

// One `--headless --once`; SIGKILL the moment `kill_when` holds (looked at every millisecond or
// so). A run that ends before that is not killed.
PassRun run_once(const QString& home, const std::function<bool()>& kill_when = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_SECRET_SERVICE"), QStringLiteral("off"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORVANE_BIN), {QStringLiteral("--home"), home,
                                         QStringLiteral("--headless"), QStringLiteral("--once")});
    p.closeWriteChannel();
    PassRun r;
    QElapsedTimer t;
    t.start();
    while (!p.waitForFinished(1)) {
        if (t.elapsed() > 60000) break;
        if (kill_when && kill_when()) {
            ::kill(pid_t(p.processId()), SIGKILL);
            r.killed = true;
            p.waitForFinished(10000);
            break;
        }
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = p.readAllStandardError();
    return r;
}

class DurabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("ORVANE_SECRET_SERVICE", "off"); // the passwords are saved by this process too
        ASSERT_TRUE(pop.add_user(kUser, kPopPassword));
        ORV_START_OR_SKIP(pop);
        ORV_START_OR_SKIP(smtp);
        point_at(smtp.port());
    }

    // The home's servers as the owner would set them on the server panel; what the runs left
    // there (the outbox, the message memory, the counters) stays. `more` sets what a test needs
    // beyond them.
    void point_at(quint16 smtp_port, const QString& max_mb = {},
                  const std::function<void(Settings&)>& more = {}, QString where = {}) {
        if (where.isEmpty()) where = home();
        if (!QFile::exists(where + "0A5.adf") &&
            !copy_tree(QStringLiteral(ORVANE_EXAMPLES "/home"), where))
            ADD_FAILURE() << "cannot copy the sample home";
        RecordingUi ui;
        orv::test::TestEngine e(DataHome(where), ui);
        e.apply_system_changes = false;
        e.FormCreate();
        e.task_timer.stop();
        Settings& s = e.settings;
        s.ctrl_agentmonitor = true;
        s.Ctrl_monitor = true;
        s.Ctrl_processonline = true;
        s.Ctrl_processhold = false;
        s.Ctrl_noprocessing = false;
        s.me_email = QStringLiteral("jane@doe.example");
        s.me_mobile = QStringLiteral("jane.mobile@doe.example");
        s.agent_monitoremail = QStringLiteral("sally@doe.example");
        s.POP_host = s.SMTP_host = QString::fromLatin1(kLoopback);
        s.POP_port = QString::number(pop.port());
        s.POP_userID = kUser;
        s.pop_password = kPopPassword;
        s.POP_security = s.SMTP_security = QStringLiteral("None");
        s.SMTP_port = QString::number(smtp_port);
        s.SMTP_userID = smtp.user();
        s.SMTP_password = smtp.password();
        s.SMTP_AuthType = 1;
        if (!max_mb.isEmpty()) s.POP_maxsize = max_mb;
        if (more) more(s);
        e.data_file.SCFG();
    }

    QString home() const { return home_dir.path() + u'/'; }
    void deliver(int n) {
        for (int i = 1; i <= n; ++i)
            ASSERT_TRUE(pop.deliver(kUser, cmdmsg_for(i)));
    }
    // Entries the outbox on disk holds: numbers put and not yet removed. Only read, as the
    // program may be writing it meanwhile.
    int journal() const {
        QFile f(home() + "outbox/journal.txt");
        if (!f.open(QIODevice::ReadOnly)) return 0;
        QSet<QByteArray> live;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> w = line.split(' ');
            if (w.size() == 3 && w[0] == "P")
                live.insert(w[1]);
            else if (w.size() == 2 && w[0] == "D")
                live.remove(w[1]);
        }
        return int(live.size());
    }
    // Replies each customer got.
    QList<int> replies(int n) const {
        QList<int> got(n + 1, 0);
        for (const SmtpMessage& m : smtp.messages())
            for (int i = 1; i <= n; ++i)
                if (m.recipients.contains(customer(i))) ++got[i];
        return got;
    }
    // Every CmdMsg answered once, but for at most `duplicates` answered twice; nothing is left
    // in the mailbox or the outbox.
    void expect_each_answered(int n, int duplicates, const std::string& what) {
        const QList<int> got = replies(n);
        int extra = 0;
        for (int i = 1; i <= n; ++i) {
            EXPECT_GE(got[i], 1) << what << ": no reply for " << qPrintable(customer(i));
            EXPECT_LE(got[i], 2) << what << ": " << qPrintable(customer(i));
            extra += std::max(0, got[i] - 1);
        }
        EXPECT_LE(extra, duplicates) << what;
        EXPECT_EQ(pop.mailbox_count(kUser), 0) << what;
        EXPECT_EQ(journal(), 0) << what;
    }

    Dovecot pop;
    SmtpSink smtp;
    QTemporaryDir home_dir;
};

struct KillPoint {
    const char* name;
    // Kill once this holds: messages in the outbox on disk, replies taken, CmdMsgs in the mailbox.
    std::function<bool(int journal, int sent, int mailbox)> when;
};

void PrintTo(const KillPoint& k, std::ostream* os) {
    *os << k.name;
}

class KillTest : public DurabilityTest, public ::testing::WithParamInterface<KillPoint> {};

constexpr int kMessages = 10;

TEST_P(KillTest, EveryCmdMsgIsAnsweredOnceAfterARestart) {
    const KillPoint& k = GetParam();
    deliver(kMessages);
    smtp.set_reply_delay(80); // wide enough to land inside the sending
    const PassRun first = run_once(
        home(), [&] { return k.when(journal(), smtp.message_count(), pop.mailbox_count(kUser)); });
    smtp.set_reply_delay(0);
    if (std::string(k.name) != "AfterQuit") {
        EXPECT_TRUE(first.killed) << "the run ended before " << k.name;
    }

    const PassRun second = run_once(home());
    EXPECT_EQ(second.code, 0) << second.err.constData();
    expect_each_answered(kMessages, first.killed ? 1 : 0, k.name);

    // A third run finds nothing to do.
    const int sent = smtp.message_count();
    const PassRun third = run_once(home());
    EXPECT_EQ(third.code, 0) << third.err.constData();
    EXPECT_EQ(smtp.message_count(), sent);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, KillTest,
    ::testing::Values(
        KillPoint{"DuringTheVisit", [](int j, int s, int) { return j >= 3 && s == 0; }},
        KillPoint{"AfterTheFirstReply", [](int, int s, int) { return s >= 1; }},
        KillPoint{"HalfWayThroughSending", [](int, int s, int) { return s >= kMessages / 2; }},
        KillPoint{"AfterTheLastReply", [](int, int s, int) { return s >= kMessages; }},
        KillPoint{"AfterQuit", [](int, int s, int m) { return s >= kMessages && m == 0; }}),
    [](const auto& p) { return std::string(p.param.name); });

// The SMTP server down for a pass: the replies wait on disk and go out at the next one.
TEST_F(DurabilityTest, SmtpServerDownForAPassThenUp) {
    deliver(3);
    point_at(free_loopback_port());
    const PassRun down = run_once(home());
    EXPECT_EQ(down.code, 1) << down.err.constData();
    EXPECT_TRUE(down.err.contains("orvane: the mail pass stopped: [SS1]")) << down.err.constData();
    EXPECT_TRUE(down.err.contains("orvane: reason: ") && down.err.contains("Connection refused"))
        << down.err.constData();
    EXPECT_EQ(down.err.count("left in the outbox: "), 3) << down.err.constData();
    EXPECT_TRUE(down.err.contains("orvane: the logs are in " + home().toUtf8()))
        << down.err.constData();
    EXPECT_EQ(pop.mailbox_count(kUser), 0);
    EXPECT_EQ(journal(), 3);

    point_at(smtp.port());
    const PassRun up = run_once(home());
    EXPECT_EQ(up.code, 0) << up.err.constData();
    expect_each_answered(3, 0, "after the server came back");
}

// What the program writes on its own, from the mail that the owner and strangers send: security
// warnings (a plain mail, an unsigned CmdMsg, a wrong code), the notices of no recipient and of
// problems, an approval request, the answer to a system command.
QList<QByteArray> mail_that_gets_notices() {
    return {
        cmdmsg_mail("plain", "Hello Sally,\nplease send ann@one.example the brochure.\nJane\n"),
        cmdmsg_mail("unsigned", "Sally\n1234\nemail ann@one.example\nmsg Hello\nend\n"),
        cmdmsg_mail("wrong code", "Sally\n9999\nemail ann@one.example\nmsg Hi from Jane\nend\n"),
        cmdmsg_mail("no recipient", "Sally\n1234\nmsg Hello from Jane\nend\n"),
        cmdmsg_mail("problems", "Sally\n1234\nemail ann@one.example\nattach nosuch.pdf\nmsg "
                                "Hello from Jane\nend\n"),
        cmdmsg_mail("approval", "Sally\n1234\nemail bob@two.example\nmsg Hello from Jane\nend\n"),
        cmdmsg_mail("ping", "Sally\n1234\nov! ping\nend\n"),
    };
}

void notice_settings(Settings& s) {
    s.Ctrl_rules = true;
    s.Ctrl_fcmode = true;
    s.Ctrl_holderrormsgs = false;
    s.Ctrl_fwdignored = true;
}

// A mail as it went, but for what differs from one moment to the next: its Date and Message-Id,
// and the time the answer to "ov! ping" gives.
QByteArray as_sent(const SmtpMessage& m) {
    QByteArray out = m.recipients.join(u',').toUtf8() + "\r\n";
    for (const QByteArray& line : m.bytes.split('\n'))
        if (!line.startsWith("Date: ") && !line.startsWith("Message-Id: ")) out += line + '\n';
    return QString::fromUtf8(out)
        .replace(QRegularExpression(QStringLiteral("here\\.\\.\\. \\([^)]*\\)")),
                 QStringLiteral("here... (time)"))
        .toUtf8();
}

// The SMTP server down for a pass with every kind of notice queued: after a restart each goes
// out as it would have gone at once, with its text and its Auto-Submitted.
TEST_F(DurabilityTest, NoticesWaitingOutAnOutageGoOutAsTheyWouldHaveGone) {
    QTemporaryDir at_once_dir;
    const QString at_once = at_once_dir.path() + u'/';
    point_at(smtp.port(), {}, notice_settings, at_once);
    for (const QByteArray& m : mail_that_gets_notices())
        ASSERT_TRUE(pop.deliver(kUser, m));
    const PassRun reference = run_once(at_once);
    QList<QByteArray> want;
    for (const SmtpMessage& m : smtp.messages())
        want << as_sent(m);
    ASSERT_EQ(want.size(), 7) << reference.err.constData();
    smtp.clear_messages();

    point_at(free_loopback_port(), {}, notice_settings);
    for (const QByteArray& m : mail_that_gets_notices())
        ASSERT_TRUE(pop.deliver(kUser, m));
    const PassRun down = run_once(home());
    EXPECT_EQ(down.code, 1) << down.err.constData();
    EXPECT_EQ(pop.mailbox_count(kUser), 0);
    point_at(smtp.port(), {}, notice_settings);
    const PassRun up = run_once(home());
    EXPECT_EQ(up.code, 0) << up.err.constData();

    QList<QByteArray> got;
    for (const SmtpMessage& m : smtp.messages()) {
        got << as_sent(m);
        EXPECT_TRUE(m.bytes.contains("\r\nAuto-Submitted: auto-replied\r\n"))
            << m.bytes.constData();
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // The approval waits as it did: held, for the owner's word.
    EXPECT_EQ(up.err.count("left in the outbox: "), 1) << up.err.constData();
    EXPECT_TRUE(up.err.contains("status hold, to bob@two.example")) << up.err.constData();
    EXPECT_EQ(journal(), 1);
}

// One recipient refused for now (4xx) for a pass: its reply waits, the others go; once accepted
// it goes, once.
TEST_F(DurabilityTest, OneRecipientRefusedThenAccepted) {
    deliver(3);
    smtp.set_refused({"450 " + customer(2)});
    const PassRun refused = run_once(home());
    EXPECT_EQ(refused.code, 1) << refused.err.constData();
    EXPECT_TRUE(refused.err.contains("left in the outbox: ")) << refused.err.constData();
    EXPECT_EQ(replies(3), (QList<int>{0, 1, 0, 1}));

    smtp.set_refused({});
    const PassRun accepted = run_once(home());
    EXPECT_EQ(accepted.code, 0) << accepted.err.constData();
    expect_each_answered(3, 0, "after the recipient was accepted");
}

// One recipient refused for good (5xx): the others are answered, the owner is told in the same
// pass, and nothing waits to be refused again.
TEST_F(DurabilityTest, OneRecipientRefusedForGoodIsNamedToTheOwner) {
    deliver(3);
    smtp.set_refused({customer(2)});
    const PassRun refused = run_once(home());
    EXPECT_EQ(refused.code, 0) << refused.err.constData();
    EXPECT_FALSE(refused.err.contains("left in the outbox: ")) << refused.err.constData();
    EXPECT_EQ(replies(3), (QList<int>{0, 1, 0, 1}));
    QList<SmtpMessage> notices;
    for (const SmtpMessage& m : smtp.messages())
        if (m.recipients == QStringList{"jane.mobile@doe.example"}) notices.append(m);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].bytes.contains("Auto-Submitted: auto-replied"));
    EXPECT_TRUE(notices[0].bytes.contains(customer(2).toUtf8() + ": 550 5.1.1"))
        << notices[0].bytes.constData();
    EXPECT_EQ(pop.mailbox_count(kUser), 0);
    EXPECT_EQ(journal(), 0);

    const PassRun again = run_once(home());
    EXPECT_EQ(again.code, 0) << again.err.constData();
    EXPECT_EQ(smtp.messages().size(), 3) << "nothing is tried again";
}

// A server that will not let the login send as the owner's reply address, at MAIL FROM or, as
// Postfix with smtpd_delay_reject does, at every RCPT: --once says so in those words, and the
// replies wait. Nothing reached anyone, so nothing is dropped.
class RefusedSenderTest : public DurabilityTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedSenderTest, IsNamedOnStandardErrorAndTheReplyWaits) {
    deliver(1);
    smtp.set_refused_senders({QString::fromLatin1(GetParam())});
    const PassRun refused = run_once(home());
    EXPECT_EQ(refused.code, 1) << refused.err.constData();
    EXPECT_TRUE(refused.err.contains("orvane: the mail pass stopped: [SS4]"))
        << refused.err.constData();
    const QByteArray why = "the SMTP server does not let " + smtp.user().toUtf8() +
                           " send as jane@doe.example: 553 5.7.1";
    EXPECT_TRUE(refused.err.contains("orvane: reason: " + why)) << refused.err.constData();
    EXPECT_EQ(refused.err.count("left in the outbox: "), 1) << refused.err.constData();
    EXPECT_TRUE(refused.err.contains("status send, to " + customer(1).toUtf8()))
        << refused.err.constData();
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_EQ(pop.mailbox_count(kUser), 0);
    EXPECT_EQ(journal(), 1);

    smtp.set_refused_senders({});
    const PassRun accepted = run_once(home());
    EXPECT_EQ(accepted.code, 0) << accepted.err.constData();
    expect_each_answered(1, 0, "after the sender was allowed");
}

INSTANTIATE_TEST_SUITE_P(Steps, RefusedSenderTest,
                         ::testing::Values("jane@doe.example", "rcpt jane@doe.example"),
                         [](const auto& p) {
                             return std::string(QByteArray(p.param).startsWith("rcpt")
                                                    ? "AtEveryRcpt"
                                                    : "AtMailFrom");
                         });

// A CmdMsg with a 2 MB line and one beyond the size limit among good ones: the good ones are
// answered in one pass, the one that cannot be fetched is named to the owner, and nothing is left
// to block the next pass.
TEST_F(DurabilityTest, BrokenAndOverLongMessagesBlockNothing) {
    point_at(smtp.port(), QStringLiteral("3"));
    ASSERT_TRUE(pop.deliver(kUser, cmdmsg_for(1)));
    // A good CmdMsg carrying an attachment that some mailer wrote as one 2 MB base64 line.
    const QByteArray long_line(2 * 1024 * 1024, 'A');
    QByteArray with_long_line =
        "From: Jane Doe <jane@doe.example>\r\nTo: sally@doe.example\r\nSubject: order 2\r\n"
        "Message-ID: <long@doe.example>\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: "
        "text/plain\r\n\r\n"
        "Sally\r\n1234\r\nemail " +
        customer(2).toUtf8() +
        "\r\nmsg Hello from Jane\r\nend\r\n--b\r\n"
        "Content-Type: application/octet-stream; name=\"data.bin\"\r\nContent-Transfer-Encoding: "
        "base64\r\n"
        "Content-Disposition: attachment; filename=\"data.bin\"\r\n\r\n" +
        long_line + "\r\n--b--\r\n";
    ASSERT_TRUE(pop.deliver(kUser, with_long_line));
    // Beyond the 3 MB limit.
    QByteArray too_big = cmdmsg_mail(
        QStringLiteral("the big one"),
        QStringLiteral("Sally\n1234\nemail nobody@example.com\nmsg Hello from Jane\nend\n"));
    for (int i = 0; i < 50000; ++i)
        too_big += QByteArray(78, 'z') + "\r\n";
    ASSERT_TRUE(pop.deliver(kUser, too_big));
    ASSERT_TRUE(pop.deliver(kUser, cmdmsg_for(3)));

    const PassRun pass = run_once(home());
    EXPECT_EQ(pass.code, 1)
        << pass.err.constData(); // the pass ran, and says what it could not fetch
    EXPECT_TRUE(pass.err.contains("[GM_e10]")) << pass.err.constData();
    EXPECT_EQ(replies(3), (QList<int>{0, 1, 1, 1}));
    int told = 0;
    for (const SmtpMessage& m : smtp.messages())
        if (m.bytes.contains("Subject: <Sally> Could not read a message")) {
            ++told;
            EXPECT_TRUE(m.bytes.contains("the big one")) << m.bytes.left(2000).constData();
            EXPECT_TRUE(m.bytes.contains("Auto-Submitted: auto-replied"));
        }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(pop.mailbox_count(kUser), 0);

    const int sent = smtp.message_count();
    const PassRun again = run_once(home());
    EXPECT_EQ(again.code, 0) << again.err.constData();
    EXPECT_EQ(smtp.message_count(), sent);
}

// An entry of the outbox on disk that cannot be read is named and set aside; the others go out.
TEST_F(DurabilityTest, ADamagedOutboxEntryIsSetAsideAndTheRestGoOut) {
    deliver(2);
    point_at(free_loopback_port());
    run_once(home());
    ASSERT_EQ(journal(), 2);
    point_at(smtp.port());
    QFile file(home() + "outbox/journal.txt");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    const qsizetype field = bytes.indexOf("msgID=");
    ASSERT_GT(field, 0);
    bytes.replace(field, 6, "msgID=?"); // the first entry's number, and with it its frame
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    const PassRun r = run_once(home());
    EXPECT_EQ(r.code, 0) << r.err.constData();
    EXPECT_EQ(smtp.message_count(), 1);
    EXPECT_EQ(journal(), 0);
    EXPECT_EQ(QDir(home() + "outbox/damaged").entryList(QDir::Files).size(), 1)
        << qPrintable(QDir(home() + "outbox/damaged").entryList(QDir::Files).join(' '));
    QFile warn(home() + "log_warn.txt");
    ASSERT_TRUE(warn.open(QIODevice::ReadOnly));
    const QByteArray w = warn.readAll();
    EXPECT_TRUE(w.contains("Warning: Damaged outbox entry [" +
                           (home() + "outbox/journal.txt").toUtf8() + "] at byte"))
        << w.constData();
    EXPECT_TRUE(w.contains("[QM3]")) << w.constData();
    EXPECT_EQ(w.count("[QM3]"), 1) << w.constData();
}

// A message held for approval waits on disk across runs; the owner's msgsend or msgdel by mail
// after a restart acts on it.
TEST_F(DurabilityTest, HeldMessagesAreReleasedOrDeletedByMailAfterARestart) {
    for (int i = 1; i <= 2; ++i)
        ASSERT_TRUE(pop.deliver(
            kUser,
            cmdmsg_mail(QStringLiteral("hold %1").arg(i),
                        QStringLiteral("Sally\n1234\nemail %1\nmsghold\nmsg Hello from Jane\nend\n")
                            .arg(customer(i)))));
    const PassRun held = run_once(home());
    EXPECT_EQ(held.code, 0) << held.err.constData();
    EXPECT_EQ(held.err.count("status hold"), 2) << held.err.constData();
    EXPECT_EQ(journal(), 2);
    QHash<QString, QString> id_of;
    const QRegularExpression line(QStringLiteral("ID (\\d+), status hold, to (\\S+),"));
    for (auto it = line.globalMatch(QString::fromUtf8(held.err)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        id_of.insert(m.captured(2), m.captured(1));
    }
    ASSERT_EQ(id_of.size(), 2) << held.err.constData();

    ASSERT_TRUE(pop.deliver(
        kUser, cmdmsg_mail(QStringLiteral("release"),
                           QStringLiteral("Sally\n1234\nmsgsend %1\nmsgdel %2\nend\n")
                               .arg(id_of.value(customer(1)), id_of.value(customer(2))))));
    const PassRun released = run_once(home());
    EXPECT_EQ(released.code, 0) << released.err.constData();
    EXPECT_EQ(replies(2), (QList<int>{0, 1, 0}));
    EXPECT_EQ(journal(), 0);
    EXPECT_FALSE(released.err.contains("left in the outbox")) << released.err.constData();
}

} // namespace
