// The checking schedule on a fake clock: whole days of ticks in well under a second, with a
// stand-in for the connectivity check that records when each cycle was started.
#include "assist/schedule.h"

#include "../core/fixture.h"
#include "../test_engine.h"

#include "core/clock.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace orv;

// Has to stand outside the unnamed namespace: QString belongs to the global one, and that is where
// googletest's lookup by argument type searches.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Takes the place of the real check at the point where a cycle starts. It notes the fake time and
// reports success at once, so the number and the times of the starts are the result the tests look
// at.
class RecordingConnection : public ConnectionCheck {
public:
    bool SInet() override {
        starts << clock::now();
        return true;
    }
    void watch_dialup() override { ++watches; }
    QList<QDateTime> starts;
    int watches = 0;
};

// Monday, 21 December 2026.
const QDate kMonday(2026, 12, 21);

// UTC has no change to summer time, so each day has exactly 86400 ticks.
QDateTime at(const QDate& day, int h, int m, int sec = 0) {
    return QDateTime(day, QTime(h, m, sec), QTimeZone::utc());
}

// The day name tells a check just after midnight from one a day earlier.
QString hm(const QDateTime& t) {
    return t.toString(QStringLiteral("ddd hh:mm:ss"));
}

class ScheduleTest : public ::testing::Test {
protected:
    ScheduleTest()
        : core(DataHome(tmp.path()), ui, settings_store, settings), labels(core), attachments(core),
          schedule(core, labels, attachments, roster, cycle, displays, connection, screens) {
        DataHome(tmp.path()).ensure(nullptr);
        Settings& s = settings;
        // All of this is needed before a check may start: one missing personal, server or company
        // field holds the schedule, as the test for missing data shows.
        s.me_name = "Jane Doe";
        s.me_email = "jane@doe.example";
        s.me_mobile = "jane.mobile@doe.example";
        s.agent_name = "Sally";
        s.agent_monitoremail = "sally@doe.example";
        s.POP_host = "pop.doe.example";
        s.POP_port = "110";
        s.POP_userID = "sally";
        s.pop_password = "secret";
        s.SMTP_host = "smtp.doe.example";
        s.SMTP_port = "25";
        s.Co_name = "Doe Ltd";
        s.co_address1 = "1 Main Street";
        s.co_city = "Springfield";
        s.co_state = "IL";
        s.co_zip = "62701";
        s.Ctrl_sun = s.Ctrl_mon = s.Ctrl_tues = s.Ctrl_wed = s.Ctrl_thurs = s.Ctrl_fri =
            s.Ctrl_sat = true;
        s.Ctrl_monitor = true;
        s.Ctrl_combo = 1; // 5 minutes
    }
    // Other tests in the program use the same clock, so the fixed time must not outlive the
    // fixture.
    ~ScheduleTest() override { clock::set_fixed(std::nullopt); }

    // The clock is set first because the plan is worked out from the current time.
    void plan_at(const QDateTime& t) {
        clock::set_fixed(t);
        schedule.SCHK();
    }
    // The checking timer, one tick a second from `from` up to (not including) `to`. A cycle that
    // starts ends at once, as a pass that finds no mail does: the working mark is cleared and
    // the next check planned.
    void run(const QDateTime& from, const QDateTime& to) {
        // The end is left out so that a second run can begin where the first one stopped without
        // ticking the same second twice.
        for (QDateTime t = from; t < to; t = t.addSecs(1)) {
            clock::set_fixed(t);
            schedule.tick();
            if (cycle.working()) {
                cycle.working_mark.clear();
                displays.set_status(Displays::Mode::Countdown, "...Idle...");
                schedule.SCHK();
            }
        }
    }
    QStringList started() const {
        QStringList out;
        for (const QDateTime& t : connection.starts)
            out << hm(t);
        return out;
    }
    // Counts whole lines that are equal to the text, not lines that contain it.
    int trace_count(const QString& line) const { return core.logs.testmemo.lines().count(line); }

    // The order of the members matters. The directory comes first because core is built on its
    // path, and the schedule comes last because it is given nearly all the others.
    QTemporaryDir tmp;
    RecordingUi ui;
    Settings settings;
    orv::test::CountingStore settings_store{settings};
    Core core;
    Labels labels;
    Attachments attachments;
    RosterState roster;
    CycleState cycle;
    Displays displays;
    RecordingConnection connection;
    orv::test::FakeScreens screens;
    Schedule schedule;
};

TEST_F(ScheduleTest, ADayOfFiveMinuteChecksRunsPastMidnight) {
    plan_at(at(kMonday, 0, 0));
    EXPECT_EQ(displays.next_check, "00:05");
    // The five extra seconds take in the check planned for midnight, which starts one second after
    // it.
    run(at(kMonday, 0, 0), at(kMonday.addDays(1), 0, 0, 5));
    // From 00:05 to 23:55 there are 287 checks five minutes apart; the one just after midnight
    // makes 288.
    ASSERT_EQ(connection.starts.size(), 288);
    EXPECT_EQ(started().first(), "Mon 00:05:00");
    // Index 286 is the 287th check: 286 times 5 is 1430 minutes after 00:05, which is 23:55.
    EXPECT_EQ(started()[286], "Mon 23:55:00");
    // 23:55 plans hour 24, minute 0; midnight turns the hour to 0 on its first tick.
    EXPECT_EQ(started().last(), "Tue 00:00:01");
    // Stops before the last pair, whose distance is 301 seconds: from 23:55:00 to 00:00:01.
    for (int i = 1; i < 287; ++i)
        EXPECT_EQ(connection.starts[i - 1].secsTo(connection.starts[i]), 300)
            << qPrintable(hm(connection.starts[i]));
}

// The interval is a position in the list of choices, not a number of minutes. The trace is the
// second and last line the planning writes.
struct PlanCase {
    const char* name;
    int interval;
    int hour, minute;
    int next_hour, next_minute;
    const char* trace;
};

void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class PlanTest : public ScheduleTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(PlanTest, NextCheckTime) {
    const PlanCase& c = GetParam();
    settings.Ctrl_combo = c.interval;
    // The 17 seconds must leave no mark on the plan, which knows only hours and minutes.
    plan_at(at(kMonday, c.hour, c.minute, 17));
    EXPECT_EQ(schedule.next_hour, c.next_hour);
    EXPECT_EQ(schedule.next_minute, c.next_minute);
    EXPECT_EQ(core.logs.testmemo.lines(), QStringList({"SC [begin]", c.trace}));
}

// Minutes are added first and carried afterwards: 10:58 and five minutes is traced as 10:63 and
// planned as 11:03. A carry from hour 23 leaves hour 24, but the choices in hours wrap round:
// 23:10 and two hours gives 1:10, 22:10 gives 0:10, and 10:00 and twenty-two hours gives 8:00.
INSTANTIATE_TEST_SUITE_P(
    Intervals, PlanTest,
    ::testing::Values(PlanCase{"FiveMinutesBeforeTheHour", 1, 10, 58, 11, 3, "SC [exit] (10:63)"},
                      PlanCase{"FiveMinutesBeforeMidnight", 1, 23, 58, 24, 3, "SC [exit] (23:63)"},
                      PlanCase{"OneMinute", 0, 9, 30, 9, 31, "SC [exit] (9:31)"},
                      PlanCase{"TwoHoursAtTen", 9, 23, 10, 1, 10, "SC [end]"},
                      PlanCase{"TwoHoursToMidnight", 9, 22, 10, 0, 10, "SC [end]"},
                      PlanCase{"FourHours", 10, 22, 30, 2, 30, "SC [end]"},
                      PlanCase{"TwentyTwoHours", 19, 10, 0, 8, 0, "SC [end]"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScheduleTest, MidnightTurnsALatePlanToHourZero) {
    // Four hours at 22:30 plans 02:30, but midnight sets the hour to 0: the check is at 00:30.
    settings.Ctrl_combo = 10;
    plan_at(at(kMonday, 22, 30));
    // Runs past 02:30 as well, so the first start shows which of the two times was used. value(0)
    // gives an empty string if there was none, and the test fails without reading past the list.
    run(at(kMonday, 22, 30), at(kMonday.addDays(1), 3, 0));
    EXPECT_EQ(started().value(0), "Tue 00:30:00");
}

TEST_F(ScheduleTest, SixToEightWindowChecksEveryMinuteInsideItAndCatchesUpAtSix) {
    Settings& s = settings;
    s.Ctrl_combo = 0;
    s.Ctrl_workday = true;
    plan_at(at(kMonday, 0, 0));
    // Stops half a minute before the window opens, to see the text that stands while the schedule
    // waits.
    run(at(kMonday, 0, 0), at(kMonday, 5, 59, 30));
    EXPECT_TRUE(connection.starts.isEmpty());
    EXPECT_EQ(displays.status_line, "...Idle - Next Check At 6:00 AM...");
    run(at(kMonday, 5, 59, 30), at(kMonday.addDays(1), 0, 0));
    // The check planned for 00:01 was missed; the window's first tick makes it.
    ASSERT_EQ(connection.starts.size(), 14 * 60);
    EXPECT_EQ(started().first(), "Mon 06:00:00");
    EXPECT_EQ(started().last(), "Mon 19:59:00");
    EXPECT_EQ(displays.status_line, "...Idle - Next Check At 6:00 AM...");

    // The same the next day: 20:00 was planned and missed, so 06:00 checks at once.
    s.Ctrl_noprocessing = true;
    run(at(kMonday.addDays(1), 0, 0), at(kMonday.addDays(1), 6, 0));
    EXPECT_EQ(displays.status_line,
              "...Idle - Next Check At 6:00 AM... [mail processing disabled]");
    // A single tick, which is enough to show that the missed check is made at once and not a
    // minute later.
    run(at(kMonday.addDays(1), 6, 0), at(kMonday.addDays(1), 6, 0, 1));
    EXPECT_EQ(started().last(), "Tue 06:00:00");
}

TEST_F(ScheduleTest, ADaySwitchedOffHasNoCheckWithOrWithoutTheWindow) {
    settings.Ctrl_mon = false;
    // The list of starts is not emptied between the rounds, so it has to stay empty through both.
    for (bool window : {false, true}) {
        settings.Ctrl_workday = window;
        plan_at(at(kMonday, 0, 0));
        run(at(kMonday, 0, 0), at(kMonday.addDays(1), 0, 0));
        EXPECT_TRUE(connection.starts.isEmpty()) << window;
        EXPECT_EQ(displays.status_line, "...Idle - No Checking Today...") << window;
    }
    // Tuesday is on: the check missed on Monday is made at once.
    settings.Ctrl_workday = false;
    // Two ticks but one start: the first makes up for the missed check and a new one is planned.
    run(at(kMonday.addDays(1), 0, 0), at(kMonday.addDays(1), 0, 0, 2));
    EXPECT_EQ(started(), QStringList({"Tue 00:00:00"}));
}

TEST_F(ScheduleTest, EnableCheckingCatchesUpOnAPassedCheck) {
    Settings& s = settings;
    s.Ctrl_monitor = false;
    plan_at(at(kMonday, 10, 0)); // 10:05
    // The planned 10:05 passes while checking is off. The plan is not moved on, and that is how
    // the schedule can tell later that a check was missed.
    run(at(kMonday, 10, 0), at(kMonday, 10, 20));
    EXPECT_TRUE(connection.starts.isEmpty());
    EXPECT_EQ(displays.status_line, "...Idle - Monitoring Disabled...");
    s.Ctrl_monitor = true;
    // One tick at 10:20 is enough. The trace line below shows that the start came from the
    // correction and not from reaching the planned minute.
    run(at(kMonday, 10, 20), at(kMonday, 10, 20, 1));
    EXPECT_EQ(started(), QStringList({"Mon 10:20:00"}));
    EXPECT_EQ(trace_count("Timer: correction entered"), 1);

    // Off from 10:21 until the afternoon: the 10:25 check is made when it comes back on.
    s.Ctrl_monitor = false;
    run(at(kMonday, 10, 21), at(kMonday, 14, 0));
    s.Ctrl_monitor = true;
    run(at(kMonday, 14, 0), at(kMonday, 14, 0, 1));
    EXPECT_EQ(started().last(), "Mon 14:00:00");
}

TEST_F(ScheduleTest, CountdownInMinutesThenSecondsWithTheWatchNote) {
    plan_at(at(kMonday, 10, 0)); // 10:05
    // The last tick is at 10:03:40. There are 80 seconds left, shown as 2 minutes.
    run(at(kMonday, 10, 0), at(kMonday, 10, 3, 41));
    EXPECT_EQ(displays.status_mode, Displays::Mode::Countdown);
    EXPECT_EQ(displays.status_line, "next check in 2 minutes");
    EXPECT_EQ(displays.clock, QTime(10, 3, 40));
    settings.watch_enabled = true;
    // The last tick is at 10:04:15, less than a minute before the check, so the text counts the 45
    // seconds left.
    run(at(kMonday, 10, 3, 41), at(kMonday, 10, 4, 16));
    EXPECT_EQ(displays.status_line, "next check in 45 seconds (Orvane Watch enabled)");
    // The marker stands at the planned minute while the hour is the planned one.
    EXPECT_EQ(displays.marker_minute, 5);
}

TEST_F(ScheduleTest, DailyUpdateRunsOnceAtHalfPastEleven) {
    // The clock passes through all sixty seconds of 23:30, yet the update may begin only once.
    run(at(kMonday, 23, 29), at(kMonday, 23, 32));
    EXPECT_EQ(trace_count("** Timed Event: daily update [begin]"), 1);
    EXPECT_EQ(trace_count("** daily update [Eegin]"), 1);
    EXPECT_TRUE(QFile::exists(tmp.path() + "/master_log.txt"));
    // The hours between are not ticked, and still the update runs again. The count covers the
    // whole test, so 2 means one for each evening.
    run(at(kMonday.addDays(1), 23, 30), at(kMonday.addDays(1), 23, 30, 2));
    EXPECT_EQ(trace_count("** Timed Event: daily update [begin]"), 2);
}

TEST_F(ScheduleTest, DailyComesBackTheNextDayAtTheSameTime) {
    settings.Ctrl_combo = 20;
    // The daily choice plans the very minute it is now. That minute is still running, so the two
    // ticks below must not start a check but show a full day, 1440 minutes.
    plan_at(at(kMonday, 10, 20, 30));
    run(at(kMonday, 10, 20, 30), at(kMonday, 10, 20, 32));
    EXPECT_TRUE(connection.starts.isEmpty());
    EXPECT_EQ(displays.status_line, "next check in 1440 minutes");
    run(at(kMonday, 10, 20, 32), at(kMonday.addDays(2), 10, 21));
    // The plan was made at half past the minute, but a check starts on the first second of its
    // minute.
    EXPECT_EQ(started(), QStringList({"Tue 10:20:00", "Wed 10:20:00"}));
}

TEST_F(ScheduleTest, MissingDataHoldsTheScheduleAndSaysWhat) {
    Settings& s = settings;
    plan_at(at(kMonday, 10, 0));
    s.me_name.clear();
    s.SMTP_port.clear();
    // Ten minutes, well past the planned 10:05, so an empty list of starts means that the check
    // was held back and not that it was not yet due.
    run(at(kMonday, 10, 0), at(kMonday, 10, 10));
    EXPECT_TRUE(connection.starts.isEmpty());
    EXPECT_EQ(displays.status_line, "Checking is currently disabled due to missing data in: [ME - "
                                    "personal setting] [SERVER - SMTP setting]");

    // A clone reads through the main account: its own servers may be empty.
    s.me_name = "Jane Doe";
    s.POP_host.clear();
    // The agent name in the settings is Sally with a capital, so the clone is recognised whatever
    // the case. The SMTP port is still empty here too, and neither server counts as a gap.
    roster.agentclones_list = QStringList{"sally"};
    EXPECT_FALSE(schedule.setup_gaps().any());
    roster.agentclones_list.clear();
    EXPECT_TRUE(schedule.setup_gaps().pop);
    // A sub-assistant that is not served on its own is not held to them outside the main pass.
    roster.main_mode = false;
    EXPECT_FALSE(schedule.setup_gaps().any());
    roster.main_mode = true;
    // The servers are filled in again so that the company data is the one thing missing in the
    // next step.
    s.POP_host = "pop.doe.example";
    s.SMTP_port = "25";

    // A single empty company field is enough to stop the checks, with a text of its own instead of
    // the list of gaps.
    s.co_zip.clear();
    run(at(kMonday, 10, 10), at(kMonday, 10, 10, 2));
    EXPECT_EQ(displays.status_line, "...Checking Disabled - Missing Company Setup Data...");
    EXPECT_TRUE(connection.starts.isEmpty());
    // While the e-mail engine self-test is on screen the company card is not needed.
    screens.self_test = true;
    // The check planned for 10:05 is still outstanding, so it starts on the first tick that is
    // allowed.
    run(at(kMonday, 10, 10, 2), at(kMonday, 10, 10, 3));
    EXPECT_EQ(started(), QStringList({"Mon 10:10:02"}));
}

TEST_F(ScheduleTest, ReadNow) {
    Settings& s = settings;
    clock::set_fixed(at(kMonday, 9, 0));
    s.Ctrl_noprocessing = true;
    // With processing switched off the button press is still noted, but no cycle starts.
    schedule.read_now(false);
    EXPECT_TRUE(connection.starts.isEmpty());
    EXPECT_TRUE(displays.readnow_pressed);

    s.Ctrl_noprocessing = false;
    // Called directly and not through run(), so nothing clears the working mark afterwards. The
    // cycle stays open for the steps that follow.
    schedule.read_now(true);
    EXPECT_EQ(connection.starts.size(), 1);
    EXPECT_EQ(cycle.working_mark, "working");
    EXPECT_EQ(displays.status_line, "...Starting...");
    EXPECT_TRUE(displays.clock_panel_shown);

    // While a cycle is under way a second request is turned down with a message and starts
    // nothing.
    schedule.read_now(false);
    EXPECT_EQ(connection.starts.size(), 1);
    EXPECT_EQ(ui.boxes,
              QStringList({"Sorry - Sally is currently reading the mail, try again later."}));
    // A tick during the cycle leaves its text alone.
    schedule.tick();
    EXPECT_EQ(displays.status_line, "...Starting...");
}

TEST_F(ScheduleTest, EmptyCommandListWhileTracing) {
    core.logs.sw.support_trace = true;
    // A list without a usable command. While tracing is on, the tick puts an error line in its
    // place, shows a warning and writes to the trace and the error log.
    labels.set_actionlist({"a=email"});
    labels.cmd_combo = QStringList{"1", "2", "3", "4", "5"};
    clock::set_fixed(at(kMonday, 9, 0));
    schedule.tick();
    EXPECT_EQ(labels.actionlist(), QStringList({"Error [was empty]"}));
    EXPECT_EQ(ui.boxes,
              QStringList({"Warning: Commandlist is empty! [state 2] [_Error [was empty]_]"}));
    EXPECT_EQ(trace_count("[Warning: No cmds [state2] agent[Sally] [ISA1]"), 1);
    EXPECT_EQ(core.logs.error_memo.lines(), QStringList({"Warning: No cmd list found [ISA1]"}));
    EXPECT_TRUE(QFile::exists(tmp.path() + "/trace.txt"));
    // The error line stays, so the case comes back on the next tick.
    schedule.tick();
    // The second box shows that the warning is repeated for as long as the list stays like this,
    // not given once.
    EXPECT_EQ(ui.boxes.size(), 2);
}

TEST_F(ScheduleTest, DialupEntryIsWatchedEveryTickWhileDialupIsUsed) {
    clock::set_fixed(at(kMonday, 9, 0));
    schedule.tick();
    EXPECT_EQ(connection.watches, 0);
    settings.dialup_mode = true;
    // Two ticks give two calls. The first tick, made before dial-up was switched on, added none.
    schedule.tick();
    schedule.tick();
    EXPECT_EQ(connection.watches, 2);
}

TEST_F(ScheduleTest, NothingWhileStartingAndTheFirstTickPlacesTheWindow) {
    core.flags.starting = true;
    core.flags.first_tick = true;
    clock::set_fixed(at(kMonday, 9, 0));
    // While the program is starting the tick does nothing and leaves the first-tick mark set, so
    // the work tied to it is put off and not lost.
    schedule.tick();
    EXPECT_TRUE(core.flags.first_tick);
    core.flags.starting = false;
    schedule.tick();
    // A second ordinary tick, to show that the splash screen is hidden once and not on each tick.
    schedule.tick();
    EXPECT_FALSE(core.flags.first_tick);
    EXPECT_EQ(ui.record.count("splash hidden"), 1);
}

} // namespace
