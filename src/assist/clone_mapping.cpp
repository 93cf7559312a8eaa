#include "assist/clone_mapping.h"

namespace orv {

CloneMapping::CloneMapping(Core& core, RosterState& roster, Tasks& tasks)
    : core_(core), roster_(roster), tasks_(tasks) {}

void CloneMapping::apply() {
    if (core_.flags.starting) return;
    Settings& s = core_.settings;
    if (s.AgentClone) {
        const magent& m = roster_.main_account_copy;
        s.agent_monitoremail = m.agent_monitoremail;
        s.POP_host = m.POP_host;
        s.pop_password = m.pop_password;
        s.POP_port = m.POP_port;
        s.POP_userID = m.POP_userID;
        s.SMTP_host = m.SMTP_host;
        s.SMTP_password = m.SMTP_password;
        s.SMTP_port = m.SMTP_port;
        s.SMTP_userID = m.SMTP_userID;
        if (!m.POP_security.isEmpty()) s.POP_security = m.POP_security;
        if (!m.SMTP_security.isEmpty()) s.SMTP_security = m.SMTP_security;
        s.SMTP_AuthType = m.SMTP_AuthType;
        s.Server_connect = m.Server_connect;
        s.Server_DSL = m.Server_DSL != 0;
        roster_.account_fields_enabled = false;
    } else if (roster_.sub_loaded) {
        tasks_.assistant_loaded();
        roster_.account_fields_enabled = true;
    }
}

void CloneMapping::take_main_account_copy() {
    const Settings& s = core_.settings;
    magent& m = roster_.main_account_copy;
    m.agent_monitoremail = s.agent_monitoremail;
    m.POP_host = s.POP_host;
    m.pop_password = s.pop_password;
    m.POP_port = s.POP_port;
    m.POP_userID = s.POP_userID;
    m.SMTP_host = s.SMTP_host;
    m.POP_security = s.POP_security;
    m.SMTP_security = s.SMTP_security;
    m.SMTP_password = s.SMTP_password;
    m.SMTP_port = s.SMTP_port;
    m.SMTP_userID = s.SMTP_userID;
    m.SMTP_AuthType = s.SMTP_AuthType;
    m.Server_DSL = s.Server_DSL ? -1 : 0;
    m.Server_connect = s.Server_connect;
}

} // namespace orv
