// The status area: the clock, the status line and the dial-up lines follow the schedule and the
// cycle.
#include "fixture.h"

#include "core/clock.h"
#include "ui/clock_face.h"

#include <QLabel>
#include <QTest>
#include <QTimeZone>

namespace orv::ui::test {
namespace {

using MainWindow = WindowFixture;

TEST_F(MainWindow, ClockStatusAndCaptionFollowTheScheduleAndTheCycle) {
    engine.apply_system_changes = false;
    clock::set_fixed(QDateTime(QDate(2026, 12, 21), QTime(10, 58, 20), QTimeZone::utc()));
    engine.FormCreate();
    engine.settings.Ctrl_combo = 1;
    engine.schedule.SCHK();
    ClockFace* face = child<ClockFace>("status_clock");
    EXPECT_EQ(face->next_check(), "11:03");
    engine.task_tick();
    EXPECT_EQ(face->time(), QTime(10, 58, 20));
    EXPECT_EQ(child<QLabel>("Sys_scroll")->text(), "...Idle - Monitoring Disabled...");
    // A fresh home lacks the owner's data: the status line says so.
    engine.settings.Ctrl_monitor = true;
    engine.task_tick();
    EXPECT_TRUE(child<QLabel>("Sys_scroll")
                    ->text()
                    .startsWith("Checking is currently disabled due to missing data in:"))
        << qPrintable(child<QLabel>("Sys_scroll")->text());

    engine.displays.working = true;
    engine.displays.publish();
    EXPECT_EQ(window.windowTitle(), "Orvane [working...]");
    engine.displays.working = false;
    engine.displays.publish();
    EXPECT_EQ(window.windowTitle(), "Orvane Assist");

    // A click on the clock reads now: the check starts and the status line says so.
    engine.reactions.set_processonline(engine.settings, true);
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_TRUE(engine.cycle_state.working());
    EXPECT_EQ(child<QLabel>("Sys_scroll")->text(), "...Connecting...");
    EXPECT_TRUE(engine.displays.clock_panel_shown);
    clock::set_fixed(std::nullopt);
}

TEST_F(MainWindow, DialupLinesShowTheEntrysStateAndError) {
    engine.apply_system_changes = false;
    engine.FormCreate();
    Settings& s = engine.settings;
    s.Server_DSL = false;
    s.dialup_mode = true;
    s.Server_connect = 0;
    dialer->error = 678;
    window.show();
    engine.task_tick();
    EXPECT_TRUE(child<QLabel>("clk_dialstate")->isVisible());
    EXPECT_EQ(child<QLabel>("clk_dialstate")->text(), "Disconnected");
    EXPECT_EQ(child<QLabel>("clk_stateerr")->text(), "678");
    EXPECT_TRUE(engine.core.logs.error_memo.lines().contains(
        "Warning: Dialup Error [There is no answer] [TT1]"));
}

} // namespace
} // namespace orv::ui::test
