// The mail cycle on a whole engine with a fake phone book and connection watcher: the
// connection timer's states, dial-up success, a busy line, a dial that never answers, the
// hang-up after the cycle, the timeout, the reset, and the pass over the roster.
#include "../test_engine.h"

#include "core/clock.h"
#include "core/ini.h"
#include "fake_connections.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

// Drives the mail cycle by hand, second by second, and checks what it leaves in the logs, settings
// and displays. Time comes from a fixed clock that the fixture moves, and the timers' handlers are
// called directly, so an expected number of ticks is exact. The fake dialer and watcher decide
// whether the computer is on-line and how a dial ends; the recording port keeps the boxes and
// questions shown. A dial-up test sets the fakes first, lets one tick read the entry's state, and
// only then starts a check. The later tests run the pass over the roster without the connection
// timer. Strings are printed as quoted text when a comparison fails.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Holds one started engine per test, with its data home in a temporary directory. The wait for a
// connection is set to "1", one minute, which is where the sixty-odd seconds in the timeout tests
// come from.
class CycleTest : public ::testing::Test {
protected:
    CycleTest() {
        // The clock is fixed before the engine starts, so that times taken during the start
        // already come from `now`.
        clock::set_fixed(now);
        // No mailbox: the pass runs through without a server.
        engine = started_engine(tmp.path(), ui, dialer, watcher);
        Settings& s = settings();
        engine->reactions.set_processonline(s, true);
        s.support_waitforconnection = QStringLiteral("1");
        // Saved as well as set, so that a later reload of the data file brings these settings
        // back.
        engine->data_file.SCFG();
    }
    // The fixed time belongs to the whole process, not to the fixture: left in place, it would
    // carry over into the next test.
    ~CycleTest() override { clock::set_fixed(std::nullopt); }

    Settings& settings() { return engine->settings; }
    MailCycle& cycle() { return engine->cycle; }
    Connectivity& conn() { return engine->connectivity; }
    // These three return the engine's live lists by reference, so each call sees the log as it is
    // now. A finished cycle has started the logs afresh, so lines from before it must be looked up
    // in the log files.
    const QStringList& trace() const { return engine->core.logs.testmemo.lines(); }
    const QStringList& warnings() const { return engine->core.logs.error_memo.lines(); }
    const QStringList& server_log() const { return engine->core.logs.dial_text.lines(); }
    // Counts whole lines that are equal to the text, unlike filter(), which matches a part of a
    // line.
    int traced(const QString& line) const { return trace().count(line); }

    // Switches from the standing connection to the first phone book entry, "Office" (index 0).
    // `dialup_mode` is not set here: it must follow from the save, which the assertion checks. A
    // failed ASSERT only leaves this helper, and the calling test goes on.
    void use_dialup() {
        Settings& s = settings();
        s.Server_DSL = false;
        s.Server_connect = 0;
        engine->data_file.SCFG();
        ASSERT_TRUE(s.dialup_mode);
        watcher->up = false;
    }
    // One second: the checking tick, then the connection timer's while it is on.
    void second() {
        // The clock moves before either handler runs, so both see the new second.
        now = now.addSecs(1);
        clock::set_fixed(now);
        engine->task_tick();
        // Asked after the checking tick, so a change that tick makes to the timer counts within
        // the same second.
        if (cycle().conntimer.isActive()) cycle().conntimer_tick();
    }
    // Seconds until the connection timer is off, at most `limit`; how many it took.
    int until_idle(int limit) {
        // A second is run before the timer is looked at, so the result is at least 1 even if the
        // timer was off from the start.
        for (int n = 1; n <= limit; ++n) {
            second();
            if (!cycle().conntimer.isActive()) return n;
        }
        // Still on after `limit` seconds. Callers that check for a positive or minimum count fail
        // on this value.
        return -1;
    }

    // Members are destroyed in reverse order, so the engine goes first, while its port and its
    // directory still exist.
    QTemporaryDir tmp;
    RecordingUi ui;
    QDateTime now{QDate(2026, 12, 21), QTime(9, 0), QTimeZone::utc()};
    // Null until started_engine() fills them in; the tests use them to steer the fakes the engine
    // works with.
    FakeDialer* dialer = nullptr;
    FakeWatcher* watcher = nullptr;
    std::unique_ptr<orv::test::TestEngine> engine;
};

TEST_F(CycleTest, StandingConnectionRunsTheCycleOnTheFirstTimerTick) {
    // Cleared so that the whole trace can be compared with the lines of this one check, without
    // those of the start.
    engine->core.logs.testmemo.clear();
    engine->schedule.read_now(false);
    EXPECT_EQ(
        trace(),
        QStringList({"# --> SInet [begin]", "Note: SInet Cond1 [DSL - active connection]",
                     "Note: using IP# [192.0.2.7]", "SInet Cond5 [begin]", "SInet Cond5 --> Bnr",
                     "SInet Cond5 <-- Bnr", "Action: conntimer.enabled [true]", "SInet Cond5 [end]",
                     "# <-- SInet [end]"}));
    // Only the last five lines belong to this check. The date and time can be compared exactly
    // because the clock stands still.
    EXPECT_EQ(server_log().mid(server_log().size() - 5),
              QStringList({"-----------------",
                           "Run Check: " + clock::date_now() + "@" + clock::time_now(),
                           "Connection: DSL [active]", "IP [192.0.2.7]", "Connecting"}));
    EXPECT_EQ(engine->cycle_state.conn_state, 0);
    EXPECT_TRUE(cycle().conntimer.isActive());
    EXPECT_EQ(engine->displays.status_line, "...Connecting...");

    cycle().conntimer_tick();
    EXPECT_FALSE(cycle().conntimer.isActive());
    EXPECT_FALSE(engine->cycle_state.working());
    // The cycle starts the logs afresh; what came before is in the files.
    QStringList before;
    ASSERT_TRUE(read_lines(tmp.path() + "/log_trace.txt", before));
    EXPECT_EQ(before.filter(QRegularExpression("^Conn[Tt]imer")),
              QStringList({"ConnTimer eventA [begin]", "ConnTimer eventB [end]"}));
    // What is left in memory starts with event2: eventA and eventB were moved out to the file with
    // the earlier lines.
    const QStringList driver = trace().filter(QRegularExpression("^Conn[Tt]imer"));
    EXPECT_EQ(driver,
              QStringList({"ConnTimer event2 [begin]",
                           "Conntimer trigger --> DMT [note: no return expected]",
                           "Conntimer trigger <-- DMT",
                           "Conntimer trigger --> SC [note: no return expected]",
                           "Conntimer trigger <-- SC", "ConnTimer event2 [end]",
                           "Conntimer event2 --> Rdconn", "Conntimer event2 <-- Rdconn []"}));
    EXPECT_EQ(traced("# <-- Rdconn [exit] is DSL"), 1);
    EXPECT_EQ(traced("DMT [Done]"), 1);
    EXPECT_TRUE(server_log().contains("Running"));
    EXPECT_EQ(server_log().last(), "Idle");
    EXPECT_FALSE(engine->displays.working);
    EXPECT_TRUE(dialer->calls.isEmpty());
}

TEST_F(CycleTest, StandingConnectionOffLineTimesOutOnTheNextTick) {
    watcher->up = false;
    // The interval in use and the one shown in the list start out equal, so the end of the test
    // can tell that only the first was changed.
    settings().Ctrl_combo = 3;
    engine->schedule.shown_interval = 3;
    engine->schedule.read_now(false);
    EXPECT_EQ(traced("Note: SInet Cond2 [DSL - no active conenction]"), 1);
    EXPECT_EQ(traced("SInet Cond6 [begin]"), 1);
    // Without a connection there is nothing to count down: the state goes straight to 9999, and
    // the next tick ends the wait.
    EXPECT_EQ(engine->cycle_state.conn_state, 9999);
    second();
    EXPECT_FALSE(cycle().conntimer.isActive());
    EXPECT_EQ(traced("Note: Connection Timed out [D2]"), 1);
    EXPECT_EQ(warnings().filter("[D2]"), QStringList({"Note: Connection Timed out [D2]"}));
    EXPECT_TRUE(server_log().contains("Note: Comm Timeout [D2]"));
    EXPECT_EQ(engine->displays.status_line, "...D2 [No Connection]...");
    // Every minute from now on; the list still shows the owner's choice.
    EXPECT_EQ(settings().Ctrl_combo, 0);
    EXPECT_EQ(engine->schedule.shown_interval, 3);
    EXPECT_FALSE(engine->cycle_state.working());
}

TEST_F(CycleTest, DialupConnectsRunsTheCycleAndHangsUp) {
    use_dialup();
    second(); // the tick reads the entry's state
    EXPECT_EQ(conn().ras_state_text, "Disconnected");
    engine->schedule.read_now(false);
    EXPECT_EQ(traced("DDU <-- Rconn [okay DDU Norm]"), 1);
    EXPECT_EQ(dialer->calls, QStringList({"dial Office"}));
    // A timer still running after ten seconds gives -1 and fails here.
    EXPECT_GT(until_idle(10), 0);
    EXPECT_EQ(traced("DMT [Done]"), 1);
    EXPECT_EQ(dialer->calls, QStringList({"dial Office", "hang up Office"}));
    EXPECT_EQ(traced("Note: disconnect [okay]"), 1);
    EXPECT_EQ(traced("Conntimer event2 <-- Rdconn [okay]"), 1);
    EXPECT_EQ(traced("HMT - NOTE: comm mode is dialup"), 1);
    // The process log followed the entry's states until the cycle saved it.
    QStringList process;
    ASSERT_TRUE(read_lines(tmp.path() + "/log_comm.txt", process));
    // The filter is case-sensitive, so "Disconnected" does not match "Connect" and only the two
    // states of the dial remain.
    EXPECT_EQ(process.filter("Connect"), QStringList({"ConnectDevice", "Connected"}));
}

TEST_F(CycleTest, BusyLineIsReportedOnceAndTheWaitEnds) {
    use_dialup();
    dialer->answer = FakeDialer::Answer::Fails;
    dialer->fail_with = 676;
    second();
    engine->schedule.read_now(false);
    const int seconds = until_idle(200);
    EXPECT_EQ(warnings().filter("TT1"),
              QStringList({"Warning: Dialup Error [The line is busy] [TT1]"}));
    EXPECT_EQ(engine->displays.dial_error, "676");
    // The entry is back to "Disconnected" while the computer stays off-line: the wait still
    // ends after the minute of "Wait For Connection".
    EXPECT_GE(seconds, 60);
    EXPECT_LE(seconds, 64);
    EXPECT_EQ(traced("Event: Dialup timout detected"), 1);
    EXPECT_EQ(traced("Note: Connection Timed out [D2]"), 1);
    // The wait ran out without a connection, so no mail pass may have begun.
    EXPECT_EQ(traced("DMT [Begin]"), 0);
    EXPECT_EQ(settings().Ctrl_combo, 0);
}

TEST_F(CycleTest, DialThatNeverAnswersTimesOutOnTheSixtiethTickAfterTheLastChange) {
    use_dialup();
    dialer->answer = FakeDialer::Answer::NeverAnswers;
    second();
    engine->schedule.read_now(false);
    second(); // the entry reports "ConnectDevice": the count starts
    EXPECT_EQ(engine->cycle_state.conn_state, 100);
    // The state counts up by one each second: 100 on the tick that starts the count, 158 after
    // these 58 more. The next tick reaches 159, the sixtieth value, and turns it into 9999; the
    // timer goes off one tick later.
    for (int k = 1; k <= 58; ++k)
        second();
    EXPECT_EQ(engine->cycle_state.conn_state, 158);
    second();
    EXPECT_EQ(engine->cycle_state.conn_state, 9999);
    // The display keeps the last count reached, although the state itself is already 9999.
    EXPECT_EQ(engine->displays.wait_count, "159");
    EXPECT_TRUE(cycle().conntimer.isActive());
    second();
    EXPECT_FALSE(cycle().conntimer.isActive());
    EXPECT_EQ(traced("Note: Connection Timed out [D2]"), 1);
    EXPECT_EQ(dialer->calls, QStringList({"dial Office"}));
}

TEST_F(CycleTest, EntryAlreadyConnectedIsNotDialledAgain) {
    use_dialup();
    dialer->current = ras::kConnected;
    second();
    engine->schedule.read_now(false);
    EXPECT_EQ(traced("Warning: ras.connection [0] is aleady active [RC_e1]"), 1);
    EXPECT_TRUE(warnings().contains("Warning:  Entry already connected [RC_e1]"));
    EXPECT_TRUE(dialer->calls.isEmpty());
    // State 0 is also what a standing connection gives, so the next timer tick can run the cycle
    // without a dial.
    EXPECT_EQ(engine->cycle_state.conn_state, 0);
}

TEST_F(CycleTest, DialThatCannotStartEndsThroughTheTimeout) {
    use_dialup();
    dialer->refuse_dial = true;
    second();
    engine->schedule.read_now(false);
    EXPECT_TRUE(warnings().contains("Error: Cannot dial entry [RC_e2]"));
    EXPECT_TRUE(warnings().contains("Warning: RAS Dial error [exception] [DDU_e2]"));
    // Decided within read_now() itself, with no minute of waiting as for a busy line.
    EXPECT_EQ(engine->cycle_state.conn_state, 9999);
    // The entry says "Disconnected", but the timeout that was decided runs.
    second();
    EXPECT_FALSE(cycle().conntimer.isActive());
    EXPECT_EQ(traced("Note: Connection Timed out [D2]"), 1);
}

TEST_F(CycleTest, FailedHangUpIsReported) {
    use_dialup();
    dialer->refuse_hang_up = true;
    second();
    engine->schedule.read_now(false);
    until_idle(10);
    EXPECT_EQ(traced("Error: ras.hangup [0]  exception [RDC_e1]"), 1);
    EXPECT_TRUE(warnings().contains("Error: Cannot hangup entry [RDC_e1]"));
    EXPECT_EQ(traced("Conntimer event2 <-- Rdconn [exception]"), 1);

    // The panel's hang-up button says so too.
    settings().support_popupmsgs = false;
    conn().hangup_clicked();
    EXPECT_TRUE(ui.boxes.contains(
        "Warning connection hangup failed. Please check you internet connections [DHC1]"));
    EXPECT_EQ(server_log().last(), "Warning: exception [DHC1]");
}

TEST_F(CycleTest, DialupWithoutAnEntry) {
    Settings& s = settings();
    // No entry while dial-up is in use: the dial says so and checking goes off.
    s.dialup_mode = true;
    s.Server_DSL = false;
    s.Server_connect = -1;
    s.Ctrl_monitor = true;
    watcher->up = false;
    engine->schedule.read_now(false);
    EXPECT_TRUE(ui.boxes.contains(
        "Warning! No dial-up account information set, Checking has been disabled!"));
    EXPECT_FALSE(s.Ctrl_monitor);
    EXPECT_TRUE(ui.record.contains("open panel 2"));
    EXPECT_TRUE(warnings().contains("Error: Bad/ missing RAS data [DDU_e1]"));
    EXPECT_EQ(engine->cycle_state.conn_state, 9999);

    // The tick's watch switches to the standing connection.
    second();
    EXPECT_TRUE(ui.boxes.contains(
        "Warning - Dialup enabled, but no dialup accounts avaiable on your system. Please "
        "contact tech support, switching to DSL mode. [TT-A]"));
    EXPECT_FALSE(s.dialup_mode);
    EXPECT_TRUE(s.Server_DSL);

    // An entry whose state cannot be read does the same, with its own code.
    s.dialup_mode = true;
    s.Server_connect = 1;
    dialer->state_unreadable = true;
    second();
    // The box from the first switch is still in the list, so the last one is checked.
    EXPECT_TRUE(ui.boxes.last().endsWith("[TT-3]"));
    EXPECT_FALSE(s.dialup_mode);
}

TEST_F(CycleTest, EntryListKeepsTheChosenEntryAndFallsBackToTheStandingConnection) {
    Settings& s = settings();
    // Index 1 is "Home" in the list of two. Once the list shrinks to "Office" alone, index 1 is
    // out of range and the choice becomes -1.
    s.Server_connect = 1;
    s.Server_DSL = false;
    conn().DRAS();
    EXPECT_EQ(conn().entries, QStringList({"Office", "Home"}));
    EXPECT_EQ(conn().entry_name(), "Home");
    EXPECT_FALSE(s.Server_DSL);
    Connectivity::DialInfo info;
    ASSERT_TRUE(conn().dial_info(info));
    EXPECT_EQ(info.entry.phone, "555-0100");
    EXPECT_EQ(info.state_name, "Disconnected");

    dialer->names = QStringList{"Office"};
    conn().DRAS();
    EXPECT_EQ(s.Server_connect, -1);
    EXPECT_TRUE(s.Server_DSL);

    dialer->readable = false;
    // Put back to false, since the shorter list has just turned it on; otherwise the last check
    // would prove nothing.
    s.Server_DSL = false;
    conn().DRAS();
    EXPECT_TRUE(warnings().contains("Warning: DSL is enabled [DRAS1]"));
    EXPECT_TRUE(s.Server_DSL);
}

TEST_F(CycleTest, ResetLeavesCheckingOnAndTheNextTickRunsACycle) {
    settings().Ctrl_monitor = false;
    // Marks a cycle as under way, so that the test can see the reset clear it.
    engine->cycle_state.working_mark = "working";
    cycle().RECK(true);
    // No answer was prepared, so the port says no to the shutdown question and the program goes on
    // with the reset.
    EXPECT_EQ(ui.record.filter("ask:"),
              QStringList({"ask: Do you want to shut down this copy of Orvane Assist? -> no"}));
    EXPECT_TRUE(settings().Ctrl_monitor);
    EXPECT_TRUE(cycle().conntimer.isActive());
    EXPECT_EQ(engine->cycle_state.conn_state, 0);
    EXPECT_FALSE(engine->cycle_state.working());
    EXPECT_EQ(engine->schedule.shown_interval, -1);
    cycle().conntimer_tick();
    EXPECT_EQ(traced("DMT [Done]"), 1);

    // The program-wide handler resets the cycle the same way.
    engine->error_handler.handle("boom");
    EXPECT_EQ(traced("! RECK [begin]"), 1);
    EXPECT_TRUE(cycle().conntimer.isActive());
    EXPECT_EQ(engine->schedule.next_minute, 1);
}

TEST_F(CycleTest, PassWithoutSubAssistantsReloadsTheMainAssistantOnce) {
    engine->mail_pass_once();
    EXPECT_EQ(traced("DMT cond3 --> CA [main reset]"), 1);
    EXPECT_EQ(trace().filter("DMT cond1").size(), 0);
    EXPECT_EQ(traced("DMT run agent [0]"), 1);
    EXPECT_EQ(traced("DMT --> HMT"), 1);
    EXPECT_FALSE(engine->roster_state.main_mode);
}

class RosterCycleTest : public CycleTest {
protected:
    // Writes a sub-assistant's data file straight to disk; the engine learns of it only when GAL()
    // reads the roster. The name goes into the code as "code-<name>", so a leaked code can be
    // found by its prefix.
    void sub(const QString& file, const QString& name, const QString& clone,
             const QString& enabled) {
        IniFile ini;
        ini.set("SYS", "agentname", name);
        ini.set("SYS", "agentcode", "code-" + name);
        ini.set("Aset", "Clone", clone);
        // A null `enabled` leaves the key out of the file altogether, while an empty text would
        // still write it.
        if (!enabled.isNull()) ini.set("Aset", "Enabled", enabled);
        ini.save(tmp.path() + "/" + file);
    }
};

// Bob, Carl and Dora are masters, which gives the 3 in the trace; Dana is a clone and is not
// counted. Of the three only Bob is enabled: Carl is switched off, and Dora's missing key counts
// as off too.
TEST_F(RosterCycleTest, OnlyEnabledMastersGetAPassOfTheirOwn) {
    sub("bob.adf", "Bob", "false", "true");
    sub("carl.adf", "Carl", "false", "false");
    sub("dora.adf", "Dora", "false", QString());
    sub("dana.adf", "Dana", "true", "true");
    engine->roster.GAL();
    engine->mail_pass_once();
    EXPECT_EQ(trace().filter("DMT cond1 --> CA agents:["),
              QStringList({"DMT cond1 --> CA agents:[3]"}));
    EXPECT_EQ(trace().filter("DMT --> HMT"), QStringList({"DMT --> HMT", "DMT --> HMT [Bob]"}));
    EXPECT_EQ(traced("DMT cond3 --> CA [main reset]"), 1);
    // Security codes never reach the trace.
    const QStringList codes = trace().filter("codes list:");
    // Must stop the test if it fails, because the next line reads the first element.
    ASSERT_EQ(codes.size(), 1);
    EXPECT_FALSE(codes[0].contains("code-"));
    // Between passes the main Assistant is loaded.
    EXPECT_TRUE(settings().adf_file.isEmpty() || settings().adf_file == "0A5.adf");
    EXPECT_EQ(settings().agent_name, "Assistant");
}

TEST_F(RosterCycleTest, AnEndingProgramLeavesTheOtherAssistantsForLater) {
    sub("bob.adf", "Bob", "false", "true");
    engine->roster.GAL();
    // Set before the pass starts: the main mailbox is still served and the pass still ends
    // normally, but Bob's turn is left out.
    cycle().stop_requested = true;
    engine->mail_pass_once();
    EXPECT_EQ(trace().filter("DMT --> HMT"), QStringList({"DMT --> HMT"}));
    EXPECT_EQ(traced("DMT [exit] (the program is ending)"), 1);
    EXPECT_EQ(traced("DMT [Done]"), 1);
}

// A port that tries to close the window whenever the pass shows its "Checking: " box, which
// comes between two mailboxes, when no mailbox is being read.
class ClosingUi : public RecordingUi {
public:
    // Null while the engine starts, so that boxes shown then do not try to close it. The test sets
    // it once the roster is ready.
    orv::test::TestEngine* engine = nullptr;
    QList<bool> closed;
    void show_message(Box kind, const QString& text) override {
        RecordingUi::show_message(kind, text);
        // Calls FormClose() from inside the pass that is showing the box, and keeps its answer for
        // the test.
        if (engine && text.startsWith("Checking: ")) closed << engine->FormClose();
    }
};

TEST(CycleCloseTest, TheWindowStaysWhileThePassGoesOnBetweenMailboxes) {
    QTemporaryDir tmp;
    DataHome(tmp.path()).ensure(nullptr);
    ClosingUi ui;
    orv::test::TestEngine engine(
        DataHome(tmp.path()), ui,
        Connections{std::make_unique<FakeDialer>(), std::make_unique<FakeWatcher>()});
    engine.apply_system_changes = false;
    engine.FormCreate();
    // Keeps the checking timer from starting anything by itself; the test calls the pass directly.
    engine.task_timer.stop();
    engine.settings.support_popupmsgs = true;
    engine.settings.ctrl_agentmonitor = false;
    // The pass reloads data files, so the main settings must be on disk to survive it. Bob's file
    // turns popups on for the same reason: his settings replace the main ones during his turn.
    engine.data_file.SCFG();
    IniFile bob;
    bob.set("SYS", "agentname", "Bob");
    bob.set("Aset", "Clone", "false");
    bob.set("Aset", "Enabled", "true");
    bob.set("SP", "Popups", "true");
    bob.save(tmp.path() + "/bob.adf");
    engine.roster.GAL();
    ui.engine = &engine;
    engine.mail_pass_once();
    // One box, so one attempt to close, and it was refused.
    EXPECT_EQ(ui.closed, QList<bool>({false}));
    EXPECT_TRUE(ui.boxes.contains("Orvane is currently processing mail - please try again later."));
    // Idle again, the close goes on to its question (nothing in the outbox would be lost).
    ui.answers = {false};
    EXPECT_TRUE(engine.FormClose());
    // One question in the whole record: the attempt refused during the pass did not get as far as
    // asking.
    EXPECT_EQ(ui.record.filter("ask:").size(), 1);
}

} // namespace
