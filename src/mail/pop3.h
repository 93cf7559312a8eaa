// POP3 mailbox client (RFC 1939, STLS from RFC 2595) over a ByteStream. Every reply and every
// message line is untrusted server input. Failures come back as a MailResult, never as an
// exception; a failure of the stream itself also closes the connection.
#pragma once

#include "mail/mail_server.h"
#include "mail/stream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace orv {

struct Pop3Uid {
    int number = 0;
    QString uid;
    bool operator==(const Pop3Uid&) const = default;
};

struct Pop3Size {
    int number = 0;
    qint64 bytes = 0;
    bool operator==(const Pop3Size&) const = default;
};

class Pop3Client {
public:
    // The stream is borrowed and must outlive the client.
    explicit Pop3Client(ByteStream& stream) : stream_(stream) {}

    // Connects, reads the greeting, under STARTTLS upgrades with CAPA and STLS, then logs in with
    // USER and PASS. Does nothing when already connected. On failure the connection is closed
    // (with QUIT first where the server still answers) and
    // the status is ConnectFailed, TlsFailed, StartTlsMissing (no STLS in CAPA: the password is
    // never sent in the clear), Rejected (greeting), AuthFailed, TimedOut, ConnectionLost or
    // BadArgument (CR or LF in the user or password; nothing is sent).
    MailResult connect(const MailServer& server);
    bool connected() const { return connected_ && stream_.is_open(); }

    // STAT: count gets the number of messages. An empty or unreadable "+OK" reply gives BadReply
    // with count -1; a refusal gives Rejected.
    MailResult stat(int& count);
    // TOP n 0: the header block of message n, dot-unstuffed, lines ending in CR LF.
    // RETR n: the whole message n, the same way. Lines may be as long as max_bytes (0: the
    // stream's usual limit). A message beyond max_bytes is read to its end and dropped: TooLarge,
    // the connection stays usable. A connection lost in the middle gives ConnectionLost (or
    // TimedOut) and the output holds nothing.
    MailResult top(int n, QByteArray& header, qint64 max_bytes = 0);
    MailResult retrieve(int n, QByteArray& message, qint64 max_bytes = 0);
    // Whether the server takes several commands before it answers the first (PIPELINING in
    // CAPA, RFC 2449). Asked once per session, the first time it is wanted; false on a server
    // without CAPA.
    bool offers_pipelining();
    // With PIPELINING offered: TOP n 0 and, with `whole`, RETR n are sent with the next command
    // that waits for its reply, in one write, and their replies are kept until top() or
    // retrieve() asks for them. Does nothing without PIPELINING, or when message n is already
    // ahead. A reply that is not asked for before a later TOP or RETR is dropped.
    void fetch_ahead(int n, bool whole, qint64 max_bytes = 0);

    // LIST: the size of every message. Rejected or BadReply leave `sizes` empty.
    MailResult list_all(QList<Pop3Size>& sizes);
    // DELE n: marks message n; the server removes it at QUIT. A refusal (Rejected) leaves the
    // connection usable.
    MailResult remove(int n);
    // UIDL n: the unique id of message n. Rejected when the server refuses it.
    MailResult uidl(int n, QString& uid);
    // UIDL: the ids of all messages. Unsupported when the server refuses the command (it has no
    // UIDL); BadReply when a line is malformed (the listing is still read to its end).
    MailResult uidl_all(QList<Pop3Uid>& uids);
    // QUIT, then close: the server commits the deletions. NotConnected when there is no
    // connection; Rejected when the server reports that it could not remove some messages.
    MailResult quit();
    // Closes without QUIT: deletions of this session are not committed.
    void close();

    // The server's greeting at the last connect, empty before one came.
    const QString& greeting() const { return greeting_; }
    // The text of the server's last reply line (the status line of a multi-line reply).
    const QString& last_reply() const { return last_reply_; }
    // Every command line sent, oldest first; the PASS argument shows as asterisks.
    const QStringList& sent_lines() const { return sent_; }
    void clear_sent_lines() { sent_.clear(); }
    // Adds a line of the caller's own to the record (a marker between visits).
    void note_in_record(const QString& line) { sent_.append(line); }

    static constexpr const char* kMask = "********";

private:
    // A TOP or RETR sent ahead of the reply to the one before it.
    struct Ahead {
        QString cmd;
        qint64 max_bytes = 0;
        bool read = false;
        MailResult result;
        QByteArray body;
        QString reply;
    };
    // Reads the replies still owed to the first `count` commands sent ahead, in the order they
    // were sent. A failure is the stream's: the connection is closed and nothing is ahead.
    MailResult read_ahead(std::size_t count);
    bool is_ahead(const QString& cmd) const;
    // The reply to `cmd` if it was sent ahead; earlier ones nobody asked for are dropped.
    std::optional<Ahead> claim(const QString& cmd);
    // One command and its status line; `record` is what the sent-line record shows.
    MailResult command(const QByteArray& line, const QString& record);
    MailResult read_status(const QString& during);
    // Reads a multi-line body up to its "." line, dot-unstuffing into out.
    MailResult read_body(const QString& during, QByteArray* out, QList<QByteArray>* lines,
                         qint64 max_bytes = 0);
    // A multi-line reply that may hold long lines: the stream's line limit raised meanwhile.
    MailResult fetch(const QString& cmd, QByteArray& out, qint64 max_bytes);
    MailResult fail_closed(MailResult result);
    // For a refusal while the server still answers: QUIT, then close.
    MailResult end_session(MailResult result);

    ByteStream& stream_;
    bool connected_ = false;
    QString last_reply_;
    QString greeting_;
    QStringList sent_;
    enum class Pipelining { Unknown, Offered, Missing };
    Pipelining pipelining_ = Pipelining::Unknown;
    std::deque<Ahead> ahead_;
};

} // namespace orv
