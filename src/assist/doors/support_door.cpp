/*
 * Shows the support panel its settings and counters and carries its edits back. Reads go straight
 * to the shared state, while changes run inside common_.edit.apply, whose bool the caller gets.
 * Saving ends by reading the data file again.
 */
#include "assist/doors/support_door.h"

#include "assist/counters.h"
#include "assist/data_file.h"
#include "assist/settings_edit.h"

namespace orv {

const Settings& EngineSupportDoor::settings() const {
    return common_.edit.settings();
}

SupportDoor::CounterView EngineSupportDoor::counters() const {
    return CounterView{counters_.counter_val(), counters_.letter_editable,
                       counters_.arrows_enabled};
}

bool EngineSupportDoor::counter_arrow(bool up) {
    return common_.edit.apply([&](Settings&) { counters_.arrows_click(up); });
}

bool EngineSupportDoor::reset_counter() {
    return common_.edit.apply([&](Settings&) { counters_.counter_reset(); });
}

bool EngineSupportDoor::reset_file_reference() {
    return common_.edit.apply([&](Settings&) { counters_.fileref_reset(); });
}

bool EngineSupportDoor::save(const Settings& edited) {
    return common_.edit.apply([&](Settings& s) {
        // The edit goes in before the save, so the file gets the new values; RCFG run any earlier
        // would bring the old ones back.
        s = edited;
        common_.save_between(QStringLiteral("SUPS --> SCFG"), QStringLiteral("SUPS <-- SCFG"));
        common_.core.trace(QStringLiteral("SUPS --> RCFG"));
        common_.data_file.RCFG();
        common_.core.trace(QStringLiteral("SUPS <-- RCFG"));
    });
}

} // namespace orv
