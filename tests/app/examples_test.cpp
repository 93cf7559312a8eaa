// The example CmdMsgs give the replies committed beside them.
#include "servers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ExamplesTest, EachCmdMsgGivesItsExpectedOutput) {
    const QDir examples(QStringLiteral(ORVANE_EXAMPLES));
    const QStringList msgs = examples.entryList({"*.txt"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(msgs.isEmpty());
    for (const QString& m : msgs) {
        const QString expected_path =
            examples.filePath(QFileInfo(m).completeBaseName() + ".expected");
        if (!QFile::exists(expected_path)) continue;
        QTemporaryDir home;
        // A fresh copy of the sample data home, so runs never change the committed one.
        ASSERT_TRUE(orv::test::copy_tree(examples.filePath("home"), home.path()));
        QProcess p;
        p.start(QStringLiteral(ORVANE_BIN), {"--home", home.path(), "--try", examples.filePath(m)});
        ASSERT_TRUE(p.waitForFinished(20000)) << qPrintable(m);
        EXPECT_EQ(p.exitCode(), 0) << qPrintable(m);
        // Paths of attached files name the data home, which differs from run to run.
        const QString out =
            QString::fromUtf8(p.readAllStandardOutput()).replace(home.path() + "/", "<home>/");
        EXPECT_EQ(out, QString::fromUtf8(read(expected_path))) << qPrintable(m);

        // A CmdMsg that creates an offer leaves it in create/, filled in.
        const QString base = QFileInfo(m).completeBaseName();
        const QString created_expected = examples.filePath(base + ".html.expected");
        if (!QFile::exists(created_expected)) continue;
        const QStringList made =
            QDir(home.path() + "/create").entryList({"*_" + base + ".html"}, QDir::Files);
        ASSERT_EQ(made.size(), 1) << qPrintable(m);
        EXPECT_EQ(read(home.path() + "/create/" + made[0]), read(created_expected))
            << qPrintable(m);
    }
}
