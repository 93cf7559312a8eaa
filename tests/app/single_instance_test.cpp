#include "../test_engine.h"
#include "app/single_instance.h"
#include "servers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using namespace orv;

namespace {

// Runs the real program; the guard is only meaningful between processes.
QProcess* start(const QString& home, QObject* parent) {
    auto* p = new QProcess(parent);
    p->setProgram(QStringLiteral(ORVANE_BIN));
    p->setArguments({"--home", home, "--headless"});
    p->start();
    p->waitForStarted();
    return p;
}

bool wait_for_file(const QString& path, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (QFile::exists(path)) return true;
        QThread::msleep(50);
    }
    return false;
}

QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(SingleInstanceTest, SecondGuardOnTheSameHomeAsksTheFirstToRaise) {
    QTemporaryDir home, other;
    SingleInstance first(home.path());
    ASSERT_FALSE(first.CheckPrevious());
    QSignalSpy raised(&first, &SingleInstance::raise_requested);

    SingleInstance second(home.path());
    // The second copy connects from this same thread, so let the first one's server run too.
    bool ended = false;
    QThread* t = QThread::create([&] { ended = second.CheckPrevious(); });
    t->start();
    while (!t->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    delete t;
    EXPECT_TRUE(ended);
    EXPECT_TRUE(second.error().isEmpty());
    EXPECT_TRUE(raised.count() > 0 || raised.wait(2000));

    SingleInstance beside(other.path());
    EXPECT_FALSE(beside.CheckPrevious());
}

TEST(SingleInstanceTest, HeadlessCopiesAndSignals) {
    QTemporaryDir home, other;
    QObject owner;
    QProcess* first = start(home.path(), &owner);
    ASSERT_TRUE(wait_for_file(home.path() + "/.orvane.lock"));
    QThread::msleep(300); // let it reach its message loop

    // A second copy on the same home says who holds it and ends with a status of its own.
    QProcess second;
    second.start(QStringLiteral(ORVANE_BIN), {"--home", home.path(), "--headless"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 3);
    const QByteArray said = second.readAllStandardError();
    EXPECT_TRUE(said.contains("orvane: another copy is running on " + home.path().toUtf8()))
        << said.constData();
    EXPECT_TRUE(said.contains("(process " + QByteArray::number(first->processId()) + ")"))
        << said.constData();
    EXPECT_EQ(first->state(), QProcess::Running);

    // Another data home runs beside it.
    QProcess* beside = start(other.path(), &owner);
    EXPECT_FALSE(beside->waitForFinished(1000));
    ::kill(beside->processId(), SIGINT);
    ASSERT_TRUE(beside->waitForFinished(10000));
    EXPECT_EQ(beside->exitCode(), 0);

    // SIGTERM ends the first cleanly, its logs written.
    ::kill(first->processId(), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    const QByteArray trace = read_all(home.path() + "/debug.txt");
    EXPECT_TRUE(trace.contains("orvane [end]")) << trace.constData();
}

TEST(SingleInstanceTest, AKilledCopyDoesNotBlockTheNextStart) {
    QTemporaryDir home;
    QObject owner;
    QProcess* first = start(home.path(), &owner);
    ASSERT_TRUE(wait_for_file(home.path() + "/.orvane.lock"));
    QThread::msleep(300);
    first->kill(); // SIGKILL: no clean-up runs
    first->waitForFinished(5000);
    ASSERT_TRUE(QFile::exists(home.path() + "/.orvane.lock"));

    QProcess* next = start(home.path(), &owner);
    EXPECT_FALSE(next->waitForFinished(1500)) << "the next copy ended instead of running";
    ::kill(next->processId(), SIGTERM);
    ASSERT_TRUE(next->waitForFinished(10000));
    EXPECT_EQ(next->exitCode(), 0);
}

// --try runs a CmdMsg as the test panel does, and its system commands change the home (msgsend
// marks a held message released): beside a running copy it is refused as a second headless copy
// is, and changes nothing; on a free home it acts.
TEST(SingleInstanceTest, TryBesideARunningCopyIsRefusedAndChangesNothing) {
    QTemporaryDir dir;
    const QString home = dir.path();
    ASSERT_TRUE(orv::test::copy_tree(QStringLiteral(ORVANE_EXAMPLES "/home"), home));
    {
        RecordingUi ui;
        orv::test::TestEngine e(DataHome(home + u'/'), ui);
        e.apply_system_changes = false;
        e.FormCreate();
        e.task_timer.stop();
        OutMsg m;
        m.status = OutStatus::Hold;
        m.sendwhen = QStringLiteral("now");
        m.msgto = QStringLiteral("ann@one.example");
        m.subj = QStringLiteral("held");
        m.attach = QString(8, u',');
        m.msgID = 4;
        e.outbox.append(m);
    }
    const QString journal = home + QStringLiteral("/outbox/journal.txt");
    const QByteArray before = read_all(journal);
    ASSERT_TRUE(before.contains("status=hold"));
    const auto try_release = [&home] {
        QProcess t;
        t.start(QStringLiteral(ORVANE_BIN), {"--home", home, "--try", "-"});
        t.write("Sally\n1234\nmsgsend 4\nend\n");
        t.closeWriteChannel();
        EXPECT_TRUE(t.waitForFinished(20000));
        return std::pair{t.exitCode(), t.readAllStandardOutput() + t.readAllStandardError()};
    };

    QObject owner;
    QProcess* running = start(home, &owner);
    ASSERT_TRUE(wait_for_file(home + "/.orvane.lock"));
    QThread::msleep(300);
    const auto [refused, said] = try_release();
    EXPECT_EQ(refused, 3) << said.constData();
    EXPECT_EQ(said.toStdString(), "orvane: another copy is running on " + home.toStdString() +
                                      "/ (process " + std::to_string(running->processId()) + ")\n");
    EXPECT_EQ(read_all(journal), before);

    ::kill(running->processId(), SIGTERM);
    ASSERT_TRUE(running->waitForFinished(10000));
    const auto [code, out] = try_release();
    EXPECT_EQ(code, 0) << out.constData();
    EXPECT_TRUE(out.contains("Sent held message #4")) << out.constData();
    EXPECT_TRUE(read_all(journal).contains("status=release"));
}
