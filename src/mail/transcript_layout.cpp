/*
 * Turns a sent mail and its outbox entry into plain text lines in reading order: heading,
 * recipients and subject, body, then the notes on SMS, attachments and archive.
 */
#include "mail/transcript_layout.h"

#include "core/clock.h"

namespace orv {

QStringList transcript_lines(const Settings& s, const OutMsg& entry, const OutgoingMessage& sent,
                             MailSender& sender, const QString& home, const QDateTime& when) {
    QStringList lines = {
        QStringLiteral("Orvane Assist Email Message Trasnscript"),
        QStringLiteral("For ") + s.me_name + QStringLiteral(" (") + clock::short_date(when) +
            QStringLiteral(" @ ") + clock::long_time(when) + u')',
        QStringLiteral("Email to: ") + addresses_text(sent.to()),
        QStringLiteral("Subject : ") + sent.subject(),
    };
    // One list entry per body line, so the position of the lines below varies.
    lines += sent.body();
    lines << QString();
    lines << QStringLiteral("SMS message: ") +
                 (entry.sms_to.isEmpty()
                      ? QStringLiteral("No SMS sent")
                      : sender.expand_gateway_format(Gateway::Sms, entry.sms_text, entry.sms_to));
    lines << QStringLiteral("Attachments: ") + entry.attach;
    // With fingerprint "AB" and msgID 12 the line ends in "AB.12".
    if (s.enable_fingerprint)
        lines << QStringLiteral("Orvane Fingerprint: ") + s.support_fingerprint + u'.' +
                     QString::number(entry.msgID);
    // The folder's name as it is on disk: the file system tells case apart.
    lines << QStringLiteral("Note: Attachments are archived in ") + home +
                 QStringLiteral("create/ directory for your reference");
    return lines;
}

} // namespace orv
