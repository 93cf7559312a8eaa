/*
 * Gives the main window a view of the engine and passes its clicks on. State is read on request
 * from the settings, the schedule and the connectivity, while changes arrive as signals forwarded
 * from the reactions and the displays. The read and reset calls go directly to the schedule and
 * the cycle, not through common_.edit.apply.
 */
#include "assist/doors/window_door.h"

#include "assist/connectivity.h"
#include "assist/displays.h"
#include "assist/mail_cycle.h"
#include "assist/schedule.h"
#include "assist/settings_edit.h"
#include "assist/switch_reactions.h"

namespace orv {

EngineWindowDoor::EngineWindowDoor(DoorCommon& common, Displays& displays,
                                   SwitchReactions& reactions, Schedule& schedule, MailCycle& cycle,
                                   const Connectivity& connectivity)
    : common_(common), displays_(displays), schedule_(schedule), cycle_(cycle),
      connectivity_(connectivity) {
    // The reactions are needed only for this connection, so no reference to them is kept.
    connect(&reactions, &SwitchReactions::checking_changed, this, &WindowDoor::checking_changed);
    connect(&displays, &Displays::changed, this, &WindowDoor::displays_changed);
    connect(&displays, &Displays::log_tabs_set, this, &WindowDoor::log_tabs_set);
}

bool EngineWindowDoor::checking() const {
    return common_.edit.settings().Ctrl_monitor;
}

bool EngineWindowDoor::dialup_mode() const {
    return common_.edit.settings().dialup_mode;
}

SetupGaps EngineWindowDoor::setup_gaps() const {
    return schedule_.setup_gaps();
}

bool EngineWindowDoor::company_complete() const {
    return schedule_.company_complete();
}

bool EngineWindowDoor::sliding_panels() const {
    return common_.edit.settings().support_slidingpnls;
}

bool EngineWindowDoor::online() const {
    // The value last stored, with no new look at the connection; the wizard's online_now()
    // refreshes it.
    return connectivity_.online;
}

void EngineWindowDoor::read_now_from_clock() {
    // The flag is all that tells a click on the clock from the other "Read now".
    schedule_.read_now(true);
}

void EngineWindowDoor::read_now() {
    schedule_.read_now(false);
}

void EngineWindowDoor::manual_reset() {
    cycle_.RECK(true);
}

} // namespace orv
