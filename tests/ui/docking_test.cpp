// Docking: the window shrinks to the sidebar at the top right of the screen and comes back.
#include "fixture.h"

#include "ui/docking.h"

#include <QLabel>
#include <QScreen>

namespace orv::ui::test {
namespace {

using MainWindow = WindowFixture;

TEST_F(MainWindow, DockingShrinksToTheSidebarAtTheTopRightAndBack) {
    window.show();
    window.layout_main_window();
    const QRect avail = window.screen()->availableGeometry();
    const int undocked_width = window.width();
    // Makes sure there is a real difference in width to lose; a window already near the sidebar's
    // size would let the docked checks pass for nothing.
    EXPECT_GT(undocked_width, Tagentpnl::kSidebarWidth + 400);
    EXPECT_EQ(window.frameGeometry().center().x(), avail.center().x());

    window.open_panel(Panel::Server);
    child<QAbstractButton>("dock")->click();
    EXPECT_TRUE(window.docked());
    EXPECT_EQ(window.open_tab(), Panel::None);
    EXPECT_EQ(window.width(), Tagentpnl::kSidebarWidth);
    EXPECT_FALSE(child("panel_area")->isVisible());
    // QRect::right() is left + width - 1. Both sides use it, so the 1 cancels out and the gap is
    // exactly the margin.
    EXPECT_EQ(window.frameGeometry().right(), avail.right() - kDockMargin);
    EXPECT_EQ(window.frameGeometry().top(), avail.top() + kDockMargin);
    EXPECT_TRUE(child("dock_status")->isVisible());
    EXPECT_EQ(child<QLabel>("dock_status")->text(), QStringLiteral("Ready"));
    EXPECT_EQ(child("dock")->toolTip(), QStringLiteral("Undock Orvane"));

    // Opening a panel undocks the window, so of the two clicks below the first docks it again and
    // the second brings it back. Docking closes the debug panel too, hence no current panel at the
    // end.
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
    // Docks by a direct call, so the test does not depend on the button.
    window.set_docked(true);
    window.open_panel(Panel::Company);
    EXPECT_FALSE(window.docked());
    EXPECT_EQ(window.panel_caption(), QStringLiteral("Company"));
    EXPECT_TRUE(window.current_panel()->isVisible());
}

} // namespace
} // namespace orv::ui::test
