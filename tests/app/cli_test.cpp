// The program as a user runs it from a shell.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct RunResult {
    int code;
    QByteArray out;
    QByteArray err;
};

RunResult run(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(ORVANE_BIN), args);
    p.waitForStarted();
    if (!input.isEmpty()) p.write(input);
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
    EXPECT_EQ(missing.err.count('\n'), 1);

    // A data home below a plain file cannot be created, whoever runs the test.
    QFile blocker(home.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString bad = home.path() + "/file/home";
    for (const QStringList& args : {QStringList{"--home", bad, "--headless"},
                                    QStringList{"--home", bad, "--try", "-"}}) {
        const RunResult r = run(args, "x\n");
        EXPECT_EQ(r.code, 2) << qPrintable(args.join(' '));
        EXPECT_TRUE(r.err.contains(bad.toUtf8())) << r.err.constData();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.constData();
    }

    const RunResult unknown = run({"--frobnicate"});
    EXPECT_EQ(unknown.code, 2);
}
