// What the engine hands the mail engine for its requests upward. Where the part that answers one
// is not built yet, its stand-in here does what the program has always done without it; building
// the part means replacing one member.
#pragma once

#include "lang/admin_ports.h"
#include "mail/mail_ports.h"

namespace orv {

// Nothing is forwarded, so watch messages stay on the server.
class WatchForwarderNotBuiltYet final : public WatchForwarder {
public:
    bool forward_watch_message(MailMessage&) override { return false; }
};

// The send step is not counted.
class SendCounterNotBuiltYet final : public SendCounter {
public:
    void count_after_rules(int) override {}
    void count_after_send(int) override {}
};

// Nothing is printed.
class TranscriptPrinterNotBuiltYet final : public TranscriptPrinter {
public:
    void print_transcript(int) override {}
};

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
    explicit MailWiring(const SelfTestPort& self_test_rows) : wizard(self_test_rows) {}

    WatchForwarderNotBuiltYet watch;
    SendCounterNotBuiltYet counter;
    TranscriptPrinterNotBuiltYet printer;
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
