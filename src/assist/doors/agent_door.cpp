/*
 * Gives the panel the live settings and the roster's view of the account, and carries an edited
 * copy back through the shared settings edit.
 */
#include "assist/doors/agent_door.h"

#include "assist/roster_state.h"
#include "assist/settings_edit.h"

namespace orv {

const Settings& EngineAgentDoor::settings() const {
    return common_.edit.settings();
}

AgentDoor::View EngineAgentDoor::view() const {
    return View{roster_.account_fields_enabled, roster_.sub_loaded, roster_.subagentname};
}

bool EngineAgentDoor::save(const Settings& edited) {
    return common_.edit.apply([&](Settings& s) {
        // The whole of the settings is replaced before either save runs, so both saves find the
        // edited values.
        s = edited;
        common_.save_task_files();
        common_.save_between(QStringLiteral("SA --> SCFG"), QStringLiteral("sa <-- SCFG"));
    });
}

} // namespace orv
