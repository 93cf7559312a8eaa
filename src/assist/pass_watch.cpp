/*
 * Copies the window's pass signals into the pass record of the displays and publishes after each
 * change. A pass start resets the progress and the failure flag, the steps in between update them,
 * and the end uses the flag to decide whether the last failure stays in view.
 */
#include "assist/pass_watch.h"

#include "core/clock.h"

namespace orv {

PassWatch::PassWatch(WindowSignals& window, Displays& displays) : displays_(displays) {
    connect(&window, &WindowSignals::pass_started, this, &PassWatch::started);
    connect(&window, &WindowSignals::pass_assistant, this, &PassWatch::assistant);
    connect(&window, &WindowSignals::pass_progress, this, &PassWatch::progress);
    connect(&window, &WindowSignals::failure_reported, this, &PassWatch::failed);
    connect(&window, &WindowSignals::pass_ended, this, &PassWatch::ended);
    // A failure no stage caught ends the pass where it was.
    connect(&window, &WindowSignals::error_icon_shown, this, [this](const QString& hint) {
        // failed() stores the line and sets the flag first; the pass is then marked as stopped
        // without waiting for pass_ended.
        failed(QStringLiteral("Global Error [EAP1] ") + hint);
        displays_.pass.running = false;
        displays_.publish();
    });
}

void PassWatch::started() {
    Displays::Pass& p = displays_.pass;
    p.running = true;
    p.assistant.clear();
    p.n = p.of = 0;
    // The failure text itself stays: an earlier failure remains shown until ended() sees a pass
    // without one.
    failed_in_pass_ = false;
    displays_.publish();
}

void PassWatch::assistant(const QString& name) {
    Displays::Pass& p = displays_.pass;
    p.assistant = name;
    p.n = p.of = 0;
    displays_.publish();
}

void PassWatch::progress(PassStep step, int n, int of) {
    Displays::Pass& p = displays_.pass;
    p.step = step;
    p.n = n;
    p.of = of;
    displays_.publish();
}

void PassWatch::failed(const QString& line) {
    Displays::Pass& p = displays_.pass;
    p.failure = line;
    p.failed_at = clock::now();
    failed_in_pass_ = true;
    displays_.publish();
}

void PassWatch::ended() {
    Displays::Pass& p = displays_.pass;
    p.running = false;
    if (!failed_in_pass_) {
        p.failure.clear();
        p.failed_at = {};
    }
    displays_.publish();
}

} // namespace orv
