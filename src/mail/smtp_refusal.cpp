/*
 * Sorts a refused SMTP reply into what it means for the delivery, by text tests that keep nothing
 * between calls. refusal_meaning() takes the detail from enhanced_code(), looks for a sender
 * problem, then a message problem, and lets the step settle the rest. refusal_gist() stands apart
 * and reduces replies to comparable text.
 */
#include "mail/smtp_refusal.h"

#include <QRegularExpression>

namespace orv {

QString refusal_word(Refusal refusal) {
    switch (refusal) {
    case Refusal::RecipientForGood:
        return QStringLiteral("recipient for good");
    case Refusal::RecipientForNow:
        return QStringLiteral("recipient for now");
    case Refusal::Sender:
        return QStringLiteral("sender");
    case Refusal::Message:
        return QStringLiteral("message");
    case Refusal::MessageForNow:
        return QStringLiteral("message for now");
    }
    return {};
}

QString enhanced_code(const QString& reply) {
    // Anchored to the start: "550 5.7.1 Denied" gives "5.7.1", "550 Denied 5.7.1" gives nothing.
    static const QRegularExpression form(
        QStringLiteral("^[0-9]{3}[ -]([245]\\.[0-9]{1,3}\\.[0-9]{1,3})(\\s|$)"));
    const QRegularExpressionMatch m = form.match(reply);
    return m.hasMatch() ? m.captured(1) : QString();
}

Refusal refusal_meaning(SmtpStep step, const QString& reply) {
    // The reply code decides, not the enhanced class: "450 5.7.1" is for now, as is an empty
    // reply.
    const bool for_good = reply.startsWith(u'5');
    const QString code = enhanced_code(reply);
    const QString detail = code.section(u'.', 1); // "7.1" of "5.7.1"
    const bool of_sender = detail == QLatin1String("1.7") || detail == QLatin1String("1.8") ||
                           ((detail == QLatin1String("7.0") || detail == QLatin1String("7.1")) &&
                            reply.contains(QLatin1String("sender"), Qt::CaseInsensitive));
    // Must come before the switch, or "550 5.7.1 Sender denied" to RCPT would count as
    // RecipientForGood.
    if (of_sender) return Refusal::Sender;
    // 5.3.4 too big for the system, 5.2.3 over an administrative limit, 5.6.x the content.
    const bool of_message = detail == QLatin1String("3.4") || detail == QLatin1String("2.3") ||
                            detail.startsWith(QLatin1String("6."));
    const Refusal message = for_good ? Refusal::Message : Refusal::MessageForNow;
    switch (step) {
    case SmtpStep::MailFrom:
        // RFC 1870: 552 to a MAIL FROM with SIZE is the size, whatever the words.
        if (of_message || (code.isEmpty() && reply.startsWith(QLatin1String("552"))))
            return message;
        return Refusal::Sender;
    case SmtpStep::Rcpt:
        if (of_message) return message;
        return for_good ? Refusal::RecipientForGood : Refusal::RecipientForNow;
    case SmtpStep::Data:
    case SmtpStep::EndOfData:
        return message;
    }
    return message;
}

QString refusal_gist(const QString& reply, const QString& address) {
    static const QRegularExpression bracketed(QStringLiteral("<[^<>]*>"));
    // A multi-line reply repeats its code on each further line.
    static const QRegularExpression continued(QStringLiteral("\\n[0-9]{3}[ -]"));
    QString gist = reply;
    gist.remove(bracketed);
    if (!address.isEmpty()) gist.remove(address, Qt::CaseInsensitive);
    gist.replace(continued, QStringLiteral(" "));
    return gist.simplified().toLower();
}

} // namespace orv
