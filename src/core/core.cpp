/*
 * Reports caught failures to owner and logs, and brackets settings saves with trace lines.
 */
#include "core/core.h"

namespace orv {

void Core::handled_failure(const QString& box_text, const QString& warning_line,
                           const QString& trace_line) {
    if (settings.support_popupmsgs && !box_text.isEmpty())
        ui->show_message(UiPort::Box::Warning, box_text);
    warn(warning_line);
    trace(trace_line);
    // Comes last, so the saved trace includes the line just added.
    logs.save_debug_trace();
}

void Core::save_settings(const QString& caller_tag) {
    trace(caller_tag + QStringLiteral(" --> SCFG"));
    store.SCFG();
    trace(caller_tag + QStringLiteral(" <-- SCFG"));
}

} // namespace orv
