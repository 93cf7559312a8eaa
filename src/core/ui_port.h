// Everything the engine asks of a person goes through this port, so the engine runs the same with
// a window, headless, or under test. What it only shows goes out as WindowSignals.
#pragma once

#include "core/dialogs.h"
#include "core/panel.h"
#include "core/window_signals.h"

#include <QString>
#include <QStringList>
#include <deque>

namespace orv {

class UiPort {
public:
    enum class Box { Info, Warning, Error };

    virtual ~UiPort() = default;

    virtual void show_message(Box kind, const QString& text) = 0;
    // A Yes/No confirmation; true is Yes. No is the default: Enter or Space answer it.
    virtual bool ask_yes_no(const QString& question) = 0;
    virtual void beep() = 0;
    // Files, folders and picks from a list.
    virtual Dialogs& dialogs() = 0;
    // Lets the window repaint and answer during long work on the one thread.
    virtual void process_events() {}
    // Where the window stands, and the screen's resolution; a port without a window answers 0, 0
    // and 96.
    virtual void window_position(int& top, int& left) const { top = left = 0; }
    virtual int screen_dpi() const { return 96; }

    // The core's signals, once at its construction: the port shows them or records them.
    virtual void listen(WindowSignals& window) = 0;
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
    Dialogs& dialogs() override { return script; }
    void listen(WindowSignals& window) override;

    // The dialogs answer from here, and note their questions in the record.
    ScriptedDialogs script{record};
    QString status_text;

private:
    void note(const QString& line);
};

} // namespace orv
