// What the engine hands the mail engine for its requests upward: the watch forwarder (the mail
// layer's), the send statistics and the transcripts (this layer's), and the self-test and the
// wizard (the set-up layer's, handed in from above the engine). Where the part that answers one
// is not built yet, its stand-in does what the program has always done without it; building the
// part means replacing it in its own file.
#pragma once

#include "assist/message_stats.h"
#include "assist/setup_ports.h"
#include "assist/transcripts.h"
#include "mail/mail_ports.h"
#include "mail/watch_forward.h"

namespace orv {

struct MailWiring {
    explicit MailWiring(const SetupPorts& setup) : setup_(setup) {}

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
