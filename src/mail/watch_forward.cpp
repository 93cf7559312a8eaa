#include "mail/watch_forward.h"

#include "core/clock.h"
#include "core/mail_account.h"
#include "core/text.h"
#include "mail/incoming_message.h"
#include "mail/mail_result.h"
#include "mail/outgoing_message.h"

#include <QDir>

namespace orv {

bool WatchForward::address_matches(const QString& from_address) const {
    for (QString entry : core_.settings.watch_address) {
        if (entry.startsWith(u'*')) entry.remove(0, 1);
        if (!entry.isEmpty() && from_address.contains(entry, Qt::CaseSensitive)) return true;
    }
    return false;
}

bool WatchForward::keyword_matches(const QString& text) const {
    // A blank line of the list would match every message.
    for (const QString& key : core_.settings.watch_keywords)
        if (!key.isEmpty() && text.contains(key, Qt::CaseSensitive)) return true;
    return false;
}

WatchOutcome WatchForward::forward_watch_message(const IncomingMessage& msg, bool forward_all,
                                                 MailSender& sender) {
    Core& c = core_;
    const Settings& s = c.settings;
    // Bounces and auto-replies, our own forwards among them, are never sent on.
    if (msg.is_automatic()) return WatchOutcome::Unmatched;

    const QString spam = s.enable_spamkey ? s.support_spamkey : QString();
    bool matched = forward_all;
    if (s.watch_adds && !matched) matched = address_matches(msg.from().address);

    OutgoingMessage forward;
    QStringList body, plain;
    const QString folder = c.home.file(attachment_folder());
    for (const MailPart& part : msg.parts()) {
        if (part.is_text()) {
            body += part.lines;
            if (part.content_type == u"text/plain") plain += part.lines;
            continue;
        }
        // The name is made safe by the message's decoding; the folder keeps them apart from the
        // program's own files in create/.
        const QString path = folder + part.file_name;
        if (!QDir().mkpath(folder) || !part.save_to(path)) {
            const QString line =
                QStringLiteral("Warning: Could not save the watch attachment [%1] [DW_e1]")
                    .arg(path);
            c.warn(line);
            c.trace(line);
        }
        if (!s.watch_attach) forward.add_attachment(part.file_name, part.content_type, part.data);
    }
    // The HTML copy of a mail that has a plain one is markup the owner does not want to read.
    if (!plain.isEmpty()) body = plain;
    if (s.watch_keys && !matched) matched = keyword_matches(body.join(QStringLiteral("\r\n")));
    if (!matched) return WatchOutcome::Unmatched;

    const QString to = notice_address(s);
    if (to.isEmpty()) {
        const QString line = QStringLiteral(
            "Warning: Watch mail matched, but there is no forward or mobile address to send it to "
            "[DW_e2]");
        c.handled_failure(QStringLiteral("Orvane Watch found a message for you, but neither "
                                         "\"Fwd all mail to\" nor the mobile address is set."),
                          line, line);
        return WatchOutcome::NotSent;
    }
    // Sent as the Assistant: the SMTP account may send only as its own address. Who wrote it
    // shows in the name, and a reply goes back to them.
    const MailAddress original = msg.from();
    const QString own = !s.agent_monitoremail.isEmpty() ? s.agent_monitoremail : s.me_email;
    if (own.isEmpty()) {
        forward.set_from(original);
    } else {
        const QString who = original.name.isEmpty() ? original.address : original.name;
        forward.set_from(MailAddress{who + QStringLiteral(" (via Orvane Watch)"), own});
        if (!original.address.isEmpty()) forward.set_header("Reply-To", original.address);
    }
    forward.set_to(parse_addresses(to));
    forward.set_subject(QStringLiteral("<Watch fwd> ") + msg.subject() + u' ' + spam);
    forward.set_priority(msg.priority());
    forward.set_body(body);
    forward.set_header("Auto-Submitted", QStringLiteral("auto-generated"));

    const MailResult r = sender.send_mail(forward, QStringLiteral("sending watch fwd"));
    if (!r.ok()) {
        const QString line = QStringLiteral("Warning: Failed SMTP send of a watch fwd [DW1]");
        c.handled_failure(QStringLiteral("An attempt to forward a watched message has failed - "
                                         "please check your server settings. It is tried again at "
                                         "the next check."),
                          line, QStringLiteral("DW--> SMTP error1 (send)[DW1]"));
        return WatchOutcome::NotSent;
    }
    c.logs.dial_text.add(QStringLiteral("Sent watch fwd"));
    const MailAddress who = msg.sender().address.isEmpty() ? msg.from() : msg.sender();
    c.logs.Agent_log.add(s.agent_name + QStringLiteral(" : ") + clock::date_now() + u'@' +
                         clock::time_now() + QStringLiteral(" from: ") + cut_foreign(who.address) +
                         QStringLiteral(" Subject:") + cut_foreign(msg.subject()));
    return WatchOutcome::Forwarded;
}

} // namespace orv
