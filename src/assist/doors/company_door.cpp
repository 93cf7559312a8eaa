/*
 * Shows the panel the live settings and saves an edited copy, which replaces them whole before the
 * traced save runs.
 */
#include "assist/doors/company_door.h"

#include "assist/settings_edit.h"

namespace orv {

const Settings& EngineCompanyDoor::settings() const {
    return common_.edit.settings();
}

bool EngineCompanyDoor::save(const Settings& edited) {
    return common_.edit.apply([&](Settings& s) {
        s = edited;
        common_.save_between(QStringLiteral("SCO --> SCFG"), QStringLiteral("SCO <-- SCFG"));
    });
}

} // namespace orv
