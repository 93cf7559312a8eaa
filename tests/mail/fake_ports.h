// The mail engine's requests upward, answered and recorded as a test wants.
#pragma once

#include "mail/incoming_message.h"
#include "mail/mail_ports.h"
#include "mail/mail_result.h"
#include "mail/outgoing_message.h"

#include <QList>
#include <QStringList>

namespace orv::test {

class FakeMailPorts final : public WatchForwarder,
                            public SendCounter,
                            public TranscriptPrinter,
                            public EngineSelfTest,
                            public WizardState {
public:
    // The subjects of the watch messages the forwarder matches; none matches unless given.
    QStringList forwarded_subjects;
    bool wizard = false;

    // The entries counted and printed, by id; each entry's status text as the rules left it.
    QList<OutboxId> counted_after_rules, counted_after_send, printed;
    QStringList statusmsg_after_rules;
    // Whether each step's SMTP send succeeded, as count_after_send was told.
    QList<bool> sent_after_send;
    // Whether each watch message came with "forward all".
    QList<bool> watch_forward_all;
    // When set, a matched watch message goes to this address through the mail engine's sender;
    // whether each went is kept.
    QString forward_to;
    QList<bool> forwards_sent;
    int self_tests_done = 0;

    WatchOutcome forward_watch_message(const IncomingMessage& msg, bool forward_all,
                                       MailSender& sender) override {
        watch_forward_all.append(forward_all);
        const bool matched = forwarded_subjects.contains(msg.subject());
        if (matched && !forward_to.isEmpty()) {
            OutgoingMessage forward = OutgoingMessage::copy_of(msg);
            forward.set_to({MailAddress{{}, forward_to}});
            forwards_sent.append(
                sender.send_mail(forward, QStringLiteral("sending watch fwd")).ok());
        }
        return matched ? WatchOutcome::Forwarded : WatchOutcome::Unmatched;
    }
    void count_after_rules(const OutMsg& entry) override {
        counted_after_rules.append(entry.id);
        statusmsg_after_rules.append(entry.statusmsg);
    }
    void count_after_send(const OutMsg& entry, bool sent) override {
        counted_after_send.append(entry.id);
        sent_after_send.append(sent);
    }
    void print_transcript(const OutMsg& entry, const OutgoingMessage&, MailSender&) override {
        printed.append(entry.id);
    }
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
