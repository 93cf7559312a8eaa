#include "assist/engine.h"

#include "../test_engine.h"

#include "core/clock.h"
#include "core/ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() : engine(DataHome(tmp.path()), ui) { DataHome(tmp.path()).ensure(nullptr); }
    QString file(const QString& rel) const { return tmp.path() + "/" + rel; }
    int trace_count(const QString& line) const {
        return engine.core.logs.testmemo.lines().count(line);
    }

    QTemporaryDir tmp;
    RecordingUi ui;
    orv::test::TestEngine engine;
};

const QString kSaveQuestion = "Save Current Orvane Settings before exiting?";

} // namespace

TEST_F(EngineTest, StartUpRunsEveryStepAndEndsRunning) {
    engine.core.flags.closing = true;
    engine.FormCreate();
    EXPECT_EQ(ui.progress, 86); // 43 progress steps
    EXPECT_FALSE(engine.core.flags.starting);
    EXPECT_TRUE(engine.core.flags.first_tick);
    EXPECT_FALSE(engine.core.flags.closing);
    const QStringList& t = engine.core.logs.testmemo.lines();
    ASSERT_GE(t.size(), 3);
    EXPECT_EQ(t.mid(0, 2),
              QStringList({"[SU --> SDA]", "cmd list set to [" +
                                               engine.labels.default_actionlist.join(',') + "]"}));
    EXPECT_EQ(t[2], "[SU <-- SDA]");
    EXPECT_TRUE(engine.first_run());
    EXPECT_TRUE(QFile::exists(file("0A5.adf")));
    EXPECT_EQ(trace_count("AS cond 1 --> SCFG"), 1);
    // The chosen label set is the action list at the end of start-up.
    EXPECT_EQ(engine.labels.actionlist(), Labels::initial_preview());
    EXPECT_TRUE(engine.task_timer.isActive());

    // The first tick hides the splash and places the window; later ticks do not.
    engine.settings.window_top = "40";
    engine.settings.window_left = "60";
    engine.task_tick();
    engine.task_tick();
    EXPECT_EQ(ui.record.count("splash hidden"), 1);
    EXPECT_FALSE(engine.core.flags.first_tick);
}

TEST_F(EngineTest, CloseIsRefusedWhileBusy) {
    engine.core.flags.busy = true;
    EXPECT_FALSE(engine.FormClose());
    EXPECT_EQ(ui.boxes,
              QStringList({"Orvane is currently processing mail - please try again later."}));
    EXPECT_FALSE(engine.core.flags.closing);
    EXPECT_EQ(ui.record.filter("ask:").size(), 0);

    // Idle again: the settings question, and nothing to lose in the outbox.
    engine.core.flags.busy = false;
    ui.answers = {false};
    EXPECT_TRUE(engine.FormClose());
    EXPECT_EQ(ui.record.filter("ask:"), QStringList({"ask: " + kSaveQuestion + " -> no"}));
}

TEST_F(EngineTest, NoToSavingEndsWithoutSaving) {
    ui.answers = {false};
    EXPECT_TRUE(engine.FormClose());
    EXPECT_FALSE(QFile::exists(file("0A5.adf")));
    EXPECT_TRUE(QDir(file("create")).isEmpty());
    EXPECT_TRUE(engine.core.flags.closing);
}

// The outbox is on disk: exiting says what waits, and asks only where something would be lost.
TEST_F(EngineTest, ExitTellsWhatWaitsAndAsksOnlyForWhatWouldBeLost) {
    DataHome(tmp.path()).ensure(nullptr);
    WorkState ws;
    ws.msgto = "ann@example.com";
    ws.hold_flag = true;
    engine.outbox.QMAIL(ws, {});
    ASSERT_TRUE(engine.outbox.saved(0));
    ui.answers = {false};
    EXPECT_TRUE(engine.FormClose());
    EXPECT_EQ(ui.boxes,
              QStringList({"1 message(s) stay in the outbox and go out at the next start."}));

    // An entry that could not be written (the outbox folder is a file): the question stays.
    ui.boxes.clear();
    ui.record.clear();
    ASSERT_TRUE(QDir(file("outbox")).removeRecursively());
    QFile blocker(file("outbox"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    engine.outbox.QMAIL(ws, {});
    EXPECT_FALSE(engine.outbox.saved(1));
    EXPECT_TRUE(engine.core.logs.error_memo.lines().last().endsWith("[QM2]"));
    ui.answers = {false, false};
    EXPECT_FALSE(engine.FormClose());
    EXPECT_EQ(ui.record.filter("ask:").value(1), "ask: Caution! 1 message(s) in the outbox could "
                                                 "not be saved to disk and will be lost. Do you "
                                                 "want to continue? -> no");
    EXPECT_FALSE(engine.core.flags.closing);
}

// The home is looked at once a pass: the Assistant's code changed in its file between passes
// holds at the next pass, and a save the program makes in a pass holds at once.
TEST_F(EngineTest, ChangesBetweenPassesAndTheProgramsOwnSavesAreSeen) {
    Settings& s = engine.settings;
    s.agent_name = "Sally";
    s.agent_code = "1234";
    s.me_name = "Jane Doe";
    engine.data_file.SCFG();
    const auto status = [&](const QString& code) {
        return engine.try_message("Sally\n" + code + "\nmsg hello, Jane\nend\n").status;
    };
    {
        const PassLook pass;
        EXPECT_EQ(status("1234"), "send");
        engine.data_file.change([](Settings& changed) { changed.agent_code = "9999"; });
        engine.data_file.SCFG();
        EXPECT_EQ(status("9999"), "send");
        EXPECT_NE(status("1234"), "send");
    }
    IniFile ini;
    ini.load(file("0A5.adf"));
    ini.set("SYS", "agentcode", "5555");
    ini.save(file("0A5.adf"));
    const PassLook next;
    EXPECT_EQ(status("5555"), "send");
    EXPECT_NE(status("9999"), "send");
}

TEST_F(EngineTest, SavingOnCloseStoresPositionSettingsAndMasterLog) {
    Settings& s = engine.settings;
    s.agent_name = "Sally";
    s.agent_code = "1234";
    s.me_name = "Jane Doe";
    s.counter_1 = "A";
    s.counter_2 = "2";
    engine.data_file.SCFG();
    // The master log is named after the counter value the last CmdMsg took.
    const TryResult tried = engine.try_message("Sally\n1234\nmsg ref [counter], Jane\nend\n");
    ASSERT_TRUE(tried.reply.join('|').contains("ref A-3")) << qPrintable(tried.reply.join('|'));
    engine.core.logs.Agent_log.add("Sally : sent");
    ui.answers = {true};
    EXPECT_TRUE(engine.FormClose());
    EXPECT_EQ(trace_count("AX --> SCFG"), 1);
    EXPECT_EQ(engine.core.logs.testmemo.lines().last(), "AX <-- SCFG");
    EXPECT_TRUE(QFile::exists(file("sally.adf")) || QFile::exists(file("0A5.adf")));
    EXPECT_TRUE(ui.record.contains("wait: saving"));
    QFile log(file("create/Sally_A-3.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "Sally : sent\r\n");
}

TEST_F(EngineTest, AMasterLogThatCannotBeSavedIsSaidAndTheCloseGoesOn) {
    engine.settings.agent_name = "Sally";
    ASSERT_TRUE(QDir().mkpath(file("create/Sally_.log")));
    ui.answers = {true};
    EXPECT_TRUE(engine.FormClose());
    ASSERT_FALSE(engine.core.logs.error_memo.empty());
    EXPECT_TRUE(engine.core.logs.error_memo.lines().last().endsWith("[AX1]"));
}

TEST_F(EngineTest, LargeFontsWarning) {
    struct DpiUi : RecordingUi {
        int screen_dpi() const override { return 120; }
    } big;
    orv::test::TestEngine e(DataHome(tmp.path()), big);
    e.FormCreate();
    EXPECT_EQ(big.boxes, QStringList({"Warning - You have Window`s large fonts enabled or Screen "
                                      "resolution set to higher than 96 PPI, Orvane Assist may not "
                                      "display correctly!"}));
    EXPECT_EQ(big.record.count("beep"), 1);
}

TEST(AutostartTest, EntryFollowsTheSwitch) {
    QTemporaryDir cfg, home;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", cfg.path().toUtf8());
    const QString entry = cfg.path() + "/autostart/Orvanerev1_1.desktop";
    {
        // A test, like every run but the installed window, leaves the desktop alone.
        QTemporaryDir other;
        RecordingUi quiet;
        orv::test::FakeScreens screens;
        Engine untouched(DataHome(other.path()), quiet, screens.ports());
        untouched.FormCreate();
        EXPECT_FALSE(QFile::exists(entry));
    }
    {
        RecordingUi ui;
        orv::test::TestEngine e(DataHome(home.path()), ui);
        e.apply_system_changes = true; // as the window of an installed program
        DataHome(home.path()).ensure(nullptr);
        e.FormCreate(); // a new installation starts at logon
        QFile f(entry);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() +
                                  "\" --home \"" + e.core.home.path().toUtf8() + "\""))
            << text.constData();
        e.settings.support_startup = false;
        e.data_file.SCFG(); // the read after the save applies the switch
        EXPECT_FALSE(QFile::exists(entry));
    }
    qputenv("XDG_CONFIG_HOME", old);
}
