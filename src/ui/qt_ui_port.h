// The engine's port to a person, with real boxes and the main window.
#pragma once

#include "core/ui_port.h"

#include <QPointer>
#include <functional>

class QWidget;

namespace orv::ui {

class Tagentpnl;
class Tsplashscreen;

class QtUiPort : public UiPort {
public:
    // The engine is built before its window, so the window comes later.
    void attach(Tagentpnl* window, Tsplashscreen* splash);
    // Asked at each progress step whether the connection watcher has seen the computer on-line.
    void set_online_probe(std::function<bool()> probe) { online_probe_ = std::move(probe); }

    void show_message(Box kind, const QString& text) override;
    bool ask_yes_no(const QString& question) override;
    void beep() override;
    void show_wait(const QString& activity) override;
    void hide_wait() override;
    void set_status_text(const QString& text) override;
    void show_error_icon(const QString& hint) override;
    void show_mail_icon(MailIcon icon) override;
    void set_status_note(const QString& note) override;
    QString choose_save_file(const QString& suggested_name) override;
    void process_events() override;

    void progress_step() override;
    void raise_window() override;
    void open_panel(Panel panel) override;
    void layout_main_window() override;
    void set_docked(bool docked) override;
    void hide_splash() override;
    void move_window(int top, int left) override;
    void window_position(int& top, int& left) const override;
    int screen_dpi() const override;

private:
    // Boxes belong to the main window once it shows, to the splash before.
    QWidget* box_parent() const;

    QPointer<Tagentpnl> window_;
    QPointer<Tsplashscreen> splash_;
    std::function<bool()> online_probe_;
};

} // namespace orv::ui
