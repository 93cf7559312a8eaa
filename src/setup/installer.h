// The install wizard and its e-mail engine self-test over an engine's doors. Their state,
// SetupState, is built before the engine and handed to it; this is built after it.
#pragma once

#include "assist/doors/doors.h"
#include "setup/self_test.h"
#include "setup/setup_state.h"
#include "setup/wizard.h"

namespace orv {

struct Installer {
    Installer(const Doors& doors, SetupState& state)
        : state(state), self_test(doors.self_test, state, doors.person),
          wizard(doors.wizard, doors.me, doors.agent, doors.server, self_test, state,
                 doors.person) {}
    Installer(const Installer&) = delete;
    Installer& operator=(const Installer&) = delete;

    SetupState& state;
    SelfTest self_test;
    Wizard wizard;
};

} // namespace orv
