// What a call of the POP3 or SMTP client gave: a status, the server's reply and a line for the
// logs. Both clients and the mail engine share it.
#pragma once

#include <QString>

namespace orv {

// What a mail client call gave.
enum class MailStatus {
    Ok,
    ConnectFailed,    // no connection to the server
    TlsFailed,        // handshake or certificate verification failed
    StartTlsMissing,  // STARTTLS chosen but the server does not offer it
    TimedOut,         // no reply within the read time-out
    ConnectionLost,   // the server closed the connection
    Rejected,         // the server refused the command (-ERR, 4xx, 5xx)
    BadReply,         // a reply that does not follow the protocol
    AuthFailed,       // the server refused the user name or password
    AuthUnsupported,  // no authentication method both sides know
    SenderRefused,    // the server refused the envelope sender (MAIL FROM)
    RecipientRefused, // the message went to nobody: see SmtpClient::refused()
    MessageRefused,   // the server refused the message itself for good (its size, its content)
    Unsupported,      // the server lacks an optional command (POP3 UIDL)
    TooLarge,         // a message beyond the size the caller accepts; nothing of it was kept
    BadArgument, // our own input was unusable (CR or LF in it, no recipient ...); nothing was sent
    NotConnected,
};

// The status as a word, for logs and test output.
QString mail_status_name(MailStatus status);

struct MailResult {
    MailStatus status = MailStatus::Ok;
    QString reply; // the server's reply text, empty when none came
    QString error; // one line for the logs, empty on success; never holds a password

    bool ok() const { return status == MailStatus::Ok; }
    static MailResult success(QString reply) { return {MailStatus::Ok, std::move(reply), {}}; }
};

} // namespace orv
