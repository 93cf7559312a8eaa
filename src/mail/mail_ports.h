// What the mail engine asks of the layers above it: the watch forwarder, the send counters,
// transcript printing, the e-mail engine self-test and the install wizard. The layers that own
// them implement these; the engine hands them to MailEngine's constructor, so none can be left
// unwired.
#pragma once

#include "core/work_state.h"

#include <QString>

namespace orv {

class IncomingMessage;
class OutgoingMessage;
struct MailResult;

enum class Gateway { Sms, Fax };

// What the steps above delivery send through: the mail engine's own SMTP connection and gateway
// formats, handed to them with each call.
class MailSender {
public:
    virtual ~MailSender() = default;
    // Sends `mail` to its own recipients over a new SMTP connection, shows the send icon and
    // `note` as the status note, and disconnects. Why a send failed is in the server log too.
    virtual MailResult send_mail(OutgoingMessage& mail, const QString& note) = 0;
    // The subject for a gateway, or "error" when its format, PIN, address or the number is
    // missing; empty for the number "statustest". Updates the gateway state and tells so.
    virtual QString expand_gateway_format(Gateway kind, const QString& data,
                                          const QString& number) = 0;
};

// The watch forwarder ("DW").
class WatchForwarder {
public:
    virtual ~WatchForwarder() = default;
    // A message fetched from the watch mailbox (untrusted: anyone can write to it);
    // `forward_all`: the owner asked for every message of this visit. True when it matched and
    // was forwarded through `sender`; false, and nothing sent, otherwise.
    virtual bool forward_watch_message(const IncomingMessage& msg, bool forward_all,
                                       MailSender& sender) = 0;
};

// The statistics counters of the send step.
class SendCounter {
public:
    virtual ~SendCounter() = default;
    // The outbox entry once the rules gave it its status. Its id stays the same until it leaves
    // the outbox, so the counts of one send step can be matched up.
    virtual void count_after_rules(const OutMsg& entry) = 0;
    // The entry at the end of its send step, as the step left it (a deleted one before it
    // leaves the outbox); `sent`: its SMTP send succeeded in this step.
    virtual void count_after_send(const OutMsg& entry, bool sent) = 0;
};

class TranscriptPrinter {
public:
    virtual ~TranscriptPrinter() = default;
    // Prints the transcript of the outbox entry, whose print flag is set, and of the e-mail just
    // sent for it; `sender` gives the SMS line its gateway subject. Failures are the printer's to
    // report.
    virtual void print_transcript(const OutMsg& entry, const OutgoingMessage& sent,
                                  MailSender& sender) = 0;
};

// The e-mail engine self-test of the install wizard.
class EngineSelfTest {
public:
    virtual ~EngineSelfTest() = default;
    // A visit to the Assistant's own mailbox processed its messages: the self-test, when shown,
    // is completed.
    virtual void self_test_done() = 0;
};

class WizardState {
public:
    virtual ~WizardState() = default;
    // True while the install wizard's panel is open: every OutMsg then goes through the send
    // rules once, whatever the processing mode.
    virtual bool wizard_open() const = 0;
};

// The five together, as MailEngine takes them.
struct MailPorts {
    WatchForwarder& watch;
    SendCounter& counter;
    TranscriptPrinter& printer;
    EngineSelfTest& self_test;
    WizardState& wizard;
};

} // namespace orv
