/*
 * Shared helpers behind the doors, so that failures and settings saves take the same route
 * whichever panel asks.
 */
#include "assist/doors/panel_door.h"

#include "assist/data_file.h"
#include "assist/engine_wires.h"
#include "assist/settings_edit.h"
#include "core/error_handler.h"

namespace orv {

void DoorCommon::unhandled(const QString& message) {
    if (handler.installed)
        handler.handle(message);
    else
        core.ui->show_message(UiPort::Box::Error, message);
}

void DoorCommon::save_between(const QString& before, const QString& after) {
    core.trace(before);
    // The closing line is traced only if SCFG() returns; an exception from it leaves the first
    // line alone in the trace.
    data_file.SCFG();
    core.trace(after);
}

void DoorCommon::save_task_files() {
    task_files_->save_task_files();
}

} // namespace orv
