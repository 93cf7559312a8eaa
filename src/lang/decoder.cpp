/*
 * Runs one CmdMsg from its raw lines to a reply handed to the outbox. DMC checks the name and code
 * at the top, passes the following lines to CFA one by one, then frames the collected reply,
 * checks its signature and queues it. CFA decides whether a line is a command, a variable or
 * message text, and the Executor carries it out. All of them write to one WorkState, so the order
 * of lines matters: whether a line is message text depends on the command before it.
 */
#include "lang/decoder.h"

#include "core/outbox.h"
#include "core/text.h"
#include "lang/executor.h"
#include "lang/keys.h"
#include "lang/labels.h"
#include "lang/names.h"
#include "lang/stores.h"
#include "lang/variables.h"

namespace orv {

Decoder::Decoder(Core& core, Labels& labels, Executor& exec, Variables& vars, Keys& keys,
                 Outbox& outbox, TextStore& texts, RosterPort& roster)
    : core_(core), labels_(labels), exec_(exec), vars_(vars), keys_(keys), outbox_(outbox),
      texts_(texts), roster_(roster) {}

namespace {
QString trimmed_light(const QString& s) {
    return StripLead(StripTail(s));
}
} // namespace

OutStatus Decoder::DMC(WorkState& ws, const QStringList& message_lines,
                       const MessageInfo& message) {
    // What outlives the CmdMsg, kept on every way out (an exception's too).
    struct Outlives {
        Decoder& decoder;
        const WorkState& ws;
        ~Outlives() {
            decoder.last_counter_value_ = ws.counter_value;
            decoder.ended_in_message_text_ = ws.in_msg;
        }
    } outlives{*this, ws};
    // An unknown first word after a CmdMsg that ended in message text is message text too.
    ws.in_msg = ended_in_message_text_;
    // Both the setting and the plain copy are needed. When they are there, the part types are left
    // out of the HTML check below, since the HTML copy is not what gets read.
    const bool plain_part = core_.settings.Ctrl_readplaintext && message.has_plain_alternative;
    const QStringList& read = plain_part ? message.plain_alternative : message_lines;
    // Tabs and no-break spaces are the blanks the owner typed: a code, a command word or "end"
    // followed by one is still that code, word or end.
    QStringList lines;
    lines.reserve(read.size());
    for (const QString& line : read)
        lines.append(plain_blanks(line));
    core_.trace(QStringLiteral("DMC [begin]"));
    ws.ResetWorkState();
    ws.test_reply.clear();
    ws.counter_value.clear();
    ws.useitem_list.clear();
    ws.useprice_list.clear();
    ws.usedel_list.clear();
    ws.useqty_list.clear();
    ws.var_values.clear();
    ws.end_seen = false;
    // A starting value; the first line replaces it with Send or Ignored.
    OutStatus status = OutStatus::Hold;

    emit core_.window.status_text_changed(QStringLiteral("processing data"));
    // Keeps the text as it was received, not the copy with its blanks evened out.
    ws.cmd_text = read.join(QStringLiteral("\r\n"));
    ws.reject_addr.clear();
    ws.text_kind = plain_part ? TextKind::PlainPart : TextKind::PlainText;

    QStringList types;
    if (!plain_part) {
        types = message.part_types;
        types.prepend(message.content_type);
    }
    // The message's own type is looked at before those of its parts. A partial match is enough, so
    // "text/html; charset=utf-8" counts, and the first hit ends the search so that the problem is
    // reported once.
    for (const QString& t : types) {
        if (t.contains(QLatin1String("text/html")) || t.contains(QLatin1String("text/enriched")) ||
            t.contains(QLatin1String("text/richtext"))) {
            ws.reject_addr = message.sender;
            ws.text_kind = TextKind::Html;
            report_problem(ws.errors, QStringLiteral("Warning"),
                           QStringLiteral("Message ignored as it contains HTML formatting"));
            status = OutStatus::Ignored;
            break;
        }
    }

    core_.trace(QStringLiteral("DMC --> GAL"));
    roster_.GAL();
    core_.trace(QStringLiteral("DMC <-- GAL"));
    ws.system_msg = false;

    bool skipping = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A line that is just "~" switches skipping on or off and is itself emptied. Lines between
        // two such marks do not reach CFA, so even an "end" among them has no effect.
        if (line == QLatin1String("~")) {
            line.clear();
            skipping = !skipping;
        }
        if (i == 0) {
            qsizetype code_at = 1;
            if (lines.size() > 1 && trimmed_light(lines[1]).isEmpty()) code_at = 2;
            const QString name = trimmed_light(line);
            const QString code = trimmed_light(lines.value(code_at));
            core_.trace(QStringLiteral("DMC --> IVA"));
            // An empty name fails whatever IVA answers.
            const bool ok = roster_.IVA(name, code, ws.errors) && !name.isEmpty();
            if (ok) {
                core_.trace(QStringLiteral("DMC <-- GAL [true]"));
                i = code_at;
                ws.ResetWorkState();
                // The ID is drawn only after identification, and before any command line runs:
                // create builds its file name from it.
                ws.msg_id = outbox_.GNID();
                status = OutStatus::Send;
                continue;
            }
            core_.trace(QStringLiteral("DMC <-- GAL [false]"));
            report_problem(ws.errors, QStringLiteral("security"),
                           QStringLiteral("message ignored [no agent name/ code provided]"));
            // This leaves the loop but not DMC: framing, the signature check and the queueing
            // still follow.
            status = OutStatus::Ignored;
            break;
        }
        // A line of blanks is as empty as it looks (HTML editors leave them between paragraphs).
        if (line.count(u' ') != line.size()) {
            core_.trace(QStringLiteral("DMC --> CFA [") + cut_foreign(line) + u']');
            if (!skipping) CFA(ws, line);
            core_.trace(QStringLiteral("DMC <-- CFA []"));
        }
        // Set by the "end" command. What follows it, such as a mail footer, is not decoded.
        if (ws.end_seen) {
            ws.end_seen = false;
            break;
        }
    }

    QString intro, card, note;
    bool framed = false;
    // Used after the last command line, so the keys in the framing texts see the values the whole
    // CmdMsg has set.
    auto expand = [&](const char* name) {
        core_.trace(QStringLiteral("DMC --> CVM"));
        const QString t = exec_.CVM(ws, texts_.system_text(QLatin1String(name)));
        core_.trace(QStringLiteral("DMC <-- CVM"));
        return t;
    };
    if (ws.reply_mode) {
        intro = expand("agentintro");
        card = expand("agentcard");
        framed = true;
    } else if (ws.asme_mode) {
        intro = expand("myintro");
        card = expand("mycard");
        framed = true;
    }
    if (!ws.attach_names.isEmpty()) {
        core_.trace(QStringLiteral("DMC --> DAM"));
        note = DAM(ws);
        core_.trace(QStringLiteral("DMC <-- DAM"));
    }

    emit core_.window.status_text_changed(QStringLiteral("processing data"));
    // The order on paper is intro, reply, attachment note, card. The two appends must stay in this
    // order or the note would land below the card.
    if (framed) ws.test_reply.prepend(intro);
    if (!note.isEmpty()) ws.test_reply.append(QStringLiteral("\n\r") + note);
    if (framed) ws.test_reply.append(QStringLiteral("\n\r") + card);

    if (ws.test_mode) {
        QStringList& r = ws.test_reply;
        r << QStringLiteral("______________________________________")
          << QStringLiteral("- Email Header  information/ setting -")
          << QStringLiteral("______________________________________")
          << QStringLiteral("To: ") + ws.msgto << QStringLiteral("CC: ") + ws.cc
          << QStringLiteral("Forward: ") + ws.fwd << QStringLiteral("From: ")
          << QStringLiteral("Subject: ") + ws.subj;
        for (const QString& slot : ws.attach_files)
            r << QStringLiteral("Attachment: ") + slot;
        r << QStringLiteral("Control settings:");
    }

    // Runs after the framing, so a name that appears only in the intro or card counts as a
    // signature. It may replace an earlier Ignored with IgnoredSec.
    if (!ws.system_msg && !signature_check(ws, ws.test_reply)) {
        report_problem(
            ws.errors, QStringLiteral("security"),
            QStringLiteral("message is unsigned [no sender name provided in message text]"));
        status = OutStatus::IgnoredSec;
    }

    if (!ws.test_mode) {
        core_.last_module = QStringLiteral("Queue mail");
        core_.trace(QStringLiteral("DMC --> QMAIL"));
        // The outbox gets the message whatever its status; it is not called for Send alone.
        outbox_.QMAIL(ws, status);
        core_.trace(QStringLiteral("DMC <-- QMAIL"));
        core_.last_module = QStringLiteral("Queue mail [end]");
    }
    core_.trace(QStringLiteral("DMC [end]"));
    return status;
}

bool Decoder::CFA(WorkState& ws, QString& line) {
    if (line.startsWith(u'~')) return true;
    // The closing blank lets a lone word be split like one with an argument: "name Bob" gives the
    // word "name" and the argument "Bob ", its blank included.
    if (!line.endsWith(u' ')) line += u' ';

    qsizetype i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    const qsizetype word_start = i;
    while (i < line.size() && line[i] != u' ')
        ++i;
    QString word = line.mid(word_start, i - word_start);
    QString arg = line.mid(i + 1);

    core_.trace(QStringLiteral("CFA --> ISA"));
    QString command = labels_.ISA(StripLead(word));
    core_.trace(QStringLiteral("CFA <-- ISA"));

    // Inside message text a sentence may begin with a command word. "use the blue one." scores 4
    // and is overruled, while "use 12" scores 1 and stays a command.
    if (!command.isEmpty() && ws.in_msg && prose_score(line) > 2) command = QStringLiteral("msg");

    std::optional<VarRef> variable;
    if (command.isEmpty()) {
        // Asked only when ISA found nothing, so a command wins over a variable of the same name.
        variable = vars_.find_variable(word);
        if (variable) command = variable->system_name;
    }
    if (command.isEmpty()) {
        word = StripLead(word, true);
        QString token = word;
        // A key or variable standing for itself becomes message text. The variable is tried only
        // when the key scanner declines, and the caller's line is changed as well.
        if (keys_.substitute_key(ws, token) || vars_.substitute_variable(ws, token)) {
            command = QStringLiteral("msg");
            line = token;
            arg = token;
        }
    }
    if (command.isEmpty()) {
        if (ws.in_msg) {
            command = QStringLiteral("msg");
        } else {
            report_problem(ws.errors, QStringLiteral("syntax"),
                           QStringLiteral("bad key, command, or variable detected [") + word +
                               u']');
            return false;
        }
    }
    if (variable) {
        // Setting a variable bypasses execute, so in_msg stays as it was and message text can
        // continue on the next line.
        vars_.set_variable(ws, variable->n, StripTail(arg));
        return true;
    }
    exec_.execute(ws, command, arg, Executor::Mode::Output);
    return true;
}

QString Decoder::DAM(WorkState& ws) {
    const QString text = texts_.system_text(QStringLiteral("attachment"));
    // The first two slots decide between singular and plural.
    const bool plural = !ws.attach_files[0].isEmpty() && !ws.attach_files[1].isEmpty();
    QString note, word;
    for (const QChar c : text) {
        if (c == u' ') {
            note += word + u' ';
            word.clear();
            continue;
        }
        word += c;
        // "file[s]" loses its last three characters to become "file", and with two files gets its
        // "s" back.
        if (word.endsWith(QLatin1String("[s]"))) {
            word.chop(3);
            if (plural) word += u's';
        }
        if (word.compare(QLatin1String("[filenm]"), Qt::CaseInsensitive) == 0)
            word = StripTail(ws.attach_names);
        // Tried after every character, so a key is replaced as soon as its "]" arrives and
        // punctuation behind it does not get in the way.
        keys_.substitute_key(ws, word);
    }
    note += word + u' ';
    return note;
}

bool Decoder::signature_check(const WorkState& ws, const QStringList& reply) {
    const QString text = reply.join(QStringLiteral("\r\n"));
    const Settings& s = core_.settings;
    // Either part of the name is enough, in any case and anywhere in the reply.
    const QString first = NamePart(s, s.me_name, QStringLiteral("first"), ws.name);
    const QString last = NamePart(s, s.me_name, QStringLiteral("last"), ws.name);
    // An empty part is in every text; it signs nothing.
    return (!first.isEmpty() && text.contains(first, Qt::CaseInsensitive)) ||
           (!last.isEmpty() && text.contains(last, Qt::CaseInsensitive));
}

Decoder::TestResult Decoder::test(const QString& text) {
    WorkState ws;
    ws.test_mode = true;
    core_.trace(QStringLiteral("test.click --> DMC"));
    // Without a MessageInfo there is no HTML check and no plain copy. The lines still go through
    // CFA, and the run leaves its counter value and message-text state for the next CmdMsg.
    const OutStatus status = DMC(ws, split_lines(text));
    core_.trace(QStringLiteral("test.click <-- DMC"));
    return TestResult{ws.test_reply, out_status_word(status), ws.errors};
}

} // namespace orv
