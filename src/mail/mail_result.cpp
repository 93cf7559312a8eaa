/*
 * Turns a MailStatus into the word of the same spelling, for logs and test output.
 */
#include "mail/mail_result.h"

namespace orv {

QString mail_status_name(MailStatus status) {
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when MailStatus gains a value. Each case returns at once, and nothing falls through to the
    // next.
    switch (status) {
    case MailStatus::Ok:
        return QStringLiteral("Ok");
    case MailStatus::ConnectFailed:
        return QStringLiteral("ConnectFailed");
    case MailStatus::TlsFailed:
        return QStringLiteral("TlsFailed");
    case MailStatus::StartTlsMissing:
        return QStringLiteral("StartTlsMissing");
    case MailStatus::TimedOut:
        return QStringLiteral("TimedOut");
    case MailStatus::ConnectionLost:
        return QStringLiteral("ConnectionLost");
    case MailStatus::Rejected:
        return QStringLiteral("Rejected");
    case MailStatus::BadReply:
        return QStringLiteral("BadReply");
    case MailStatus::AuthFailed:
        return QStringLiteral("AuthFailed");
    case MailStatus::AuthUnsupported:
        return QStringLiteral("AuthUnsupported");
    case MailStatus::SenderRefused:
        return QStringLiteral("SenderRefused");
    case MailStatus::RecipientRefused:
        return QStringLiteral("RecipientRefused");
    case MailStatus::MessageRefused:
        return QStringLiteral("MessageRefused");
    case MailStatus::Unsupported:
        return QStringLiteral("Unsupported");
    case MailStatus::TooLarge:
        return QStringLiteral("TooLarge");
    case MailStatus::BadArgument:
        return QStringLiteral("BadArgument");
    case MailStatus::NotConnected:
        return QStringLiteral("NotConnected");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; the
    // caller then gets a null string.
    return {};
}

} // namespace orv
