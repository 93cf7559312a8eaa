#include "mail/message_pass.h"

#include "core/text.h"

namespace orv {

QString MessagePass::parse_message() {
    Core& c = ctx_.core;
    c.trace(QStringLiteral("PM [begin]"));
    QStringList body;
    int index = 0;
    try {
        // Plain text beside HTML is read as the HTML, which the decoder then rejects; text parts
        // split by an attachment are read one after the other.
        body = ctx_.msg.text();
        index = int(ctx_.msg.parts().size());
    } catch (const std::exception&) {
        c.trace(QStringLiteral("PM (exception) [handle message parts]"));
        const QString line = QStringLiteral("Warning: Failed Msg process [%1] [PM_e1]").arg(index);
        ctx_.core.handled_failure(
            QStringLiteral("An attempt to process a part of a message has failed [%1].").arg(index),
            line, line);
    }
    if (body.isEmpty()) {
        c.trace(QStringLiteral("PM [end]"));
        return {};
    }
    c.last_message.body = body.join(u'\n');
    if (ctx_.msg.is_automatic()) {
        // Mail a machine wrote (a bounce, an auto-reply) is never answered: two programs would
        // answer each other for ever.
        c.logs.dial_text.add(QStringLiteral("Note: automatic mail not answered: ") +
                             cut_foreign(ctx_.msg.from().text()) + QStringLiteral(" : ") +
                             cut_foreign(ctx_.msg.subject()));
        c.trace(QStringLiteral("PM [exit] (automatic mail)"));
        return QStringLiteral("ignore");
    }
    WorkState& ws = c.ws;
    ws.useitem_list.clear();
    ws.useprice_list.clear();
    ws.usedel_list.clear();
    ws.useqty_list.clear();
    ws.test_reply.clear();
    ws.errors.clear();
    c.last_module = QStringLiteral("Parse Message");
    c.trace(QStringLiteral("PM --> DMC"));
    const OutStatus result = decoder_.DMC(body, ctx_.msg.message_info());
    c.trace(QStringLiteral("PM <-- DMC returning [") + out_status_word(result) + u']');
    if (result == OutStatus::Ignored) {
        c.trace(QStringLiteral("PM [exit] (ignore)"));
        return QStringLiteral("ignore");
    }
    if (result == OutStatus::IgnoredSec) {
        c.trace(QStringLiteral("PM [exit] (ignore_sec)"));
        return QStringLiteral("ignore_sec");
    }
    const QString state =
        ws.errors.isEmpty() ? QStringLiteral("[okay]") : ws.errors + QStringLiteral(" [held]");
    emit events_.cmdmsg_decoded(ws.errors);
    c.trace(QStringLiteral("PM [end]"));
    return state;
}

void MessagePass::do_lag(int index) {
    // The pause is a count of empty steps that takes no measurable time; kept as a no-op so a
    // large mlag cannot stall the pass.
    Settings& s = ctx_.core.settings;
    if (s.mlag.isEmpty()) s.mlag = QStringLiteral("1");
    (void)index;
}

void MessagePass::process_outbox() {
    Core& c = ctx_.core;
    Settings& s = c.settings;
    const int start = s.Ctrl_processhold ? 999999 : 0;
    c.trace(QStringLiteral("MF [begin] msgs(%1) count(%2)")
                .arg(ctx_.outbox.entries().size())
                .arg(start));
    const bool wizard = wizard_.wizard_open();
    for (int i = start; i < ctx_.outbox.entries().size(); ++i) {
        c.ui->process_events();
        if (!wizard && !s.Ctrl_processonline) continue;
        emit c.window.pass_progress(PassStep::Sending, i - start + 1,
                                    int(ctx_.outbox.entries().size()) - start);
        const QString tag = wizard ? QStringLiteral("MF(et)--> ") : QStringLiteral("MF--> ");
        c.trace(tag + QStringLiteral("do_lag"));
        do_lag(i);
        c.trace(tag + QStringLiteral("end do_lag"));
        c.trace(tag + QStringLiteral("sendmail"));
        rules_.send_rules(i);
        // What the step made of the entry (held after a notice, kept for a retry) survives a kill.
        ctx_.outbox.save_entry(i);
        c.trace(tag + QStringLiteral("end sendmail"));
    }
    if (ctx_.connections.pop().connected()) {
        const MailResult r = ctx_.connections.pop().quit();
        if (!r.ok() && r.status != MailStatus::NotConnected) {
            c.logs.dial_text.add(r.error);
            ctx_.fail(QStringLiteral("MF_e1"),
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
