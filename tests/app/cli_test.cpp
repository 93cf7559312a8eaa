// The program as a user runs it from a shell.
#include "servers.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the built program as a child process, with its arguments and standard input given, and
// checks what a shell user would see: exit status, standard output and standard error. Each test
// works in a temporary data home, so runs inside one test share state while tests do not. The last
// test relies on this: it sends a series of commands through separate processes and looks at both
// the replies and the files left behind.
struct RunResult {
    int code;
    QByteArray out;
    QByteArray err;
};

// The arguments go to the program as a list, with no shell between, so a path with spaces stays
// one argument.
RunResult run(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(ORVANE_BIN), args);
    p.waitForStarted();
    if (!input.isEmpty()) p.write(input);
    // Closing the channel gives the child its end of input; a run that reads standard input to the
    // end, as with "--try -", would otherwise wait until the timeout below.
    p.closeWriteChannel();
    p.waitForFinished(20000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

TEST(CliTest, Version) {
    const RunResult r = run({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.startsWith("Orvane Assist ")) << r.out.constData();
}

// The same message goes in once by standard input and once from a file, and the two outputs must
// match byte for byte.
TEST(CliTest, TryReadsStandardInputAndAFile) {
    QTemporaryDir home;
    const QByteArray msg = "Sally\r\n1234\r\nmsg Hello\r\nend\r\n";
    const RunResult a = run({"--home", home.path(), "--try", "-"}, msg);
    EXPECT_EQ(a.code, 0) << a.err.constData();
    EXPECT_TRUE(a.out.contains("Status: ")) << a.out.constData();
    EXPECT_TRUE(a.out.contains("\nErrors:\n") || a.out.startsWith("Status:")) << a.out.constData();

    QFile f(home.path() + "/m.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(msg);
    // Closed before the next run, so that the child finds the whole message on disk and not in
    // this process's buffer.
    f.close();
    const RunResult b = run({"--home", home.path(), "--try", f.fileName()});
    EXPECT_EQ(b.code, 0);
    EXPECT_EQ(b.out, a.out);
}

TEST(CliTest, BadInputEndsWithStatusTwoAndOneLine) {
    QTemporaryDir home;
    const RunResult missing = run({"--home", home.path(), "--try", home.path() + "/nope.txt"});
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(missing.err.startsWith("orvane: cannot read ")) << missing.err.constData();
    // Exactly one newline means one complete line: a second message or an unfinished line would
    // fail here.
    EXPECT_EQ(missing.err.count('\n'), 1);

    // A data home below a plain file cannot be created, whoever runs the test.
    QFile blocker(home.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString bad = home.path() + "/file/home";
    for (const QStringList& args :
         {QStringList{"--home", bad, "--headless"}, QStringList{"--home", bad, "--try", "-"}}) {
        const RunResult r = run(args, "x\n");
        EXPECT_EQ(r.code, 2) << qPrintable(args.join(' '));
        EXPECT_TRUE(r.err.contains(bad.toUtf8())) << r.err.constData();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
    }

    const RunResult unknown = run({"--frobnicate"});
    EXPECT_EQ(unknown.code, 2);
}

// The owner's system commands through --try on the sample home, one after another: each reply's
// To and subject, its text, its problems, and what it leaves in the data home's files.
TEST(CliTest, SystemCommandsThroughTry) {
    QTemporaryDir home;
    // The commands change the home's files, so they work on a copy and the sample stays as it is.
    ASSERT_TRUE(orv::test::copy_tree(QStringLiteral(ORVANE_EXAMPLES "/home"), home.path()));
    auto file = [&](const char* name) {
        // Opened without text mode, which keeps the carriage returns: the rows use "fwdname=\r" to
        // mean an empty value, as "fwdname=" alone would also match "fwdname=boss".
        QFile f(home.path() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString("<missing>");
    };
    const QString mobile = "jane.mobile@example.com";
    // An empty reply, file, holds or lacks skips that check. An empty errors does not: it demands
    // that no problem is listed. To and subject are compared as whole lines even when empty.
    struct Row {
        const char* lines;
        QString to, subject;
        const char* reply; // a line the reply holds; a regular expression
        const char* errors;
        const char* file; // a line the file then holds, and one it no longer holds
        const char* holds;
        const char* lacks;
    } rows[] = {
        {"ov! ping", mobile, "<Sally> System Message",
         "^I`m here\\.\\.\\. \\(\\d\\d:\\d\\d:\\d\\d\\)$", "", "", "", ""},
        {"ov! config", mobile, "<Sally> System Message", "^agentcode=\\*{8}$", "", "", "", ""},
        {"ov! etest", mobile, "Orvane Assistant Sally signing in", "^Hi Jane,$", "", "", "", ""},
        {"holds", mobile, "<---Messages currently being held--->", " I have no messages on hold$",
         "", "", "", ""},
        {"fwd_on boss@example.com", "", "", "", "", "0A5.adf", "fwdname=boss@example.com",
         "fwdname=\r"},
        {"keys", "boss@example.com", " Keys Help |", "^Parlix KEYS$", "", "", "", ""},
        {"fwd_off", "", "", "", "", "0A5.adf", "fwdname=\r", "fwdname=boss"},
        {"syswakeup", "", "", "", "", "0A5.adf", "pr=true", "pl=true"},
        {"syssleep", "", "", "", "", "0A5.adf", "pl=true", "pr=true"},
        {"email Ann <ann@one.example>\nwatch co\nmsg Jane", "ann@one.example", "", "^Jane $", "",
         "wadds.ovc", "*@one.example", ""},
        {"watchlist", mobile, "<Watch List>", "^\\*@one\\.example$", "", "", "", ""},
        {"delwatch *@one.example", "", "", "", "", "wadds.ovc", "", "*@one.example"},
        {"msgsend 12", mobile, "<Sally> System Message", "^email message not found \\[12\\]$",
         "command : email message not found [12]", "", "", ""},
        {"varsin nosuch", mobile, " Vars in nosuch |", "",
         "Create : Unknown HTML template [nosuch]", "", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lines);
        const RunResult res = run({"--home", home.path(), "--try", "-"},
                                  QByteArray("Sally\n1234\n") + r.lines + "\nend\n");
        ASSERT_EQ(res.code, 0) << res.err.constData();
        const QString out = QString::fromUtf8(res.out);
        const QStringList l = out.split('\n');
        EXPECT_TRUE(l.contains("To: " + r.to)) << qPrintable(out);
        EXPECT_TRUE(l.contains("Subject: " + r.subject)) << qPrintable(out);
        EXPECT_TRUE(l.contains("Status: send")) << qPrintable(out);
        if (*r.reply) {
            // The multiline option lets ^ and $ match at each line, so a pattern can pin one line
            // of the whole output.
            EXPECT_TRUE(
                out.contains(QRegularExpression(r.reply, QRegularExpression::MultilineOption)))
                << qPrintable(out);
        }
        // Without an "Errors:" line indexOf gives -1, so mid starts at 0 and takes the whole
        // output, which then fails the comparison below instead of passing as no errors.
        const QStringList errors =
            l.mid(l.indexOf("Errors:") + 1).filter(QRegularExpression("\\S"));
        // A problem is printed in quotes with a comma after it. Joining with "|" makes a second,
        // unexpected problem show up as a mismatch.
        EXPECT_EQ(errors.join('|'), *r.errors ? QString("\"") + r.errors + "\"," : QString())
            << qPrintable(out);
        if (*r.file) {
            const QString text = file(r.file);
            if (*r.holds) {
                EXPECT_TRUE(text.contains(r.holds)) << qPrintable(text);
            }
            if (*r.lacks) {
                EXPECT_FALSE(text.contains(r.lacks)) << qPrintable(text);
            }
        }
    }
}
