// SMTP submission client (RFC 5321; STARTTLS from RFC 3207; AUTH LOGIN and PLAIN from RFC 4954)
// over a ByteStream. Replies are untrusted server input; addresses come from mail the program
// decoded and are untrusted too. Failures come back as a MailResult, never as an exception.
#pragma once

#include "mail/mail_server.h"
#include "mail/smtp_refusal.h"
#include "mail/stream.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

// The mail agent name the message composer writes into outgoing mail.
inline constexpr const char* kMailerName = "Orvane Assist";

// "None" or "Simple Login" in the settings: with Login the client authenticates with AUTH PLAIN,
// or AUTH LOGIN where the server does not offer PLAIN; either sends the credentials with the
// command (an initial response), and the challenges only to a server that refuses that.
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

// A recipient that did not take the message, with the server's reply; code 0 for an address that
// was never given to the server because no server could use it (the reply then says why).
struct RefusedRecipient {
    QString address;
    int code = 0;
    QString reply;
    Refusal meaning() const {
        return code == 0 ? Refusal::RecipientForGood : refusal_meaning(SmtpStep::Rcpt, reply);
    }
    // A mistyped or unknown address: a retry would be refused again.
    bool permanent() const { return meaning() == Refusal::RecipientForGood; }
    bool operator==(const RefusedRecipient&) const = default;
};

// The argument of EHLO and HELO (RFC 5321 4.1.4): the machine's fully qualified domain name when
// it has one, else an address literal of this end of the connection ("[192.0.2.7]",
// "[IPv6:2001:db8::7]"). Servers that want a fully qualified name refuse a bare host name.
QString ehlo_argument(const QString& machine_name, const QHostAddress& local);
// This machine's name as its resolver gives it, fully qualified where it has a domain; looked up
// once for the run.
QString machine_name();

class SmtpClient {
public:
    // The stream is borrowed and must outlive the client.
    explicit SmtpClient(ByteStream& stream);

    // The name to give in EHLO and HELO. Unset, each connection names itself by ehlo_argument()
    // of machine_name() and the connection's local address.
    void set_helo_name(const QString& name) { helo_name_ = name; }
    // The name given at the last connect (the one set, before any).
    const QString& helo_name() const { return helo_used_.isEmpty() ? helo_name_ : helo_used_; }

    // Connects, reads the greeting, says EHLO (HELO when EHLO is refused), under STARTTLS
    // upgrades and says EHLO again, then authenticates when auth is Login. Does nothing when
    // already connected. On failure the connection is closed (with QUIT first where the server
    // still answers) and the status is ConnectFailed, TlsFailed, StartTlsMissing (nothing secret
    // was sent), Rejected (greeting, EHLO and HELO), AuthUnsupported, AuthFailed, TimedOut,
    // ConnectionLost or BadArgument (CR or LF in the user, password or EHLO name; nothing is
    // sent).
    MailResult connect(const MailServer& server, SmtpAuth auth);
    bool connected() const { return connected_ && stream_.is_open(); }

    // Sends one message: MAIL FROM (with SIZE=n where the server announces SIZE, RFC 1870), RCPT
    // TO for every To, CC and BCC address, DATA with the message dot-stuffed and its lines ended
    // in CR LF whatever ends they had. Every refusal is read with refusal_meaning(). refused()
    // lists the recipients that did not take it, among them addresses with blanks, angle
    // brackets or line breaks, which are never sent (code 0):
    //  - all of them refused for good: Ok, the message went to the others only; a retry would be
    //    refused again, so whoever sent it must tell someone;
    //  - any refused for now, or every recipient refused: RecipientRefused with the first
    //    refusal's reply, and the message went to nobody, so a later retry of the whole message
    //    cannot deliver twice.
    // Also SenderRefused (at any step, a refusal of the sender: the account may not send as that
    // address), MessageRefused (the message itself refused for good, before or after its data:
    // a retry would be refused again), TooLarge (larger than the SIZE the server announced;
    // nothing is sent), Rejected (DATA or the end of data refused for now), BadArgument (no
    // recipient, or a sender address that cannot be used; nothing is sent), NotConnected,
    // TimedOut, ConnectionLost. After a refusal the connection stays usable.
    MailResult send(const SmtpEnvelope& envelope, const QByteArray& message);
    const QList<RefusedRecipient>& refused() const { return refused_; }

    // Asks whether the server would take mail from `from` to `to` without sending any: MAIL FROM,
    // RCPT TO, then RSET. SenderRefused when MAIL FROM is refused; RecipientRefused (with the
    // reply in refused()) when RCPT TO is, which a server that checks the sender does at that
    // step too; BadArgument for an address that is not usable; the connection's failures.
    MailResult try_sender(const QString& from, const QString& to);

    // Between two messages of one session: RSET. Rejected when the server refuses it; the
    // connection's failures.
    MailResult reset();
    // QUIT, then close. NotConnected when there is no connection.
    MailResult quit();
    void close();

    // The server's greeting at the last connect, its lines joined with "\n".
    const QString& greeting() const { return greeting_; }
    // The server's last reply, its lines joined with "\n".
    const QString& last_reply() const { return last_reply_; }
    // The EHLO keywords in upper case with their parameters; empty after HELO.
    const QHash<QString, QStringList>& extensions() const { return extensions_; }
    // The largest message the server takes, as its SIZE announces; 0 when it names no limit.
    qint64 size_limit() const;
    // The size of the last message given to send(), as SIZE counts it.
    qint64 last_message_bytes() const { return last_bytes_; }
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
    // For a broken conversation: closes at once.
    MailResult fail_closed(MailResult result);
    // For a refusal while the server still answers: QUIT, then close.
    MailResult end_session(MailResult result);

    ByteStream& stream_;
    QString helo_name_;
    QString helo_used_;
    bool connected_ = false;
    QString last_reply_;
    QString greeting_;
    QHash<QString, QStringList> extensions_;
    QList<RefusedRecipient> refused_;
    qint64 last_bytes_ = 0;
    QStringList sent_;
};

} // namespace orv
