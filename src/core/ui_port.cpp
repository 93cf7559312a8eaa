#include "core/ui_port.h"

#include <cstdio>

namespace orv {

void RecordingUi::note(const QString& line) {
    if (keep_record) record.append(line);
}

void RecordingUi::show_message(Box kind, const QString& text) {
    static const char* names[] = {"info", "warning", "error"};
    note(QStringLiteral("box %1: %2").arg(QLatin1String(names[int(kind)]), text));
    if (keep_record) boxes.append(text);
    if (echo) std::fprintf(stderr, "orvane: %s\n", qPrintable(text));
}

bool RecordingUi::ask_yes_no(const QString& question) {
    bool a = default_answer;
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    note(QStringLiteral("ask: %1 -> %2").arg(question, a ? QStringLiteral("yes") : QStringLiteral("no")));
    if (echo)
        std::fprintf(stderr, "orvane: %s (answered %s)\n", qPrintable(question), a ? "yes" : "no");
    return a;
}

void RecordingUi::beep() { note(QStringLiteral("beep")); }
void RecordingUi::show_wait(const QString& activity) { note(QStringLiteral("wait: ") + activity); }
void RecordingUi::hide_wait() { note(QStringLiteral("wait hidden")); }
void RecordingUi::set_status_text(const QString& text) {
    status_text = text;
    note(QStringLiteral("status: ") + text);
}
void RecordingUi::show_error_icon(const QString& hint) { note(QStringLiteral("error icon: ") + hint); }
QString RecordingUi::choose_save_file(const QString& suggested_name) {
    note(QStringLiteral("save dialog: ") + suggested_name);
    return save_file_answer;
}
void RecordingUi::progress_step() { progress += 2; }
void RecordingUi::raise_window() { note(QStringLiteral("raise window")); }
void RecordingUi::open_panel(Panel panel) { note(QStringLiteral("open panel %1").arg(int(panel))); }
void RecordingUi::set_docked(bool docked) {
    note(docked ? QStringLiteral("docked") : QStringLiteral("undocked"));
}
void RecordingUi::hide_splash() { note(QStringLiteral("splash hidden")); }

} // namespace orv
