// Turns the text of one CmdMsg into effects and one queued OutMsg: identification of the
// Assistant, one command per line, the framing of the reply and the signature check.
#pragma once

#include "core/core.h"
#include "core/work_state.h"
#include "lang/roster_port.h"

namespace orv {

class Labels;
class Executor;
class Variables;
class Keys;
class Outbox;
class TextStore;

// What decoding needs of a fetched e-mail. Untrusted: it comes from the mailbox.
struct MessageInfo {
    QString sender;
    QString content_type;
    QStringList part_types;
    // A message with a multipart/alternative that has a text/plain copy, wherever it sits: its
    // text read from those copies.
    bool has_plain_alternative = false;
    QStringList plain_alternative;
};

class Decoder {
public:
    // `roster` identifies the Assistant a CmdMsg names.
    Decoder(Core& core, Labels& labels, Executor& exec, Variables& vars, Keys& keys, Outbox& outbox,
            TextStore& texts, RosterPort& roster);

    // Decodes the CmdMsg lines into `ws`, the CmdMsg's own work state (made for it and empty but
    // for its problems so far); returns Send, Ignored or IgnoredSec. Queues the OutMsg unless in
    // test mode. With "Read the plain text of HTML mail" on, a message that has the
    // plain alternative is decoded from it and is not taken for HTML.
    OutStatus DMC(WorkState& ws, const QStringList& lines, const MessageInfo& message = {});
    // One command line; false after a syntax error. The line is replaced when a key stands for it.
    bool CFA(WorkState& ws, QString& line);
    // The attachment note: the "attachment" system text with the attached files' names and keys
    // filled in.
    QString DAM(WorkState& ws);
    bool signature_check(const WorkState& ws, const QStringList& reply);

    // The test panel's "Test": decodes without queueing, in a work state of its own.
    struct TestResult {
        QStringList reply;
        QString status; // the status's word
        QString errors;
    };
    TestResult test(const QString& text);

    // The counter value the CmdMsg decoded last took, for the master log's name on exit; empty
    // when it took none.
    const QString& last_counter_value() const { return last_counter_value_; }

private:
    Core& core_;
    Labels& labels_;
    Executor& exec_;
    Variables& vars_;
    Keys& keys_;
    Outbox& outbox_;
    TextStore& texts_;
    RosterPort& roster_;
    QString last_counter_value_;
    bool ended_in_message_text_ = false; // the CmdMsg decoded last ended with a msg command
};

} // namespace orv
