#include "mail/message_pass.h"

#include "core/text.h"

namespace orv {

QString PassOutcome::word() const {
    switch (kind) {
    case Kind::NoText:
        return {};
    case Kind::Ignored:
        return QStringLiteral("ignore");
    case Kind::Unsigned:
        return QStringLiteral("ignore_sec");
    case Kind::Answered:
        return QStringLiteral("[okay]");
    case Kind::Held:
        return problems + QStringLiteral(" [held]");
    }
    return {};
}

PassOutcome MessagePass::parse_message(const IncomingMessage& msg) {
    Core& c = core_;
    c.trace(QStringLiteral("PM [begin]"));
    QStringList body;
    int index = 0;
    try {
        // Plain text beside HTML is read as the HTML, which the decoder then rejects; text parts
        // split by an attachment are read one after the other.
        body = msg.text();
        index = int(msg.parts().size());
    } catch (const std::exception&) {
        c.trace(QStringLiteral("PM (exception) [handle message parts]"));
        const QString line = QStringLiteral("Warning: Failed Msg process [%1] [PM_e1]").arg(index);
        c.handled_failure(
            QStringLiteral("An attempt to process a part of a message has failed [%1].").arg(index),
            line, line);
    }
    if (body.isEmpty()) {
        c.trace(QStringLiteral("PM [end]"));
        return {PassOutcome::Kind::NoText, {}};
    }
    c.last_message.body = body.join(u'\n');
    if (msg.is_automatic()) {
        // Mail a machine wrote (a bounce, an auto-reply) is never answered: two programs would
        // answer each other for ever.
        c.logs.dial_text.add(QStringLiteral("Note: automatic mail not answered: ") +
                             cut_foreign(msg.from().text()) + QStringLiteral(" : ") +
                             cut_foreign(msg.subject()));
        c.trace(QStringLiteral("PM [exit] (automatic mail)"));
        return {PassOutcome::Kind::Ignored, {}};
    }
    WorkState ws;
    c.last_module = QStringLiteral("Parse Message");
    c.trace(QStringLiteral("PM --> DMC"));
    const OutStatus result = decoder_.DMC(ws, body, msg.message_info());
    c.trace(QStringLiteral("PM <-- DMC returning [") + out_status_word(result) + u']');
    if (result == OutStatus::Ignored) {
        c.trace(QStringLiteral("PM [exit] (ignore)"));
        return {PassOutcome::Kind::Ignored, {}};
    }
    if (result == OutStatus::IgnoredSec) {
        c.trace(QStringLiteral("PM [exit] (ignore_sec)"));
        return {PassOutcome::Kind::Unsigned, {}};
    }
    // Queuing took the problems along with the OutMsg; what is left came after.
    const PassOutcome outcome = ws.errors.isEmpty()
                                    ? PassOutcome{PassOutcome::Kind::Answered, {}}
                                    : PassOutcome{PassOutcome::Kind::Held, ws.errors};
    emit events_.cmdmsg_decoded(ws.errors);
    c.trace(QStringLiteral("PM [end]"));
    return outcome;
}

void MessagePass::do_lag() {
    // The pause is a count of empty steps that takes no measurable time; kept as a no-op so a
    // large mlag cannot stall the pass.
    if (core_.settings.mlag.isEmpty())
        core_.store.change([](Settings& s) { s.mlag = QStringLiteral("1"); });
}

void MessagePass::process_outbox() {
    Core& c = core_;
    const Settings& s = c.settings;
    const int start = s.Ctrl_processhold ? 999999 : 0;
    c.trace(
        QStringLiteral("MF [begin] msgs(%1) count(%2)").arg(outbox_.entries().size()).arg(start));
    const bool wizard = wizard_.wizard_open();
    // By position: what a step adds to the outbox is met later in the same pass.
    for (int i = start; i < outbox_.entries().size(); ++i) {
        c.ui->process_events();
        if (!wizard && !s.Ctrl_processonline) continue;
        const OutboxId id = outbox_.entries()[i].id;
        emit c.window.pass_progress(PassStep::Sending, i - start + 1,
                                    int(outbox_.entries().size()) - start);
        const QString tag = wizard ? QStringLiteral("MF(et)--> ") : QStringLiteral("MF--> ");
        c.trace(tag + QStringLiteral("do_lag"));
        do_lag();
        c.trace(tag + QStringLiteral("end do_lag"));
        c.trace(tag + QStringLiteral("sendmail"));
        rules_.send_rules(id);
        // What the step made of the entry (held after a notice, kept for a retry) survives a kill.
        outbox_.save_entry(id);
        c.trace(tag + QStringLiteral("end sendmail"));
    }
    // Replies share a session within this send phase only, never the next mailbox's.
    rules_.end_sending();
    if (ctx_.connections.pop().connected()) {
        const MailResult r = ctx_.connections.pop().quit();
        if (!r.ok() && r.status != MailStatus::NotConnected) {
            c.logs.dial_text.add(r.error);
            ctx_.fail(c, QStringLiteral("MF_e1"),
                      QStringLiteral(
                          "An attempt to disconnect from POP server has failed - please check your "
                          "internet connection."),
                      QStringLiteral("Error: Failed POP Disconnect [MF_e1]"),
                      QStringLiteral("MF--> POP error1 (disconnect) [exit] [MF_e1]"));
            return;
        }
    }
    emit c.window.mail_icon_shown(MailIcon::NotConnected);
    emit c.window.status_note_changed(QStringLiteral("idle"));
    c.flags.busy = false;
    c.trace(QStringLiteral("MF [End]"));
}

} // namespace orv
