// The main window: the sidebar with the status area, the Assistant and navigation panels, and the
// panel area that shows one panel at a time. A shell over the engine; it holds no state of its own
// beyond what is on screen.
#pragma once

#include "core/ui_port.h"
#include "ui/panel_frame.h"
#include "ui/support_panel.h"

#include <QFrame>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace orv {
class Engine;
class LogList;
} // namespace orv

namespace orv::ui {

class AssistantPanel;
class ClockFace;
class LogView;

class Tagentpnl : public QMainWindow {
    Q_OBJECT
public:
    explicit Tagentpnl(Engine& engine, QWidget* parent = nullptr);
    ~Tagentpnl() override;

    static constexpr int kSidebarWidth = 252;
    static constexpr int kPanelWidth = 708;
    static constexpr int kHeight = 660;
    static constexpr int kTabCount = 12;
    static constexpr int kDockMargin = 5;

    Engine& engine() { return engine_; }

    // "Orvane [working...]" while a mail pass runs, "Orvane Assist" otherwise.
    void set_working(bool running);

    // Opens a panel of the main tab set; Panel::None hides whatever is open. A value outside
    // the set is ignored.
    void open_panel(Panel panel);
    void hide_panel() { open_panel(Panel::None); }
    // The main tab chosen; the log, communication and debug panels choose none.
    Panel open_tab() const { return open_tab_; }
    QString panel_caption() const;
    // The panel in front of the panel area, or nullptr when none is open.
    QWidget* current_panel() const;
    PanelFrame* panel(Panel which) const;
    SupportPanel* support_panel() const { return support_; }

    // The support panel with or without its user-options page ("OutMsg" and "Runtime").
    void open_support(bool user_options);
    void open_log_panel();
    void open_comm_logs();
    void open_debug_panel();

    // Start-up sizing: the undocked size, centred, with no panel open.
    void layout_main_window();
    void set_docked(bool docked);
    bool docked() const { return docked_; }

    void show_wait(const QString& activity);
    void hide_wait();
    void set_status_text(const QString& text);
    // The status note, mirrored in the docked status label.
    void set_status_note(const QString& text);
    void show_error_icon(const QString& hint);
    void show_mail_activity(UiPort::MailIcon icon);

    // Reloads the Assistant panel from the settings.
    void refresh_assistant();
    // Another Assistant's settings are loaded: the open panel shows them instead.
    void reload_panel();
    // The master log tabs: "Master Log" and each Assistant of the roster in order; tab 0 chosen.
    void show_log_tabs(const QStringList& roster_names);
    // Tab 0 shows the master log, any other the lines of that tab's Assistant.
    void show_log_tab(int index);
    // Brings every log view up to its log (the refresh timer does this every 250 ms).
    void refresh_logs();
    // The clock, the status line, the dial-up lines and the caption as the schedule and the
    // mail cycle left them.
    void show_displays();

    // While the install wizard is on screen, docking and the navigation buttons do nothing.
    void set_wizard_visible(bool visible) { wizard_visible_ = visible; }

signals:
    // The status clock was clicked: start a check now.
    void read_now_requested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* build_sidebar();
    QWidget* build_status_area();
    QFrame* build_matrix_pnl();
    QWidget* build_panel_area();
    PanelFrame* make_panel(Panel which);
    QWidget* build_log_panel();
    QWidget* build_comm_panel();
    QWidget* build_testpnl();
    LogView* add_view(const LogList& log, const QString& name);

    // Every navigation button first hides the Assistant and navigation panels.
    void navigate(const std::function<void()>& open, bool by_index);
    void show_sidebar_panel(QWidget* which);
    void show_page(QWidget* page, const QString& caption, Panel tab);
    void apply_checking(bool on);
    void manual_reset();
    void dock_clicked();
    void guarded(const std::function<void()>& work);

    Engine& engine_;

    QWidget* sidebar_ = nullptr;
    QWidget* panel_area_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* sys_pnlname_ = nullptr;
    QWidget* panel_header_ = nullptr;
    QToolButton* hide_panel_btn_ = nullptr;
    std::array<QWidget*, kTabCount> tab_pages_{};
    SupportPanel* support_ = nullptr;
    QWidget* log_panel_ = nullptr;
    QWidget* comm_panel_ = nullptr;
    QWidget* testpnl_ = nullptr;

    AssistantPanel* ctrl_panel_ = nullptr;
    QFrame* matrix_pnl_ = nullptr;
    QToolButton* assistant_toggle_ = nullptr;
    QToolButton* menu_toggle_ = nullptr;
    QWidget* setup_group_ = nullptr;
    QWidget* data_group_ = nullptr;
    QLabel* checking_note_ = nullptr;

    QLabel* Sys_scroll_ = nullptr;
    QLabel* clk_note_ = nullptr;
    QLabel* clk_statenote_ = nullptr;
    QLabel* clk_stateerr_ = nullptr;
    ClockFace* status_clock_ = nullptr;
    QLabel* clk_dialstate_ = nullptr;
    QLabel* clk_count_ = nullptr;
    QString shown_status_;
    QToolButton* error_icon_ = nullptr;
    QFrame* Wait_panel_ = nullptr;
    QLabel* wait_activity_ = nullptr;
    QLabel* dock_status_ = nullptr;
    QToolButton* dock_btn_ = nullptr;

    std::vector<LogView*> views_;
    QTabBar* logtab_ = nullptr;
    QStackedWidget* master_stack_ = nullptr;
    QPlainTextEdit* Active_log_ = nullptr;
    quint64 active_log_revision_ = 0;
    QTimer log_timer_;

    Panel open_tab_ = Panel::None;
    bool docked_ = false;
    bool wizard_visible_ = false;
};

} // namespace orv::ui
