// The message pass: each fetched CmdMsg through the decoder ("PM"), then the outbox through the
// send rules ("MF").
#pragma once

#include "core/core.h"
#include "core/outbox.h"
#include "lang/decoder.h"
#include "mail/incoming_message.h"
#include "mail/mail_context.h"
#include "mail/mail_events.h"
#include "mail/mail_ports.h"
#include "mail/send_rules.h"

#include <QString>

namespace orv {

// What the pass made of one fetched message.
struct PassOutcome {
    enum class Kind {
        NoText,   // "": no text part, nothing decoded
        Ignored,  // "ignore": mail a machine wrote, or a CmdMsg whose commands were not run
        Unsigned, // "ignore_sec": the reply lacks the owner's name and is not sent
        Answered, // "[okay]": its OutMsg is queued
        Held,     // its problems and " [held]": queued with problems noted after it was queued
    };
    Kind kind = Kind::NoText;
    QString problems; // Held: the problems

    // The word the logs show.
    QString word() const;
};

class MessagePass {
public:
    MessagePass(Core& core, Outbox& outbox, MailContext& context, Decoder& decoder,
                MailEvents& events, SendRules& rules, WizardState& wizard)
        : core_(core), outbox_(outbox), ctx_(context), decoder_(decoder), events_(events),
          rules_(rules), wizard_(wizard) {}

    // The message text step (traced PM).
    // Decodes the fetched message (untrusted: it came from the mailbox) in a work state of its
    // own, which queues its OutMsg. Parts that cannot be read are reported [PM_e1] and what was
    // read of them is decoded.
    PassOutcome parse_message(const IncomingMessage& msg);
    // The message pass (traced MF).
    // Hands every OutMsg to the send rules, then ends the POP3 connection with QUIT, which
    // commits the visit's deletions. A refused QUIT is reported [MF_e1] and ends the pass with
    // the busy flag still raised.
    void process_outbox();
    // The pause before each OutMsg.
    void do_lag();

private:
    Core& core_;
    Outbox& outbox_;
    MailContext& ctx_;
    Decoder& decoder_;
    MailEvents& events_;
    SendRules& rules_;
    WizardState& wizard_;
};

} // namespace orv
