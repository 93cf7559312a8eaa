// What the engine shows in the window without asking anyone: the status texts and icons, the busy
// note, and the window's own steps at start-up. The window connects to these; a run without a
// window records them or lets them pass.
#pragma once

#include "core/panel.h"

#include <QObject>
#include <QString>

namespace orv {

// The mail engine's activity icon.
enum class MailIcon { Get, Process, Send, NotConnected, Attach, Find };

// What a mail pass is doing: reading the Assistant's mailbox, looking through the watch mailbox,
// or sending the outbox.
enum class PassStep { Reading, Watching, Sending };

class WindowSignals : public QObject {
    Q_OBJECT
signals:
    // The busy panel "Please Wait:" with a one-word activity, and its end.
    void wait_shown(const QString& activity);
    void wait_hidden();
    // The scrolling status text of the status area.
    void status_text_changed(const QString& text);
    // The error icon of the navigation panel, with its hint.
    void error_icon_shown(const QString& hint);
    // The connection and status icons, and the status note beside them.
    void mail_icon_shown(orv::MailIcon icon);
    void status_note_changed(const QString& note);

    // A mail pass over the Assistants: its start, the Assistant it serves, how far a step has
    // come (item n of `of`), and its end.
    void pass_started();
    void pass_assistant(const QString& name);
    void pass_progress(orv::PassStep step, int n, int of);
    void pass_ended();
    // A line of the warning log ("Error: ... [GM_e3]").
    void failure_reported(const QString& warning_line);

    // Start-up and close: a step of the splash's bar, the panel to show, the window laid out
    // (docked or not), the splash gone, the window at its saved place.
    void progress_stepped();
    void panel_requested(orv::Panel panel);
    void layout_requested();
    void docked_changed(bool docked);
    void splash_hide_requested();
    void move_requested(int top, int left);
};

} // namespace orv
