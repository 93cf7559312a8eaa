// Setting up a data home without a display, as the README shows it: --set, --get and
// --check-servers run as the program, against the real servers of the suite.
#include "app/single_instance.h"
#include "program.h"
#include "servers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv::test;

namespace {

// A file that cannot be opened gives the marker <missing>, so it never compares equal to an empty
// file. Two reads of an absent file do compare equal, which the checks for "nothing changed" can
// rely on.
QByteArray file_bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class SetupModesTest : public ::testing::Test {
protected:
    // Every run is pointed at the fixture's own home and its own configuration folder, so the
    // settings of whoever runs the tests stay out of it. With ORVANE_SECRET_SERVICE=off the
    // password ends up in the data file itself, where the checks below look for its enc1: form.
    // The input is what the program reads when a value is given as "-".
    Ran orvane(QStringList args, const QByteArray& input = {}) {
        return run_program(QStringList{"--home", home.path()} + args, input,
                           {"ORVANE_SECRET_SERVICE=off", "XDG_CONFIG_HOME=" + config.path()});
    }
    QString adf() const { return home.path() + "/0A5.adf"; }

    QTemporaryDir home, config;
};

TEST_F(SetupModesTest, SetChecksEveryValueAndSavesAllOrNothing) {
    // Keys and values are typed here in mixed case on purpose: pop3.serverport=995 must be
    // answered as Pop3.ServerPort=995 and ssl/tls as SSL/TLS. The password's "-" takes its value
    // from the input line, and the answer shows only eight stars for it.
    const Ran set =
        orvane({"--set", "Pop3.ServerName=pop.example.com", "--set", "pop3.serverport=995", "--set",
                "Pop3.ServerSecurity=ssl/tls", "--set", "Pop3.ServerUser=sally@example.com",
                "--set", "Pop3.ServerPassword=-", "--set", "SYS.username=Jane Doe"},
               "pop secret 7\n");
    ASSERT_EQ(set.code, 0) << set.err.constData();
    EXPECT_EQ(set.out, "Pop3.ServerName=pop.example.com\nPop3.ServerPort=995\n"
                       "Pop3.ServerSecurity=SSL/TLS\nPop3.ServerUser=sally@example.com\n"
                       "Pop3.ServerPassword=********\nSYS.username=Jane Doe\n");
    EXPECT_EQ(set.err, "");
    const QByteArray saved = file_bytes(adf());
    // Blanks are stored as underscores. The line ends on both sides pin the whole line, so a
    // longer key or value that merely contains this text would not match.
    EXPECT_TRUE(saved.contains("\r\nusername=Jane_Doe\r\n"));
    EXPECT_TRUE(saved.contains("\r\nServerPassword=enc1:")) << saved.constData();
    EXPECT_FALSE(saved.contains("pop secret 7"));

    const Ran get = orvane({"--get", "Pop3.ServerPort", "--get", "pop3.serverpassword", "--get",
                            "SYS.username", "--get", "Smtp.SMTPPassword"});
    EXPECT_EQ(get.code, 0);
    // One line comes back for each key, in the order asked. The SMTP password was not set, so its
    // line is empty and the output ends in two line ends, while a password that is set shows as
    // stars.
    EXPECT_EQ(get.out, "995\n********\nJane Doe\n\n");

    // One bad value: nothing is saved, and each refusal is named.
    const Ran bad = orvane({"--set", "Pop3.ServerName=pop.other.example", "--set",
                            "Pop3.ServerPort=99999", "--set", "SYS.username=Jane"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.err, "orvane: Pop3.ServerPort=99999: a port is a number from 1 to 65535 (110, "
                       "or 995 for SSL/TLS)\n"
                       "orvane: SYS.username=Jane: Sorry, you MUST enter a first AND last name "
                       "in this field\n"
                       "orvane: nothing was saved\n");
    // The server name in the refused command was valid, so a save that kept the good values and
    // dropped the bad ones would change these bytes.
    EXPECT_EQ(file_bytes(adf()), saved);

    const Ran unknown = orvane({"--set", "Pop3.Server=pop.x"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.startsWith("orvane: unknown setting Pop3.Server: the keys of [Pop3] "
                                       "are ServerName, ServerPort,"))
        << unknown.err.constData();
    EXPECT_EQ(orvane({"--get", "Nope.x"}).code, 2);

    // A password on the command line works, with a word about who can see it.
    const Ran inline_password = orvane({"--set", "Smtp.SMTPPassword=s3cret"});
    // The warning goes to standard error but is no failure: the value is saved and the status
    // stays 0.
    EXPECT_EQ(inline_password.code, 0);
    EXPECT_TRUE(inline_password.err.contains("other users of this computer can see a password"));
    EXPECT_FALSE(file_bytes(adf()).contains("s3cret"));
}

TEST_F(SetupModesTest, SetIsRefusedWhileACopyRunsOnTheHome) {
    ASSERT_TRUE(orvane({"--get", "CT.Rt"}).code == 0);
    const QByteArray before = file_bytes(adf());
    // The test process holds the home itself, so no second program has to be started. The guard
    // must live until the run below has ended. CheckPrevious answering false means that no other
    // copy held the home before.
    orv::SingleInstance running(home.path());
    ASSERT_FALSE(running.CheckPrevious(orv::SingleInstance::Raise::No));
    const Ran r = orvane({"--set", "CT.Rt=false"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.startsWith("orvane: another copy is running on ")) << r.err.constData();
    EXPECT_EQ(file_bytes(adf()), before);
}

// The README's way to a working mailbox: --set the servers, then --check-servers, which logs in,
// sends nothing and says whether the reply address may be the sender.
TEST_F(SetupModesTest, CheckServersSaysWhatItFoundAndSendsNothing) {
    Dovecot pop;
    SmtpSink::Options so;
    SmtpSink smtp(so);
    ASSERT_TRUE(pop.add_user("sally", "pop-pass-7"));
    ORV_START_OR_SKIP(pop);
    ORV_START_OR_SKIP(smtp);
    const QString host = QString::fromLatin1(kLoopback);
    // The ports come from the running test servers, since they are not fixed numbers. Security is
    // None on both sides because the servers are spoken to in plain text on the loopback address.
    const Ran set = orvane({"--set", "Pop3.ServerName=" + host,
                            "--set", "Pop3.ServerPort=" + QString::number(pop.port()),
                            "--set", "Pop3.ServerSecurity=None",
                            "--set", "Pop3.ServerUser=sally",
                            "--set", "Pop3.ServerPassword=pop-pass-7",
                            "--set", "Smtp.SMTPName=" + host,
                            "--set", "Smtp.SMTPPort=" + QString::number(smtp.port()),
                            "--set", "Smtp.SMTPSecurity=None",
                            "--set", "Smtp.SMTPUser=" + smtp.user(),
                            "--set", "Smtp.SMTPPassword=" + smtp.password(),
                            "--set", "Smtp.SMTPtype=Simple Login",
                            "--set", "SYS.mymail=jane@doe.example"});
    ASSERT_EQ(set.code, 0) << set.err.constData();

    const Ran good = orvane({"--check-servers"});
    EXPECT_EQ(good.code, 0) << good.out.constData() << good.err.constData();
    EXPECT_TRUE(good.out.startsWith("Checking POP3 127.0.0.1 port ")) << good.out.constData();
    EXPECT_TRUE(good.out.contains("\n  POP3 login: ok - accepted for sally\n"));
    EXPECT_TRUE(good.out.contains("\n  SMTP sender: ok - takes mail from jane@doe.example"));
    EXPECT_TRUE(good.out.endsWith("Both servers work with these settings; nothing was sent.\n"));

    // Only the sender address is refused from here on; the settings and both accounts stay as they
    // were. That is why the second check counts exactly one failed step and ends with status 1
    // instead of 0.
    ASSERT_TRUE(smtp.set_refused_senders({"jane@doe.example"}));
    const Ran refused = orvane({"--check-servers"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.out.contains("\n  SMTP sender: FAILED - refuses jane@doe.example as sender "
                                     "at MAIL FROM: 553"))
        << refused.out.constData();
    EXPECT_EQ(refused.err, "orvane: 1 step failed (FAILED above): a mail pass would stop there; "
                           "nothing was sent\n");
    // This covers both checks: neither the one that got its sender accepted nor the refused one
    // may have left a message with the server.
    EXPECT_TRUE(smtp.messages().isEmpty());
}

} // namespace
