// SMTP submission client (RFC 5321; STARTTLS from RFC 3207; AUTH LOGIN and PLAIN from RFC 4954)
// over a ByteStream. Replies are untrusted server input; addresses come from mail the program
// decoded and are untrusted too. Failures come back as a MailResult, never as an exception.
#pragma once

#include "mail/stream.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

// The mail agent name the message composer writes into outgoing mail.
inline constexpr const char* kMailerName = "Orvane Assist";

// "None" or "Simple Login" in the settings: with Login the client authenticates with AUTH LOGIN,
// or AUTH PLAIN where the server does not offer LOGIN.
enum class SmtpAuth { None, Login };

// The addresses of one delivery. An entry may be a bare address or "Name <address>"; blank
// entries are skipped, so comma-split lists can be passed as they are. CC and BCC are envelope
// recipients only: keeping BCC out of the headers is the composer's part.
struct SmtpEnvelope {
    QString from; // empty gives the null sender "<>"
    QStringList to;
    QStringList cc;
    QStringList bcc;
};

struct RefusedRecipient {
    QString address;
    QString reply;
    bool operator==(const RefusedRecipient&) const = default;
};

class SmtpClient {
public:
    // The stream is borrowed and must outlive the client.
    explicit SmtpClient(ByteStream& stream);

    // The name given in EHLO and HELO; by default this machine's host name, or "localhost" where
    // that is not a usable domain.
    void set_helo_name(const QString& name) { helo_name_ = name; }
    const QString& helo_name() const { return helo_name_; }

    // Connects, reads the greeting, says EHLO (HELO when EHLO is refused), under STARTTLS
    // upgrades and says EHLO again, then authenticates when auth is Login. Does nothing when
    // already connected. On failure the connection is closed and the status is ConnectFailed,
    // TlsFailed, StartTlsMissing (nothing secret was sent), Rejected (greeting, EHLO and HELO),
    // AuthUnsupported, AuthFailed, TimedOut, ConnectionLost or BadArgument (CR or LF in the user,
    // password or EHLO name; nothing is sent).
    MailResult connect(const MailServer& server, SmtpAuth auth);
    bool connected() const { return connected_ && stream_.is_open(); }

    // Sends one message: MAIL FROM, RCPT TO for every To, CC and BCC address, DATA with the
    // message dot-stuffed and its lines ended in CR LF whatever ends they had. A refused
    // recipient gives RecipientRefused with the first refusal's reply; refused() lists them all
    // and no message goes to anyone, so a retry later cannot deliver twice. Also Rejected
    // (MAIL FROM, DATA or the end of data refused), BadArgument (no recipient, or an address with
    // blanks, angle brackets or line breaks; nothing is sent), NotConnected, TimedOut,
    // ConnectionLost. After a refusal the connection stays usable.
    MailResult send(const SmtpEnvelope& envelope, const QByteArray& message);
    const QList<RefusedRecipient>& refused() const { return refused_; }

    // QUIT, then close. NotConnected when there is no connection.
    MailResult quit();
    void close();

    // The server's last reply, its lines joined with "\n".
    const QString& last_reply() const { return last_reply_; }
    // The EHLO keywords in upper case with their parameters; empty after HELO.
    const QHash<QString, QStringList>& extensions() const { return extensions_; }
    // Every command line sent, oldest first; AUTH secrets show as asterisks, message lines are
    // not recorded.
    const QStringList& sent_lines() const { return sent_; }
    void clear_sent_lines() { sent_.clear(); }

    static constexpr const char* kMask = "********";

private:
    struct Reply {
        int code = 0;
        QString text;
    };
    MailResult read_reply(const QString& during, Reply& reply);
    // Sends a line (record is what the sent-line record shows) and reads the reply.
    MailResult exchange(const QByteArray& line, const QString& record, Reply& reply);
    MailResult greet();
    MailResult authenticate(const MailServer& server);
    MailResult reset();
    MailResult fail_closed(MailResult result);

    ByteStream& stream_;
    QString helo_name_;
    bool connected_ = false;
    QString last_reply_;
    QHash<QString, QStringList> extensions_;
    QList<RefusedRecipient> refused_;
    QStringList sent_;
};

} // namespace orv
