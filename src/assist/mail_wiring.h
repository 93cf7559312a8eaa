// What the engine hands the mail engine for its requests upward. Where the part that answers one
// is not built yet, its stand-in here does what the program has always done without it; building
// the part means replacing one member.
#pragma once

#include "assist/setup_ports.h"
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

// The self-test and the wizard are the set-up layer's, handed in from above the engine.
struct MailWiring {
    explicit MailWiring(const SetupPorts& setup) : setup_(setup) {}

    WatchForwarderNotBuiltYet watch;
    SendCounterNotBuiltYet counter;
    TranscriptPrinterNotBuiltYet printer;

    MailPorts ports() {
        return {.watch = watch,
                .counter = counter,
                .printer = printer,
                .self_test = setup_.self_test,
                .wizard = setup_.screens};
    }

private:
    SetupPorts setup_;
};

} // namespace orv
