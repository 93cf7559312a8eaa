// The window that puts the sidebar and the panels together: its panels by tab, its style sheet,
// and the close.
#include "fixture.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>

namespace orv::ui::test {
namespace {

using MainWindow = WindowFixture;

// The state before anything is opened, without showing the window. The title must also return to
// its idle text once work is over.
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
    // The check on the last rule shows that the sheet was read to its end, not just that it was
    // found.
    EXPECT_TRUE(style.trimmed().endsWith(QStringLiteral(
        "QTabBar::tab:selected { background: #ffffff; color: #1d2733; font-weight: 600; }")));
}

TEST_F(MainWindow, OpenPanelWritesEachCaption) {
    // Caption and object name are listed separately because they differ, as for Support, whose
    // caption is "Settings". The entry for None stands between others, so it also tests closing a
    // panel that is open and opening one afterwards.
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
        // With no panel in front the name falls back to an empty string, which matches the empty
        // entry of None.
        EXPECT_EQ(front ? front->objectName() : QString(), QLatin1String(c.panel)) << int(c.index);
    }
    // Gives the two calls below something to leave alone: after 12 and -1 the tab and the caption
    // must still be those of Commands.
    window.open_panel(Panel::Commands);
    // Only a stored number can be outside the set.
    window.open_panel(static_cast<Panel>(12));
    window.open_panel(static_cast<Panel>(-1));
    EXPECT_EQ(window.open_tab(), Panel::Commands);
    EXPECT_EQ(window.panel_caption(), QStringLiteral("Cmds/Vars"));
}

TEST_F(MainWindow, PanelsShowTheSettingsEachTimeTheyOpen) {
    const struct {
        Panel tab;
        const char* field;
        // A pointer to a member lets one loop write and read a different setting for each panel.
        QString Settings::*setting;
    } cases[] = {
        {Panel::Me, "me_sms", &Settings::me_sms},
        {Panel::Agent, "agent_code", &Settings::agent_code},
        {Panel::Company, "co_zip", &Settings::co_zip},
    };
    for (const auto& c : cases) {
        // Set before the panel opens, because the fields are filled from the settings at that
        // moment.
        engine.settings.*c.setting = QStringLiteral("stored");
        window.open_panel(c.tab);
        auto* edit = child<QLineEdit>(c.field);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QStringLiteral("stored")) << c.field;
        // An edit that was never saved is gone when the panel opens again.
        edit->setText(QStringLiteral("typed"));
        window.hide_panel();
        window.open_panel(c.tab);
        // The same pointer is read again, so the panel and its field must outlive hide_panel; a
        // panel rebuilt on each opening would leave it dangling.
        EXPECT_EQ(edit->text(), QStringLiteral("stored")) << c.field;
        // The typed text must not have slipped into the settings either, or the field would only
        // seem to be restored.
        EXPECT_EQ(engine.settings.*c.setting, QStringLiteral("stored")) << c.field;
    }
}

TEST_F(MainWindow, CloseWhileBusyIsRefusedWithTheProcessingMessage) {
    window.show();
    // The flag alone makes close() return false. The window stays up, and closing stays unset, so
    // the program does not go on as if it were shutting down.
    engine.core.flags.busy = true;
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ui.boxes, QStringList{QStringLiteral(
                            "Orvane is currently processing mail - please try again later.")});
    EXPECT_FALSE(engine.core.flags.closing);

    // Idle again, with nothing in the outbox that exiting would lose: the settings question only.
    engine.core.flags.busy = false;
    // Answering no to the question about the settings does not stop the close. Exactly one
    // question is recorded, so the refused attempt above asked none.
    ui.answers = {false};
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ui.record.filter(QStringLiteral("ask:")).size(), 1);
}

// With no panel open, the panel area leads a new owner through the setup, step by step.
TEST_F(MainWindow, TheStartPageShowsWhatIsMissingAndOpensItsPanels) {
    window.show();
    window.open_panel(Panel::None);
    // Reads the state shown beside a step. The grid is the second item in the layout around the
    // button; the button's position gives the row, and the label in column 0 of that row carries
    // the state as its tooltip.
    const auto mark = [this](const char* step) {
        auto* b = child<QPushButton>(step);
        auto* grid = qobject_cast<QGridLayout*>(b->parentWidget()->layout()->itemAt(1)->layout());
        int row = 0, col = 0, rs = 0, cs = 0;
        grid->getItemPosition(grid->indexOf(b), &row, &col, &rs, &cs);
        return qobject_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->toolTip();
    };
    EXPECT_EQ(mark("start_Personal"), "Still to fill in");
    EXPECT_TRUE(child<QLabel>("start_summary")->text().startsWith("Fill in the steps"));
    Settings& s = engine.settings;
    // These three fields are enough to turn the personal step from "Still to fill in" to
    // "Complete".
    s.me_name = QStringLiteral("Jane Doe");
    s.me_email = QStringLiteral("jane@doe.example");
    s.me_mobile = QStringLiteral("jane@phone.example");
    // The settings were written behind the window's back, so the start page is left and opened
    // again to take them up.
    window.open_panel(Panel::Server);
    window.open_panel(Panel::None);
    EXPECT_EQ(mark("start_Personal"), "Complete");
    EXPECT_EQ(mark("start_Server"), "Still to fill in");

    child<QPushButton>("start_Server")->click();
    EXPECT_EQ(window.open_tab(), Panel::Server);
}

TEST_F(MainWindow, WithSlidingPanelsAPanelSlidesDownIntoPlace) {
    window.show();
    engine.settings.support_slidingpnls = true;
    window.open_panel(Panel::Company);
    QWidget* panel = window.current_panel();
    ASSERT_NE(panel, nullptr);
    // Looked up right after opening, while the slide is still running; the animation is a child of
    // the panel it moves.
    auto* slide = panel->findChild<QPropertyAnimation*>(QStringLiteral("panel_slide"));
    ASSERT_NE(slide, nullptr);
    // Qt counts y downwards, so a smaller start value means that the panel begins above its place.
    EXPECT_LT(slide->startValue().toPoint().y(), slide->endValue().toPoint().y());
    // Runs the event loop until the animation object is gone, not merely stopped. Without the wait
    // the geometry below would be read in mid-slide.
    EXPECT_TRUE(QTest::qWaitFor(
        [panel] { return !panel->findChild<QPropertyAnimation*>(QStringLiteral("panel_slide")); }));
    EXPECT_EQ(panel->geometry(), panel->parentWidget()->contentsRect());

    engine.settings.support_slidingpnls = false;
    window.open_panel(Panel::Server);
    // Searched without a name, so any property animation within the panel would fail the test, not
    // just panel_slide.
    EXPECT_EQ(window.current_panel()->findChild<QPropertyAnimation*>(), nullptr);
}

} // namespace
} // namespace orv::ui::test
