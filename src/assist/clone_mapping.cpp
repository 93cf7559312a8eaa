/*
 * Carries the mail account between the main Assistant and its clones by way of the copy in the
 * roster. take_main_account_copy() fills that copy from the settings; apply() later writes it over
 * a clone's account fields, so a clone gets whatever was copied last.
 */
#include "assist/clone_mapping.h"

namespace orv {

CloneMapping::CloneMapping(Settings& settings, Core& core, RosterState& roster, Tasks& tasks)
    : settings_(settings), core_(core), roster_(roster), tasks_(tasks) {}

void CloneMapping::apply() {
    if (core_.flags.starting) return;
    Settings& s = settings_;
    if (s.AgentClone) {
        const magent& m = roster_.main_account_copy;
        s.agent_monitoremail = m.agent_monitoremail;
        for (auto [which, a] :
             {std::pair{AccountOf::Pop, m.pop}, std::pair{AccountOf::Smtp, m.smtp}}) {
            // An empty security value in the copy gives way to the one already in the settings.
            if (a.security.isEmpty()) a.security = mail_account(s, which).security;
            set_mail_account(s, which, a);
        }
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
    m.pop = mail_account(s, AccountOf::Pop);
    m.smtp = mail_account(s, AccountOf::Smtp);
    m.SMTP_AuthType = s.SMTP_AuthType;
    // The copy holds this switch as a number; apply() takes whatever is not 0 as on.
    m.Server_DSL = s.Server_DSL ? -1 : 0;
    m.Server_connect = s.Server_connect;
}

} // namespace orv
