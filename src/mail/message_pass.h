// The message pass: each fetched CmdMsg through the decoder ("PM"), then the outbox through the
// send rules ("MF").
#pragma once

#include "lang/decoder.h"
#include "mail/mail_context.h"
#include "mail/mail_events.h"
#include "mail/mail_ports.h"
#include "mail/send_rules.h"

#include <QString>

namespace orv {

class MessagePass {
public:
    MessagePass(MailContext& context, Decoder& decoder, MailEvents& events, SendRules& rules,
                WizardState& wizard)
        : ctx_(context), decoder_(decoder), events_(events), rules_(rules), wizard_(wizard) {}

    // The message text step (traced PM).
    // Decodes the message object (untrusted: it came from the mailbox), which queues its OutMsg.
    // The state for retrieval: "ignore", "ignore_sec", "[okay]", the problems followed by
    // " [held]", or empty for a message without a text part. Parts that cannot be read are
    // reported [PM_e1] and what was read of them is decoded.
    QString parse_message();
    // The message pass (traced MF).
    // Hands every OutMsg to the send rules, then ends the POP3 connection with QUIT, which
    // commits the visit's deletions. A refused QUIT is reported [MF_e1] and ends the pass with
    // the busy flag still raised.
    void process_outbox();
    // The pause before each OutMsg.
    void do_lag(int index);

private:
    MailContext& ctx_;
    Decoder& decoder_;
    MailEvents& events_;
    SendRules& rules_;
    WizardState& wizard_;
};

} // namespace orv
