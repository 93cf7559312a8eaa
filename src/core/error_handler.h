// The handler of failures that no stage caught: it reports them, saves the logs and resets the
// mail cycle so the program goes on.
#pragma once

#include "core/core.h"

namespace orv {

// What the handler asks of the layers that own the mail cycle and the schedule, so the program
// goes on after a failure.
class ErrorRecovery {
public:
    virtual ~ErrorRecovery() = default;
    // The mail cycle back to idle, its timers stopped (RECK).
    virtual void reset_mail_cycle() = 0;
    // The minute the schedule takes as its last check.
    virtual void set_last_check_minute(int minute) = 0;
};

class GlobalErrorHandler {
public:
    GlobalErrorHandler(Core& core, ErrorRecovery& recovery) : core_(core), recovery_(recovery) {}

    // Installed once start-up has finished; before that, failures are not handled here.
    bool installed = false;

    void handle(const QString& message);

private:
    void write_or_note(const QString& file, const QStringList& lines);

    Core& core_;
    ErrorRecovery& recovery_;
    bool handling_ = false;
};

} // namespace orv
