// Clones: a sub-assistant marked as a clone serves with the main Assistant's mail account,
// which the roster keeps as the main account copy.
#pragma once

#include "assist/roster_state.h"
#include "core/core.h"
#include "lang/tasks.h"

namespace orv {

class CloneMapping {
public:
    CloneMapping(Settings& settings, Core& core, RosterState& roster, Tasks& tasks);

    // After a settings read: a clone takes the main account copy and its account fields are shown
    // disabled; another sub-assistant loads its tasks and its fields are enabled.
    void apply();
    // The main Assistant's account, as it is in the settings, becomes the copy the clones take.
    void take_main_account_copy();

private:
    Settings& settings_;
    Core& core_;
    RosterState& roster_;
    Tasks& tasks_;
};

} // namespace orv
