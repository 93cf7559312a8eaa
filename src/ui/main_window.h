// The main window: puts the sidebar and the panel area together, shows one panel at a time, and
// docks. A shell over the engine; it holds no state of its own beyond what is on screen.
#pragma once

#include "core/ui_port.h"
#include "ui/panel_frame.h"
#include "ui/support_panel.h"

#include <QMainWindow>
#include <QTimer>
#include <array>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace orv {
class Engine;
struct Doors;
struct Installer;
} // namespace orv

namespace orv::ui {

class CommLogsPanel;
class DebugPanel;
class LogPanel;
class Notifier;
class SelfTestCard;
class Sidebar;
class StartPage;
class StatusArea;
class Tray;
class WizardPad;
class WizardPanel;

class Tagentpnl : public QMainWindow {
    Q_OBJECT
public:
    // The install wizard and its self-test are the set-up layer's, built over the same engine.
    Tagentpnl(Engine& engine, Installer& installer, QWidget* parent = nullptr);
    ~Tagentpnl() override;

    static constexpr int kSidebarWidth = 252;
    static constexpr int kPanelWidth = 708;
    static constexpr int kHeight = 660;
    static constexpr int kTabCount = 12;

    // What the panels and the port go through.
    const Doors& doors() const;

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
    // Where boxes go while no window of the program is in front: the tray's notifications.
    Notifier& notifier() const;
    // Shown, restored and in front.
    void bring_to_front();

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
    void show_mail_activity(MailIcon icon);

    // Reloads the Assistant panel from the settings.
    void refresh_assistant();
    // Another Assistant's settings are loaded: the open panel shows them instead.
    void reload_panel();
    // The master log tabs: "Master Log" and each Assistant of the roster in order; tab 0 chosen.
    void show_log_tabs(const QStringList& roster_names);
    // Brings every log view up to its log (the refresh timer does this every 250 ms).
    void refresh_logs();
    // The clock, the status line, the dial-up lines and the caption as the schedule and the
    // mail cycle left them.
    void show_displays();

    // While the install wizard is on screen, docking and the navigation buttons do nothing.
    void set_wizard_visible(bool visible);
    WizardPanel* wizard_page() const { return wizard_page_; }
    // The e-mail engine self-test on a page of its own, from the Settings panel.
    void open_self_test();
    WizardPad* wizard_pad() const { return pad_; }

signals:
    // The status clock was clicked: start a check now.
    void read_now_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void connect_sidebar();
    QWidget* build_panel_area();
    PanelFrame* make_panel(Panel which);
    void show_page(QWidget* page, const QString& caption, Panel tab);
    // "Enable Sliding Panel": the panel slides down into place instead of appearing at once.
    void slide_in(QWidget* page);
    void manual_reset();
    void dock_clicked();
    // The wizard opened, closed, or sent the owner to a panel: the window follows.
    void follow_wizard();
    // The owner declined the terms of use: the program ends without the closing questions.
    void quit_now();
    Engine& engine_;
    Installer& installer_;
    const Doors& doors_;

    Sidebar* sidebar_ = nullptr;
    QWidget* panel_area_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QLabel* sys_pnlname_ = nullptr;
    QLabel* sys_pnltitle_ = nullptr;
    QWidget* panel_header_ = nullptr;
    QToolButton* hide_panel_btn_ = nullptr;
    std::array<QWidget*, kTabCount> tab_pages_{};
    SupportPanel* support_ = nullptr;
    LogPanel* log_panel_ = nullptr;
    CommLogsPanel* comm_panel_ = nullptr;
    DebugPanel* testpnl_ = nullptr;
    SelfTestCard* etest_card_ = nullptr;
    WizardPanel* wizard_page_ = nullptr;
    QWidget* self_test_page_ = nullptr;
    WizardPad* pad_ = nullptr;
    QTimer log_timer_;
    Tray* tray_ = nullptr;
    StartPage* start_page_ = nullptr;

    Panel open_tab_ = Panel::None;
    bool docked_ = false;
    bool wizard_visible_ = false;
    bool wizard_in_front_ = false;
};

} // namespace orv::ui
