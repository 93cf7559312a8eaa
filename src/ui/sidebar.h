// The sidebar: the brand and error icon, the status area, the "Please Wait:" panel, the
// Assistant panel and the navigation panel with their two toggles, the docked status line and
// the window buttons. It asks the window for what its buttons open.
#pragma once

#include "core/ui_port.h"

#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orv {
class RosterDoor;
}

namespace orv::ui {

class AssistantPanel;
class StatusArea;

class Sidebar : public QFrame {
    Q_OBJECT
public:
    Sidebar(RosterDoor& roster, int width, QWidget* parent = nullptr);

    StatusArea* status_area() const { return status_area_; }

    // The navigation panel in front; the Assistant panel hidden.
    void show_menu();
    // Reloads the Assistant panel and shows the editing parts as "Enable Checking" asks.
    void refresh_assistant(bool checking);
    // "Enable Checking" on hides the Setup and Data buttons and says why.
    void apply_checking(bool on);

    void show_wait(const QString& activity);
    void hide_wait();
    // The status note, mirrored in the docked status line.
    void set_status_note(const QString& text);
    void show_error_icon(const QString& hint);
    // Docked, the status line shows and the dock button offers to undock.
    void set_docked(bool docked);
    // While the install wizard is on screen, the buttons that open a main tab do nothing.
    void set_wizard_visible(bool visible) { wizard_visible_ = visible; }

signals:
    // QFrame has a Panel of its own (a frame shape): the window's panels are named in full.
    void panel_requested(orv::Panel panel);
    // The support panel with or without its user-options page ("OutMsg" and "Runtime").
    void support_requested(bool user_options);
    void logs_requested();
    void debug_requested();
    void reset_requested();
    void dock_requested();
    void minimize_requested();
    void exit_requested();
    // Another Assistant's settings were loaded.
    void assistant_changed();

private:
    enum class Shown { Neither, Assistant, Menu };

    QFrame* build_matrix_pnl();
    void show_sidebar_panel(Shown which);
    // Every navigation button leaves the navigation panel in front; false when the wizard
    // (its flag is set by the install wizard, once there is one) blocks a button that opens a
    // main tab, and nothing changes.
    bool begin_navigation(bool opens_tab);

    StatusArea* status_area_ = nullptr;
    AssistantPanel* ctrl_panel_ = nullptr;
    QFrame* matrix_pnl_ = nullptr;
    QToolButton* assistant_toggle_ = nullptr;
    QToolButton* menu_toggle_ = nullptr;
    QWidget* setup_group_ = nullptr;
    QWidget* data_group_ = nullptr;
    QLabel* checking_note_ = nullptr;
    QToolButton* error_icon_ = nullptr;
    QFrame* Wait_panel_ = nullptr;
    QLabel* wait_activity_ = nullptr;
    QWidget* dock_status_row_ = nullptr;
    QLabel* dock_status_ = nullptr;
    QToolButton* dock_btn_ = nullptr;
    bool wizard_visible_ = false;
};

} // namespace orv::ui
