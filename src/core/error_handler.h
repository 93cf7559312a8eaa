// The handler of failures that no stage caught: it reports them, saves the logs and resets the
// mail cycle so the program goes on.
#pragma once

#include "core/core.h"

#include <functional>

namespace orv {

class GlobalErrorHandler {
public:
    explicit GlobalErrorHandler(Core& core) : core_(core) {}

    // Filled in by the layers that own the mail cycle and the schedule.
    std::function<void()> reset_mail_cycle;        // RECK
    std::function<void(int)> set_last_check_minute; // schedule

    // Installed once start-up has finished; before that, failures are not handled here.
    bool installed = false;

    void handle(const QString& message);

private:
    void write_or_note(const QString& file, const QStringList& lines);

    Core& core_;
    bool handling_ = false;
};

} // namespace orv
