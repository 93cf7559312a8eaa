// What the engine hands the mail engine for its requests upward: the watch forwarder (the mail
// layer's), the send statistics and the transcripts (this layer's), and the self-test and the
// wizard. Where the part that answers one is not built yet, its stand-in does what the program
// has always done without it; building the part means replacing it in its own file.
#pragma once

#include "assist/message_stats.h"
#include "assist/transcripts.h"
#include "lang/admin_ports.h"
#include "mail/mail_ports.h"
#include "mail/watch_forward.h"

namespace orv {

// No self-test row is shown, so there is none to complete.
class EngineSelfTestNotBuiltYet final : public EngineSelfTest {
public:
    void self_test_done() override {}
};

// The wizard's panel is open while the self-test rows say it is on screen.
class WizardOnScreen final : public WizardState {
public:
    explicit WizardOnScreen(const SelfTestPort& rows) : rows_(rows) {}
    bool wizard_open() const override { return rows_.wizard_on_screen(); }

private:
    const SelfTestPort& rows_;
};

struct MailWiring {
    MailWiring(Core& core, const SelfTestPort& self_test_rows)
        : watch(core), counter(core), printer(core), wizard(self_test_rows) {}

    WatchForward watch;
    MessageStats counter;
    Transcripts printer;
    EngineSelfTestNotBuiltYet self_test;
    WizardOnScreen wizard;

    MailPorts ports() {
        return {.watch = watch,
                .counter = counter,
                .printer = printer,
                .self_test = self_test,
                .wizard = wizard};
    }
};

} // namespace orv
