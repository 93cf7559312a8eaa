// Everything the engine asks of a person goes through this port, so the engine runs the same with
// a window, headless, or under test.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>

namespace orv {

// The panels of the window's main tab set. The values are the tab indexes, the number the
// `Starttab` setting stores; None is the empty panel area.
enum class Panel {
    Me = 0,
    Agent = 1,
    Server = 2,
    Commands = 3,
    Tasks = 4,
    Item = 5,
    Controls = 6,
    Test = 7,
    Support = 8,
    None = 9,
    Watch = 10,
    Company = 11,
};

class UiPort {
public:
    enum class Box { Info, Warning, Error };

    virtual ~UiPort() = default;

    virtual void show_message(Box kind, const QString& text) = 0;
    // A Yes/No confirmation; true is Yes.
    virtual bool ask_yes_no(const QString& question) = 0;
    virtual void beep() = 0;
    // The busy panel "Please Wait:" with a one-word activity.
    virtual void show_wait(const QString& activity) = 0;
    virtual void hide_wait() = 0;
    // The scrolling status text of the status area.
    virtual void set_status_text(const QString& text) = 0;
    // The error icon of the navigation panel, with its hint.
    virtual void show_error_icon(const QString& hint) = 0;
    // A save dialog; empty when the owner cancels.
    virtual QString choose_save_file(const QString& suggested_name) = 0;
    // Lets the window repaint and answer during long work on the one thread.
    virtual void process_events() {}

    // The mail engine's activity: the connection and status icons, and the status note.
    enum class MailIcon { Get, Process, Send, NotConnected };
    virtual void show_mail_icon(MailIcon /*icon*/) {}
    virtual void set_status_note(const QString& /*note*/) {}

    // Window steps of the start-up and the close; a port without a window ignores them.
    virtual void progress_step() {}
    virtual void raise_window() {}
    virtual void open_panel(Panel /*panel*/) {}
    virtual void layout_main_window() {}
    virtual void set_docked(bool /*docked*/) {}
    virtual void hide_splash() {}
    virtual void move_window(int /*top*/, int /*left*/) {}
    virtual void window_position(int& top, int& left) const { top = left = 0; }
    virtual int screen_dpi() const { return 96; }
};

// A port without a window: records every call as a line, answers questions from a script.
class RecordingUi : public UiPort {
public:
    // Each question takes the next scripted answer; when the script is empty, the default.
    std::deque<bool> answers;
    bool default_answer = false;
    // Echo boxes and questions to standard error (the headless run does).
    bool echo = false;
    // A run of months must not keep every status text: off, nothing is recorded.
    bool keep_record = true;

    QStringList record;
    QStringList boxes;
    int progress = 0;

    void show_message(Box kind, const QString& text) override;
    bool ask_yes_no(const QString& question) override;
    void beep() override;
    void show_wait(const QString& activity) override;
    void hide_wait() override;
    void set_status_text(const QString& text) override;
    void show_error_icon(const QString& hint) override;
    QString choose_save_file(const QString& suggested_name) override;
    void progress_step() override;
    void raise_window() override;
    void open_panel(Panel panel) override;
    void set_docked(bool docked) override;
    void hide_splash() override;

    QString save_file_answer; // what choose_save_file returns
    QString status_text;

private:
    void note(const QString& line);
};

} // namespace orv
