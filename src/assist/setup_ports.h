// What the engine asks of the set-up layer above it, the install wizard and its e-mail engine
// self-test: whether they are on screen, and the self-test's rows that mail moves. The set-up
// layer implements these and hands them to the engine's constructor, so none is left unwired.
#pragma once

#include "lang/admin_ports.h"
#include "mail/mail_ports.h"

namespace orv {

class SetupScreens : public WizardState {
public:
    // The self-test's group is on screen: checking then does without the company card.
    virtual bool self_test_shown() const = 0;
};

struct SetupPorts {
    SelfTestPort& etest;
    EngineSelfTest& self_test;
    SetupScreens& screens;
};

} // namespace orv
