/*
 * Serves runs without a window by passing their calls on to the timer, schedule, mail cycle, data
 * file and logs. Stopping has two halves: stop_checking() stops the task timer, while
 * request_stop() only raises a flag for the pass under way.
 */
#include "assist/doors/run_door.h"

#include "assist/data_file.h"
#include "assist/mail_cycle.h"
#include "assist/schedule.h"
#include "mail/mail_engine.h"

#include <QTimer>

namespace orv {

void EngineRunDoor::stop_checking() {
    task_timer_.stop();
}

void EngineRunDoor::read_now() {
    schedule_.read_now(false);
}

bool EngineRunDoor::in_pass() const {
    return cycle_.in_pass();
}

void EngineRunDoor::request_stop() {
    // Returns at once; in_pass() tells whether the pass is still running.
    cycle_.stop_requested = true;
}

void EngineRunDoor::save_settings(const QString& trace_line) {
    core_.trace(trace_line);
    data_file_.SCFG();
}

QString EngineRunDoor::last_reason() const {
    return mail_.last_reason();
}

QStringList EngineRunDoor::warning_lines() const {
    return core_.logs.error_memo.lines();
}

QString EngineRunDoor::home_path() const {
    return core_.home.path();
}

void EngineRunDoor::trace(const QString& line) {
    core_.trace(line);
}

} // namespace orv
