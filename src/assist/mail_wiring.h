// What the engine hands the mail engine for its requests upward: the watch forwarder (the mail
// layer's), the send statistics and the transcripts (this layer's), and the self-test and the
// wizard (the set-up layer's, handed in from above the engine).
#pragma once

#include "assist/message_stats.h"
#include "assist/setup_ports.h"
#include "assist/transcripts.h"
#include "mail/mail_ports.h"
#include "mail/watch_forward.h"

namespace orv {

struct MailWiring {
    MailWiring(Core& core, const SetupPorts& setup)
        : watch(core), counter(core), printer(core), setup_(setup) {}

    WatchForward watch;
    MessageStats counter;
    Transcripts printer;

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
