// Only an installed program puts itself into the start at logon: never the build tree's, never
// --screenshots, never a test; and the entry names the data home the owner chose.
#include "app/installation.h"

#include "program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

// The neighbouring build-asan directory shares the tree's leading characters, so comparing bare
// string prefixes would wrongly place it inside. Most of the paths in the rows do not exist, so
// the answer must not depend on the file being there.
TEST(Installation, AProgramOutsideTheBuildTreeIsInstalled) {
    QTemporaryDir dir;
    const QString tree = dir.path() + "/build";
    QDir().mkpath(tree + "/sub");
    // An empty file is enough: it gives the link below a real target to resolve to.
    QFile program(tree + "/orvane");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    ASSERT_TRUE(QFile::link(tree + "/orvane", dir.path() + "/linked-orvane"));
    struct Row {
        QString program;
        bool installed;
    } rows[] = {
        {tree + "/orvane", false},
        {tree + "/sub/orvane", false},
        {dir.path() + "/linked-orvane", false}, // a link into the tree is the tree's program
        {dir.path() + "/build-asan/orvane", true},
        {"/usr/local/bin/orvane", true},
        {"", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(is_installed_program(r.program, tree), r.installed) << qPrintable(r.program);
}

// XDG_CONFIG_HOME points into a temporary directory, so the entry under test never lands in the
// desktop of whoever runs the tests.
class WindowStartAtLogon : public ::testing::Test {
protected:
    QString entry() const { return config.path() + "/autostart/Orvanerev1_1.desktop"; }

    // Starts the window offscreen on a new home and gives it `seconds` to set itself up.
    bool window_writes_entry(const QString& program, const QStringList& extra, int seconds) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("XDG_CONFIG_HOME", config.path());
        e.insert("ORVANE_SECRET_SERVICE", "off");
        p.setProcessEnvironment(e);
        p.start(program, QStringList{"--home", home.path()} + extra);
        p.waitForStarted();
        QElapsedTimer t;
        t.start();
        // Ends at the first of three events: the entry appears, the time is up, or the program
        // exits. A window that writes no entry therefore costs the full time, while one that does
        // returns within about 200 ms.
        while (!QFile::exists(entry()) && t.elapsed() < seconds * 1000 &&
               p.state() == QProcess::Running)
            p.waitForFinished(200);
        // The window stays open by itself, so it is killed. Waiting for its end lets the next call
        // use the same home without two programs on it.
        p.kill();
        p.waitForFinished();
        return QFile::exists(entry());
    }

    QTemporaryDir home, config, install;
};

TEST_F(WindowStartAtLogon, TheBuildTreesWindowLeavesTheDesktopAlone) {
    EXPECT_FALSE(window_writes_entry(ORVANE_BIN, {}, 8));
    EXPECT_TRUE(QFile::exists(home.path() + "/0A5.adf")); // it did start
}

// The screenshots run must come first: the entry stays in the config directory, so one written
// earlier would fail that check.
TEST_F(WindowStartAtLogon, AnInstalledWindowStartsAtLogonOnItsHomeButNotForScreenshots) {
    const QString installed = install.path() + "/bin/orvane";
    QDir().mkpath(install.path() + "/bin");
    // A copy, because a link would still count as the build tree's program.
    ASSERT_TRUE(QFile::copy(ORVANE_BIN, installed));
    QFile::setPermissions(installed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_FALSE(window_writes_entry(installed, {"--screenshots", home.path() + "/shots"}, 6));
    ASSERT_TRUE(window_writes_entry(installed, {}, 30));
    QFile f(entry());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Both paths are quoted, and the home is in canonical form with a closing slash, as in --home
    // "/tmp/x/".
    EXPECT_TRUE(text.contains("Exec=\"" + installed.toUtf8() + "\" --home \"" +
                              QDir(home.path()).canonicalPath().toUtf8() + "/\"\n"))
        << text.constData();
}

} // namespace
