// The mail engine's requests upward, answered and recorded as a test wants.
#pragma once

#include "mail/mail_ports.h"
#include "mail/message.h"

#include <QList>

#include <functional>

namespace orv::test {

class FakeMailPorts final : public WatchForwarder,
                            public SendCounter,
                            public TranscriptPrinter,
                            public EngineSelfTest,
                            public WizardState {
public:
    // What the watch forwarder answers for a message; none: nothing matches.
    std::function<bool(const MailMessage&)> forwards;
    bool wizard = false;
    // Runs when the rules are done with an entry (and before anything is sent).
    std::function<void(int index)> after_rules;

    QList<int> counted_after_rules, counted_after_send, printed;
    int self_tests_done = 0;

    bool forward_watch_message(MailMessage& msg) override { return forwards && forwards(msg); }
    void count_after_rules(int index) override {
        counted_after_rules.append(index);
        if (after_rules) after_rules(index);
    }
    void count_after_send(int index) override { counted_after_send.append(index); }
    void print_transcript(int index) override { printed.append(index); }
    void self_test_done() override { ++self_tests_done; }
    bool wizard_open() const override { return wizard; }

    MailPorts ports() {
        return {.watch = *this,
                .counter = *this,
                .printer = *this,
                .self_test = *this,
                .wizard = *this};
    }
};

} // namespace orv::test
