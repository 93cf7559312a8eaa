/*
 * Links the Server panel to the mail accounts in the settings and to the dial-up connection.
 * Account changes pass the settings gate; dialling and hanging up go straight to Connectivity.
 */
#include "assist/doors/server_door.h"

#include "assist/roster_state.h"
#include "assist/settings_edit.h"

namespace orv {

const Settings& EngineServerDoor::settings() const {
    return common_.edit.settings();
}

bool EngineServerDoor::account_editable() const {
    return roster_.account_fields_enabled;
}

QStringList EngineServerDoor::dialup_entries() const {
    return connectivity_.entries;
}

bool EngineServerDoor::save(const Settings& edited) {
    return common_.edit.apply([&](Settings& s) {
        // Replaces every field, so edited must start as a full copy of settings(). The assignment
        // comes before the save so that the new values are the ones stored.
        s = edited;
        common_.save_between(QStringLiteral("SS --> SCFG"), QStringLiteral("SS <-- SCFG"));
    });
}

std::optional<Connectivity::DialInfo> EngineServerDoor::dial_info() {
    Connectivity::DialInfo info;
    if (!connectivity_.dial_info(info)) return std::nullopt;
    return info;
}

void EngineServerDoor::dial() {
    connectivity_.dial_clicked();
}

void EngineServerDoor::hang_up() {
    connectivity_.hangup_clicked();
}

const LogList& EngineServerDoor::server_log() const {
    return common_.core.logs.dial_text;
}

} // namespace orv
