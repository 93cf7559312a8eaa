// The sidebar: its navigation, the checking switch that hides the editing buttons, the wait
// panel and the reset.
#include "fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

namespace orv::ui::test {
namespace {

using MainWindow = WindowFixture;
using StartedWindow = StartedWindowFixture;

TEST_F(MainWindow, NavigationButtonsOpenTheirPanelAndStayForTheNextClick) {
    // A button's caption, its panel's object name and the heading shown can all differ. "OutMsg"
    // and "Runtime" both open "support" under the heading "Settings", and only user_options tells
    // them apart.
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
        // The index stays up beside the opened panel, so the owner can go straight to another one,
        // while ctrl_panel gives way.
        EXPECT_TRUE(child("matrix_pnl")->isVisible()) << c.caption;
        EXPECT_FALSE(child("ctrl_panel")->isVisible()) << c.caption;
        // Stops the test here, because the next lines use the pointer.
        ASSERT_NE(window.current_panel(), nullptr) << c.caption;
        EXPECT_EQ(window.current_panel()->objectName(), QLatin1String(c.panel));
        EXPECT_EQ(window.panel_caption(), QLatin1String(c.name_label));
        if (QLatin1String(c.panel) == QLatin1String("support")) {
            EXPECT_EQ(window.support_panel()->user_options_shown(), c.user_options) << c.caption;
        }
    }
}

TEST_F(MainWindow, KeysOpenThePanelsTheirButtonsOpen) {
    window.show();
    QApplication::setActiveWindow(&window);
    // Key shortcuts work only in the active window, so the keys must not be sent before activation
    // has arrived.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        Qt::Key key;
        const char* panel;
    } keys[] = {
        {Qt::Key_C, "Control"}, {Qt::Key_P, "me"}, {Qt::Key_T, "test"}, {Qt::Key_L, "log_panel"}};
    for (const auto& k : keys) {
        QTest::keyClick(&window, k.key, Qt::AltModifier);
        ASSERT_NE(window.current_panel(), nullptr) << k.panel;
        EXPECT_EQ(window.current_panel()->objectName(), QLatin1String(k.panel));
    }
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.current_panel(), nullptr);
    // With checking on, the setup keys do nothing, as their buttons are gone.
    child<QCheckBox>("Ctrl_monitor")->click();
    // No panel is open at this point, so a null result means the key did nothing. Alt+C afterwards
    // shows that the keys as such still work and only the setup ones are off.
    QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(window.current_panel(), nullptr);
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(window.current_panel()->objectName(), QStringLiteral("Control"));
}

TEST_F(MainWindow, TheCloseButtonIsOutOfTheTabOrder) {
    window.show();
    EXPECT_EQ(child("appexit")->focusPolicy(), Qt::NoFocus);
    // Tab through the whole window: the focus never lands on it.
    window.activateWindow();
    // Gives the walk a known starting point inside the window.
    child("Ctrl_monitor")->setFocus();
    // The tab order is a ring with no end, so the walk needs a fixed number of steps.
    for (int i = 0; i < 80; ++i) {
        // With no focused widget the key goes to the window, so the walk continues instead of
        // sending a key to null.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                        Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), child("appexit"));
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
    // This button still works while the wizard is up, which shows that the block covers only some
    // of the index.
    button(QStringLiteral("Logs"))->click();
    EXPECT_EQ(window.current_panel()->objectName(), QStringLiteral("log_panel"));
}

TEST_F(MainWindow, EnableCheckingHidesSetupAndData) {
    window.show();
    auto* monitor = child<QCheckBox>("Ctrl_monitor");
    monitor->click();
    EXPECT_TRUE(engine.settings.Ctrl_monitor);
    // isVisible() is true only when every parent is visible too, so the menu has to be up before
    // the buttons are checked. Otherwise the hidden ones would pass for the wrong reason.
    show_menu();
    EXPECT_FALSE(button(QStringLiteral("Personal"))->isVisible());
    EXPECT_FALSE(button(QStringLiteral("Tasks"))->isVisible());
    EXPECT_TRUE(button(QStringLiteral("Control"))->isVisible());
    EXPECT_TRUE(child("checking_note")->isVisible());
    button(QStringLiteral("Overview"))->click();
    monitor->click();
    show_menu();
    EXPECT_FALSE(engine.settings.Ctrl_monitor);
    EXPECT_TRUE(button(QStringLiteral("Personal"))->isVisible());
    EXPECT_FALSE(child("checking_note")->isVisible());
}

TEST_F(StartedWindow, SettingsReadThatTurnsCheckingOnHidesTheSetupGroup) {
    window.show();
    IniFile ini;
    // The file is loaded first and one key changed, so that the rest of its content is written
    // back with it.
    ini.load(home.file(QStringLiteral("0A5.adf")));
    ini.set(QStringLiteral("CT"), QStringLiteral("MMP"), QStringLiteral("true"));
    ini.save(home.file(QStringLiteral("0A5.adf")));
    // The change was made in the file behind the window's back, so only this read can bring it in.
    // No click is involved: the buttons, the note and the check box must all follow the setting by
    // themselves.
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
    // Two lines are the least that can hold the pair. With a single line, first() and last() would
    // be the same one, and with none they may not be called.
    ASSERT_GE(trace.size(), 2);
    EXPECT_EQ(trace.first(), QStringLiteral("SUB --> SCFG"));
    EXPECT_EQ(trace.last(), QStringLiteral("SUB <-- SCFG"));
    // The view must show the same lines as the log, in the same order.
    EXPECT_EQ(view_text("testmemo"), trace.join(u'\n'));
}

TEST_F(MainWindow, SupportButtonOpensTheDebugPanel) {
    child<QAbstractButton>("show_support")->click();
    ASSERT_NE(window.current_panel(), nullptr);
    // Despite the button's name, this is not the "support" panel that "OutMsg" and "Runtime" open.
    EXPECT_EQ(window.current_panel()->objectName(), QStringLiteral("testpnl"));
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
    // One note goes to two labels, so both must change together.
    EXPECT_EQ(child<QLabel>("dock_status")->text(), QStringLiteral("idle"));
    window.show_error_icon(QStringLiteral("A serious error has occured!"));
    EXPECT_TRUE(child("error_icon")->isVisible());
    // The icon itself has no room for the message, so its text is carried by the tooltip.
    EXPECT_EQ(child("error_icon")->toolTip(), QStringLiteral("A serious error has occured!"));
}

TEST_F(MainWindow, ManualResetResetsTheCycleAndOffersToEnd) {
    // Set before FormCreate, so that start-up already runs with it off.
    engine.apply_system_changes = false;
    engine.FormCreate();
    // Turned off first, so the true value expected below can come only from the reset.
    engine.settings.Ctrl_monitor = false;
    show_menu();
    child<QAbstractButton>("reset")->click();
    EXPECT_TRUE(engine.settings.Ctrl_monitor);
    EXPECT_TRUE(engine.cycle.conntimer.isActive());
    // The record holds the question together with its answer. The answer is no, so the test covers
    // the offer to end and not the shutdown itself.
    EXPECT_TRUE(
        ui.record.contains("ask: Do you want to shut down this copy of Orvane Assist? -> no"));
}

} // namespace
} // namespace orv::ui::test
