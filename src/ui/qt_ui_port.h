// The engine's port to a person, with real boxes and the main window.
#pragma once

#include "core/ui_port.h"
#include "ui/qt_dialogs.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace orv::ui {

class Notifier;
class Tagentpnl;
class Tsplashscreen;

class QtUiPort : public UiPort {
public:
    // The engine is built before its window, so the window comes later.
    void attach(Tagentpnl* window, Tsplashscreen* splash);
    // Where boxes go while no window of the program is in front; the window's tray unless a
    // test puts its own.
    void use_notifier(Notifier* notifier) { notifier_ = notifier; }
    void show_message(Box kind, const QString& text) override;
    bool ask_yes_no(const QString& question) override;
    void beep() override;
    Dialogs& dialogs() override { return dialogs_; }
    void process_events() override;
    void window_position(int& top, int& left) const override;
    int screen_dpi() const override;
    // The engine's signals go to the window and the splash once they are attached.
    void listen(WindowSignals& window) override;

    // The window to the front, restored if it was minimised.
    void raise_window();
    void set_docked(bool docked);

private:
    void show_wait(const QString& activity);
    void hide_wait();
    void set_status_text(const QString& text);
    void show_error_icon(const QString& hint);
    void show_mail_icon(MailIcon icon);
    void set_status_note(const QString& note);
    void progress_step();
    void open_panel(Panel panel);
    void layout_main_window();
    void hide_splash();
    void move_window(int top, int left);

    // Boxes belong to the main window once it shows, to the splash before.
    QWidget* box_parent() const;

    QtDialogs dialogs_;
    QPointer<Tagentpnl> window_;
    Notifier* notifier_ = nullptr;
    QPointer<Tsplashscreen> splash_;
    QObject links_; // the context of the signal links
};

} // namespace orv::ui
