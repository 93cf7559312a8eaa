#include "fixture.h"

#include "core/clock.h"
#include "ui/clock_face.h"
#include "ui/docking.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimeZone>

namespace orv::ui::test {
namespace {

using MainWindow = WindowFixture;

TEST_F(MainWindow, StartsIdleWithNoPanel) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvane Assist"));
    EXPECT_EQ(window.open_tab(), Panel::None);
    EXPECT_EQ(window.current_panel(), nullptr);
    EXPECT_EQ(child<QLabel>("Sys_scroll")->text(), QStringLiteral("Idle"));
    EXPECT_EQ(child<QLabel>("clk_statenote")->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(child<QCheckBox>("testclear")->isChecked());
    window.set_working(true);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvane [working...]"));
    window.set_working(false);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orvane Assist"));
}

TEST_F(MainWindow, StyleSheetIsLoadedFromItsResource) {
    // A resource left out of the build would leave the window unstyled and nothing else amiss.
    const QString style = window.styleSheet();
    EXPECT_TRUE(style.contains(QStringLiteral("#sidebar { background: #1d2733; }")));
    EXPECT_TRUE(style.trimmed().endsWith(
        QStringLiteral("QTabBar::tab:selected { background: #ffffff; color: #1d2733; font-weight: 600; }")));
}

TEST_F(MainWindow, OpenPanelWritesEachCaption) {
    const struct {
        Panel index;
        const char* caption;
        const char* panel; // object name of the panel in front; empty for none
    } cases[] = {
        {Panel::Me, "Me", "me"},
        {Panel::Agent, "Agent", "Agent"},
        {Panel::Server, "Server", "server"},
        {Panel::Commands, "Cmds/Vars", "commands"},
        {Panel::Tasks, "Tasks", "task"},
        {Panel::Item, "Item", "item"},
        {Panel::Controls, "Controls", "Control"},
        {Panel::Test, "Test", "test"},
        {Panel::Support, "Settings", "support"},
        {Panel::None, "", ""},
        {Panel::Watch, "Watch", "watch"},
        {Panel::Company, "Company", "company"},
    };
    for (const auto& c : cases) {
        window.open_panel(c.index);
        EXPECT_EQ(window.open_tab(), c.index);
        EXPECT_EQ(window.panel_caption(), QLatin1String(c.caption)) << int(c.index);
        QWidget* front = window.current_panel();
        EXPECT_EQ(front ? front->objectName() : QString(), QLatin1String(c.panel)) << int(c.index);
    }
    window.open_panel(Panel::Commands);
    // Only a stored number can be outside the set.
    window.open_panel(static_cast<Panel>(12));
    window.open_panel(static_cast<Panel>(-1));
    EXPECT_EQ(window.open_tab(), Panel::Commands);
    EXPECT_EQ(window.panel_caption(), QStringLiteral("Cmds/Vars"));
}

TEST_F(MainWindow, NavigationButtonsHideSidebarPanelsAndOpenTheirPanel) {
    const struct {
        const char* caption;
        const char* panel;
        const char* name_label;
        bool user_options;
    } cases[] = {
        {"Control", "Control", "Controls", false}, {"OutMsg", "support", "Settings", true},
        {"Runtime", "support", "Settings", false}, {"Watch", "watch", "Watch", false},
        {"Logs", "log_panel", "Logs", false},      {"Personal", "me", "Me", false},
        {"Assistant", "Agent", "Agent", false},    {"Server", "server", "Server", false},
        {"Company", "company", "Company", false},  {"Cmds", "commands", "Cmds/Vars", false},
        {"Tasks", "task", "Tasks", false},         {"Items", "item", "Item", false},
        {"Test", "test", "Test", false},
    };
    window.show();
    for (const auto& c : cases) {
        show_menu();
        ASSERT_TRUE(child("matrix_pnl")->isVisible());
        button(QLatin1String(c.caption))->click();
        EXPECT_FALSE(child("matrix_pnl")->isVisible()) << c.caption;
        EXPECT_FALSE(child("ctrl_panel")->isVisible()) << c.caption;
        ASSERT_NE(window.current_panel(), nullptr) << c.caption;
        EXPECT_EQ(window.current_panel()->objectName(), QLatin1String(c.panel));
        EXPECT_EQ(window.panel_caption(), QLatin1String(c.name_label));
        if (QLatin1String(c.panel) == QLatin1String("support")) {
            EXPECT_EQ(window.support_panel()->user_options_shown(), c.user_options) << c.caption;
        }
    }
}

TEST_F(MainWindow, WizardBlocksIndexButtonsAndDockingOnly) {
    window.show();
    window.set_wizard_visible(true);
    button(QStringLiteral("Server"))->click();
    EXPECT_EQ(window.open_tab(), Panel::None);
    EXPECT_TRUE(child("matrix_pnl")->isVisible()); // the blocked button did nothing at all
    child<QAbstractButton>("dock")->click();
    EXPECT_FALSE(window.docked());
    button(QStringLiteral("Logs"))->click();
    EXPECT_EQ(window.current_panel()->objectName(), QStringLiteral("log_panel"));
}

TEST_F(MainWindow, EnableCheckingHidesSetupAndData) {
    window.show();
    auto* monitor = child<QCheckBox>("Ctrl_monitor");
    monitor->click();
    EXPECT_TRUE(engine.core.settings.Ctrl_monitor);
    show_menu();
    EXPECT_FALSE(button(QStringLiteral("Personal"))->isVisible());
    EXPECT_FALSE(button(QStringLiteral("Tasks"))->isVisible());
    EXPECT_TRUE(button(QStringLiteral("Control"))->isVisible());
    EXPECT_TRUE(child("checking_note")->isVisible());
    button(QStringLiteral("Overview"))->click();
    monitor->click();
    show_menu();
    EXPECT_FALSE(engine.core.settings.Ctrl_monitor);
    EXPECT_TRUE(button(QStringLiteral("Personal"))->isVisible());
    EXPECT_FALSE(child("checking_note")->isVisible());
}

TEST_F(MainWindow, PanelsShowTheSettingsEachTimeTheyOpen) {
    const struct {
        Panel tab;
        const char* field;
        QString Settings::*setting;
    } cases[] = {
        {Panel::Me, "me_sms", &Settings::me_sms},
        {Panel::Agent, "agent_code", &Settings::agent_code},
        {Panel::Company, "co_zip", &Settings::co_zip},
    };
    for (const auto& c : cases) {
        engine.core.settings.*c.setting = QStringLiteral("stored");
        window.open_panel(c.tab);
        auto* edit = child<QLineEdit>(c.field);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("stored")) << c.field;
        // An edit that was never saved is gone when the panel opens again.
        edit->setText(QStringLiteral("typed"));
        window.hide_panel();
        window.open_panel(c.tab);
        EXPECT_EQ(edit->text(), QStringLiteral("stored")) << c.field;
        EXPECT_EQ(engine.core.settings.*c.setting, QStringLiteral("stored")) << c.field;
    }
}

using StartedWindow = StartedWindowFixture;

TEST_F(StartedWindow, SettingsReadThatTurnsCheckingOnHidesTheSetupGroup) {
    window.show();
    IniFile ini;
    ini.load(home.file(QStringLiteral("0A5.adf")));
    ini.set(QStringLiteral("CT"), QStringLiteral("MMP"), QStringLiteral("true"));
    ini.save(home.file(QStringLiteral("0A5.adf")));
    engine.data_file.RCFG();
    show_menu();
    EXPECT_FALSE(button(QStringLiteral("Personal"))->isVisible());
    EXPECT_TRUE(child("checking_note")->isVisible());
    EXPECT_TRUE(child<QCheckBox>("Ctrl_monitor")->isChecked());
}

TEST_F(MainWindow, SaveSettingsWritesItsTracePair) {
    button(QStringLiteral("Save Settings"))->click();
    // The save itself may trace in between; the pair is the button's.
    const QStringList& trace = engine.core.logs.testmemo.lines();
    ASSERT_GE(trace.size(), 2);
    EXPECT_EQ(trace.first(), QStringLiteral("SUB --> SCFG"));
    EXPECT_EQ(trace.last(), QStringLiteral("SUB <-- SCFG"));
    EXPECT_EQ(view_text("testmemo"), trace.join(u'\n'));
}

TEST_F(MainWindow, DockingShrinksToTheSidebarAtTheTopRightAndBack) {
    window.show();
    window.layout_main_window();
    const QRect avail = window.screen()->availableGeometry();
    const int undocked_width = window.width();
    EXPECT_GT(undocked_width, Tagentpnl::kSidebarWidth + 400);
    EXPECT_EQ(window.frameGeometry().center().x(), avail.center().x());

    window.open_panel(Panel::Server);
    child<QAbstractButton>("dock")->click();
    EXPECT_TRUE(window.docked());
    EXPECT_EQ(window.open_tab(), Panel::None);
    EXPECT_EQ(window.width(), Tagentpnl::kSidebarWidth);
    EXPECT_FALSE(child("panel_area")->isVisible());
    EXPECT_EQ(window.frameGeometry().right(), avail.right() - kDockMargin);
    EXPECT_EQ(window.frameGeometry().top(), avail.top() + kDockMargin);
    EXPECT_TRUE(child("dock_status")->isVisible());
    EXPECT_EQ(child<QLabel>("dock_status")->text(), QStringLiteral("Ready"));
    EXPECT_EQ(child("dock")->toolTip(), QStringLiteral("Undock Orvane"));

    window.open_debug_panel();
    child<QAbstractButton>("dock")->click();
    child<QAbstractButton>("dock")->click();
    EXPECT_FALSE(window.docked());
    EXPECT_EQ(window.open_tab(), Panel::None);
    EXPECT_EQ(window.current_panel(), nullptr);
    EXPECT_EQ(window.width(), undocked_width);
    EXPECT_TRUE(child("panel_area")->isVisible());
    EXPECT_FALSE(child("dock_status")->isVisible());
    EXPECT_EQ(window.frameGeometry().center().x(), avail.center().x());
    EXPECT_EQ(child("dock")->toolTip(), QStringLiteral("Dock Orvane"));
}

TEST_F(MainWindow, OpeningAPanelWhileDockedUndocksFirst) {
    window.show();
    window.set_docked(true);
    window.open_panel(Panel::Company);
    EXPECT_FALSE(window.docked());
    EXPECT_EQ(window.panel_caption(), QStringLiteral("Company"));
    EXPECT_TRUE(window.current_panel()->isVisible());
}

TEST_F(MainWindow, SupportButtonOpensTheDebugPanel) {
    child<QAbstractButton>("show_support")->click();
    ASSERT_NE(window.current_panel(), nullptr);
    EXPECT_EQ(window.current_panel()->objectName(), QStringLiteral("testpnl"));
}

TEST_F(MainWindow, ClearForEachOutMsgEmptiesTheTraceEitherWay) {
    auto* box = child<QCheckBox>("testclear");
    for (bool expected_on : {false, true}) {
        engine.core.trace(QStringLiteral("GM [begin]"));
        ASSERT_EQ(view_text("testmemo"), QStringLiteral("GM [begin]"));
        box->click();
        EXPECT_EQ(engine.core.logs.sw.testclear, expected_on);
        EXPECT_EQ(view_text("testmemo"), QString());
    }
}

TEST_F(MainWindow, ArrayDumpsTheOutboxIntoTheTrace) {
    engine.core.trace(QStringLiteral("old line"));
    child<QAbstractButton>("array")->click();
    EXPECT_EQ(view_text("testmemo"), QStringLiteral("Boxes: 0"));
}

TEST_F(MainWindow, LogButtonsActOnTheirLogs) {
    engine.core.warn(QStringLiteral("Warning: Missing POP server settings [GM_e2]"));
    engine.core.logs.Agent_log.add(
        QStringLiteral("Ann : 1/2/26@9:05:07 reply sent to: a@b Subject:x"));
    engine.core.logs.dial_text.add(QStringLiteral("server line"));
    engine.core.logs.comm_memo.add(QStringLiteral("process line"));
    engine.core.logs.raw_memo.add(QStringLiteral("USER ann"));
    EXPECT_EQ(view_text("Server_log"), QStringLiteral("server line"));
    EXPECT_EQ(view_text("comm_memo"), QStringLiteral("process line"));
    EXPECT_EQ(view_text("raw_memo"), QStringLiteral("USER ann"));

    button(QStringLiteral("Clear Warning Log"))->click();
    EXPECT_EQ(view_text("error_memo"), QString());

    button(QStringLiteral("Clear Master Log"))->click();
    EXPECT_EQ(view_text("Agent_log"), QString());
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].startsWith(QStringLiteral("Note: This will only clear")));

    const QString saved = home.file(QStringLiteral("saved_master.txt"));
    ui.save_file_answer = saved;
    engine.core.logs.Agent_log.add(QStringLiteral("Bob : line"));
    button(QStringLiteral("Save Master Log"))->click();
    EXPECT_TRUE(QFile::exists(saved));

    button(QStringLiteral("Communication logs"))->click();
    EXPECT_EQ(window.current_panel()->objectName(), QStringLiteral("comm_logs"));
}

TEST_F(MainWindow, FailedButtonGoesToTheGlobalHandlerOnceInstalled) {
    engine.core.logs.sw.support_logpath = home.file(QStringLiteral("no/such/folder"));
    // During start-up the handler is not there yet: the failure is only shown.
    button(QStringLiteral("Save Logs"))->click();
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(engine.core.logs.error_memo.empty());

    engine.error_handler.installed = true;
    button(QStringLiteral("Save Logs"))->click();
    ASSERT_EQ(engine.core.logs.error_memo.size(), 1);
    EXPECT_TRUE(
        engine.core.logs.error_memo.lines()[0].startsWith(QStringLiteral("Global Error [EAP1] ")));
    EXPECT_TRUE(ui.record.contains(QStringLiteral("error icon: A serious error has occured!")));
}

TEST_F(MainWindow, MasterLogTabShowsOnlyThatAssistantsLines) {
    LogList& master = engine.core.logs.Agent_log;
    master.add(QStringLiteral("Ann : 1/2/26@9:05:07 reply sent to: x@y Subject:one"));
    master.add(QStringLiteral("Bob : 1/2/26@9:06:00 reply sent to: z@y Subject:two"));
    master.add(QStringLiteral(": stray line"));
    master.add(QStringLiteral("Ann. : 1/2/26@9:07:00 Fax sent to: 555 Subject:three"));
    window.show_log_tabs({QStringLiteral("Ann"), QStringLiteral("Bob")});
    auto* tabs = child<QTabBar>("logtab");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Master Log"));

    auto* stack = qobject_cast<QStackedWidget*>(child("Active_log")->parentWidget());
    ASSERT_NE(stack, nullptr);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("Active_log"));
    EXPECT_EQ(view_text("Active_log"),
              QStringLiteral("Ann : 1/2/26@9:05:07 reply sent to: x@y Subject:one\n"
                             "Ann. : 1/2/26@9:07:00 Fax sent to: 555 Subject:three"));

    // A line delivered while the tab is open shows on the next refresh.
    tabs->setCurrentIndex(2);
    master.add(QStringLiteral("Bob : 1/2/26@9:08:00 SMS msg sent to: 1 Subject:four"));
    EXPECT_EQ(view_text("Active_log"),
              QStringLiteral("Bob : 1/2/26@9:06:00 reply sent to: z@y Subject:two\n"
                             "Bob : 1/2/26@9:08:00 SMS msg sent to: 1 Subject:four"));

    tabs->setCurrentIndex(0);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("Agent_log"));
    EXPECT_EQ(view_text("Agent_log"), master.lines().join(u'\n'));
}

TEST_F(MainWindow, CloseWhileBusyIsRefusedWithTheProcessingMessage) {
    window.show();
    engine.core.flags.busy = true;
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ui.boxes, QStringList{QStringLiteral(
                            "Orvane is currently processing mail - please try again later.")});
    EXPECT_FALSE(engine.core.flags.closing);

    // Idle again, with nothing in the outbox that exiting would lose: the settings question only.
    engine.core.flags.busy = false;
    ui.answers = {false};
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ui.record.filter(QStringLiteral("ask:")).size(), 1);
}

TEST_F(MainWindow, StatusAndWaitPanel) {
    window.show();
    window.show_wait(QStringLiteral("saving"));
    EXPECT_TRUE(child("Wait_panel")->isVisible());
    EXPECT_EQ(child<QLabel>("wait_activity")->text(), QStringLiteral("saving"));
    window.hide_wait();
    EXPECT_FALSE(child("Wait_panel")->isVisible());
    window.set_status_note(QStringLiteral("idle"));
    EXPECT_EQ(child<QLabel>("clk_note")->text(), QStringLiteral("idle"));
    EXPECT_EQ(child<QLabel>("dock_status")->text(), QStringLiteral("idle"));
    window.show_error_icon(QStringLiteral("A serious error has occured!"));
    EXPECT_TRUE(child("error_icon")->isVisible());
    EXPECT_EQ(child("error_icon")->toolTip(), QStringLiteral("A serious error has occured!"));
}

TEST_F(MainWindow, ClockStatusAndCaptionFollowTheScheduleAndTheCycle) {
    engine.apply_system_changes = false;
    clock::set_fixed(QDateTime(QDate(2026, 12, 21), QTime(10, 58, 20), QTimeZone::utc()));
    engine.FormCreate();
    engine.core.settings.Ctrl_combo = 1;
    engine.schedule.SCHK();
    ClockFace* face = child<ClockFace>("status_clock");
    EXPECT_EQ(face->next_check(), "11:03");
    engine.task_tick();
    EXPECT_EQ(face->time(), QTime(10, 58, 20));
    EXPECT_EQ(child<QLabel>("Sys_scroll")->text(), "...Idle - Monitoring Disabled...");
    // A fresh home lacks the owner's data: the status line says so.
    engine.core.settings.Ctrl_monitor = true;
    engine.task_tick();
    EXPECT_TRUE(child<QLabel>("Sys_scroll")->text().startsWith("Checking is currently disabled due to missing data in:"))
        << qPrintable(child<QLabel>("Sys_scroll")->text());

    engine.displays.working = true;
    engine.displays.publish();
    EXPECT_EQ(window.windowTitle(), "Orvane [working...]");
    engine.displays.working = false;
    engine.displays.publish();
    EXPECT_EQ(window.windowTitle(), "Orvane Assist");

    // A click on the clock reads now: the check starts and the status line says so.
    engine.reactions.set_processonline(true);
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_TRUE(engine.cycle_state.working());
    EXPECT_EQ(child<QLabel>("Sys_scroll")->text(), "...Connecting...");
    EXPECT_TRUE(engine.displays.clock_panel_shown);
    clock::set_fixed(std::nullopt);
}

TEST_F(MainWindow, DialupLinesShowTheEntrysStateAndError) {
    engine.apply_system_changes = false;
    engine.FormCreate();
    Settings& s = engine.core.settings;
    s.Server_DSL = false;
    s.dialup_mode = true;
    s.Server_connect = 0;
    dialer->error = 678;
    window.show();
    engine.task_tick();
    EXPECT_TRUE(child<QLabel>("clk_dialstate")->isVisible());
    EXPECT_EQ(child<QLabel>("clk_dialstate")->text(), "Disconnected");
    EXPECT_EQ(child<QLabel>("clk_stateerr")->text(), "678");
    EXPECT_TRUE(engine.core.logs.error_memo.lines().contains("Warning: Dialup Error [There is no answer] [TT1]"));
}

TEST_F(MainWindow, ManualResetResetsTheCycleAndOffersToEnd) {
    engine.apply_system_changes = false;
    engine.FormCreate();
    engine.core.settings.Ctrl_monitor = false;
    show_menu();
    child<QAbstractButton>("reset")->click();
    EXPECT_TRUE(engine.core.settings.Ctrl_monitor);
    EXPECT_TRUE(engine.cycle.conntimer.isActive());
    EXPECT_TRUE(ui.record.contains("ask: Do you want to shut down this copy of Orvane Assist? -> no"));
}

} // namespace
} // namespace orv::ui::test
