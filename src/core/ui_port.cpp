/*
 * Plays the person and the window for the engine: questions are answered from a queue, and what
 * would be shown becomes lines in `record`. Calls arrive through the UiPort methods, signals
 * through the connections made in listen, and both end in note, so the record keeps them in the
 * order they happened. Status text and progress are also kept as plain values, which are updated
 * even when recording is off.
 */
#include "core/ui_port.h"

#include <cstdio>

namespace orv {

void RecordingUi::note(const QString& line) {
    if (keep_record) record.append(line);
}

void RecordingUi::show_message(Box kind, const QString& text) {
    // Indexed by the value of Box, so the order must stay Info, Warning, Error.
    static const char* names[] = {"info", "warning", "error"};
    // Both arguments go in with one arg call, so a "%1" inside the text is left as it is.
    note(QStringLiteral("box %1: %2").arg(QLatin1String(names[int(kind)]), text));
    if (keep_record) boxes.append(text);
    if (echo) std::fprintf(stderr, "orvane: %s\n", qPrintable(text));
}

bool RecordingUi::ask_yes_no(const QString& question) {
    bool a = default_answer;
    // Each answer is used once; with {true} queued, the first question gets yes and the next
    // default_answer.
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    note(QStringLiteral("ask: %1 -> %2")
             .arg(question, a ? QStringLiteral("yes") : QStringLiteral("no")));
    if (echo)
        std::fprintf(stderr, "orvane: %s (answered %s)\n", qPrintable(question), a ? "yes" : "no");
    return a;
}

void RecordingUi::beep() {
    note(QStringLiteral("beep"));
}

// The connections have no receiver object to end them, so they last as long as `window`, and this
// port must outlive its signals. A second call would record each signal twice.
void RecordingUi::listen(WindowSignals& window) {
    auto line = [this](const QString& l) { note(l); };
    QObject::connect(&window, &WindowSignals::wait_shown, [line](const QString& activity) {
        line(QStringLiteral("wait: ") + activity);
    });
    QObject::connect(&window, &WindowSignals::wait_hidden,
                     [line] { line(QStringLiteral("wait hidden")); });
    QObject::connect(&window, &WindowSignals::status_text_changed, [this](const QString& text) {
        status_text = text;
        note(QStringLiteral("status: ") + text);
    });
    QObject::connect(&window, &WindowSignals::error_icon_shown,
                     [line](const QString& hint) { line(QStringLiteral("error icon: ") + hint); });
    QObject::connect(&window, &WindowSignals::progress_stepped, [this] { progress += 2; });
    QObject::connect(&window, &WindowSignals::panel_requested, [line](Panel panel) {
        line(QStringLiteral("open panel %1").arg(int(panel)));
    });
    QObject::connect(&window, &WindowSignals::docked_changed, [line](bool docked) {
        line(docked ? QStringLiteral("docked") : QStringLiteral("undocked"));
    });
    QObject::connect(&window, &WindowSignals::splash_hide_requested,
                     [line] { line(QStringLiteral("splash hidden")); });
}

} // namespace orv
