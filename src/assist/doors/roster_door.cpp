/*
 * Connects the sidebar's Assistant panel to the settings in force, the roster and the mail engine.
 * Changes to settings, and the roster actions that load or save them, run inside
 * common_.edit.apply(), whose false result tells the panel that nothing ran. Selecting a row skips
 * that gate and only writes the shared RosterState.
 */
#include "assist/doors/roster_door.h"

#include "assist/data_file_names.h"
#include "assist/roster.h"
#include "assist/settings_edit.h"
#include "assist/switch_reactions.h"
#include "mail/mail_engine.h"

namespace orv {

EngineRosterDoor::EngineRosterDoor(DoorCommon& common, Roster& roster, RosterState& state,
                                   SwitchReactions& reactions, MailEngine& mail)
    : common_(common), roster_(roster), state_(state), reactions_(reactions), mail_(mail) {
    // Relays the engine's signal as the door's own, so the panel need not know MailEngine; Qt
    // drops the connection when either object is destroyed.
    connect(&mail_.events, &MailEvents::gateway_state_changed, this, &RosterDoor::gateways_changed);
}

const Settings& EngineRosterDoor::settings() const {
    return common_.edit.settings();
}

RosterState EngineRosterDoor::roster() const {
    // A copy: the panel has to ask again after a selection or an action to see the change.
    return state_;
}

bool EngineRosterDoor::main_loaded() const {
    return is_main_adf(common_.edit.settings());
}

GatewayState EngineRosterDoor::gateways() const {
    return mail_.gateways();
}

void EngineRosterDoor::select(int row) {
    state_.selected = row;
}

bool EngineRosterDoor::set_checking(bool on) {
    return common_.edit.apply([&](Settings& s) { reactions_.set_monitor(s, on); });
}

bool EngineRosterDoor::set_flag(RosterFlag flag, bool on) {
    return common_.edit.apply([&](Settings& s) {
        switch (flag) {
        case RosterFlag::Enabled:
            s.AgentEnabled = on;
            break;
        case RosterFlag::Remote:
            s.AgentRemote = on;
            break;
        case RosterFlag::Clone:
            s.AgentClone = on;
            break;
        }
    });
}

bool EngineRosterDoor::save_settings() {
    return common_.edit.apply(
        [&](Settings&) { common_.core.save_settings(QStringLiteral("SUB")); });
}

bool EngineRosterDoor::act(RosterAction action) {
    // The settings argument goes unused: the gate is entered because the actions load or save
    // settings themselves, which must not happen during a pass.
    return common_.edit.apply([&](Settings&) {
        switch (action) {
        case RosterAction::Add:
            roster_.add_sub_assistant();
            break;
        case RosterAction::EditSecondary:
            roster_.edit_secondary();
            break;
        case RosterAction::EditMain:
            roster_.edit_main(true);
            break;
        case RosterAction::Delete:
            roster_.delete_selected();
            break;
        }
    });
}

} // namespace orv
