// What the mail engine asks of the layers above it: the watch forwarder, the send counters,
// transcript printing, the e-mail engine self-test and the install wizard. The layers that own
// them implement these; the engine hands them to MailEngine's constructor, so none can be left
// unwired.
#pragma once

namespace orv {

class MailMessage;

// The watch forwarder ("DW").
class WatchForwarder {
public:
    virtual ~WatchForwarder() = default;
    // A message fetched from the watch mailbox (untrusted: anyone can write to it). True when it
    // matched the watch lists and was forwarded; false, and nothing sent, otherwise.
    virtual bool forward_watch_message(MailMessage& msg) = 0;
};

// The statistics counters of the send step.
class SendCounter {
public:
    virtual ~SendCounter() = default;
    // The outbox entry `index` once the rules gave it its status.
    virtual void count_after_rules(int index) = 0;
    // The entry `index` after it was sent, held or removed; the index may be past the outbox's
    // end by then.
    virtual void count_after_send(int index) = 0;
};

class TranscriptPrinter {
public:
    virtual ~TranscriptPrinter() = default;
    // Prints the transcript of outbox entry `index`, whose print flag is set. Failures are the
    // printer's to report.
    virtual void print_transcript(int index) = 0;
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
