// The line stream the mail clients talk through and its socket implementation. Clients never see a
// socket, so tests can drive them with scripted lines.
#pragma once

#include "mail/mail_result.h"
#include "mail/security.h"
#include "mail/tls_contexts.h"
#include "mail/tls_session.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

struct x509_st;

namespace orv {

// Why a stream operation failed.
enum class StreamFault {
    None,
    ConnectFailed, // no connection (refused, unknown host, connect time-out)
    Tls,           // handshake or certificate verification failed
    TimedOut,      // no complete line within the read time-out
    Closed,        // the peer closed, or the stream was never opened
    TooLong,       // a line beyond the length limit (a broken or hostile server)
    BadLine,       // a line to write holds CR or LF
};

struct StreamTimeouts {
    int connect_ms = 30'000; // TCP connect plus any TLS handshake
    int read_ms = 120'000;   // for each line the server owes us
};

// A line-oriented connection. Every failing call leaves fault() and error() describing why;
// after a read failure the stream is closed, because the protocol state is then unknown.
class ByteStream {
public:
    virtual ~ByteStream() = default;

    // Opens a connection; with Security::Tls the handshake and certificate check are done before
    // it returns, with the other choices the connection is plain (STARTTLS is the client's
    // business, through start_tls()). Returns false on failure.
    virtual bool connect(const QString& host, quint16 port, Security security) = 0;
    // Sends one line followed by CR LF. Returns false when the stream is not open or the line
    // holds CR or LF (which would let data smuggle in a second command). A stream may hold lines
    // back until the next read_line(), so that what is sent before a reply goes in one write; a
    // connection lost meanwhile then shows at that read.
    virtual bool write_line(const QByteArray& line) = 0;
    // The next line the peer sent, without its line end (CR LF or a bare LF); untrusted. Returns
    // nullopt on time-out, close or an over-long line, and the stream is then closed.
    virtual std::optional<QByteArray> read_line() = 0;
    // Upgrades the open connection to TLS, verifying the certificate. Returns false (and closes)
    // when the handshake or the check fails, or when the peer already sent data after its
    // go-ahead: such bytes arrived in the clear and must not be taken as protected.
    virtual bool start_tls() = 0;
    // The longest line read_line() accepts from now on; a mail body may hold lines far longer
    // than any protocol reply.
    virtual void set_line_limit(qsizetype bytes) = 0;
    virtual qsizetype line_limit() const = 0;
    // Closes at once; pending output is flushed as far as possible. Never fails.
    virtual void close() = 0;
    virtual bool is_open() const = 0;
    virtual bool is_encrypted() const = 0;
    // This end's address of the open connection (the SMTP client names itself by it when the
    // machine has no domain name); null while not connected.
    virtual QHostAddress local_address() const = 0;
    // The certificate the server showed at the last TLS handshake, also one that failed its
    // check (the server check names it); null for a stream that never spoke TLS.
    virtual QSslCertificate peer_certificate() const { return QSslCertificate(); }

    virtual StreamFault fault() const = 0;
    // One line for the logs, empty while nothing failed.
    virtual QString error() const = 0;
};

// ByteStream over a socket of its own, with TLS through OpenSSL. Commands are gathered and go out
// in one write when a reply is awaited (or when much is queued); replies are read in large
// pieces and handed out line by line. Its waits poll the socket with no event loop of their own,
// and let the window run its pending events at least every few hundredths of a second, so it
// keeps painting and answering while a server is slow; callers must not start a second mail
// operation meanwhile.
class SocketStream final : public ByteStream {
public:
    // The TLS contexts are shared by every stream of a SocketStreams, so connections to one
    // server resume each other's sessions; without, the stream has its own.
    explicit SocketStream(StreamTimeouts timeouts = {}, std::shared_ptr<TlsContexts> tls = nullptr);
    ~SocketStream() override;
    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;

    void set_timeouts(StreamTimeouts timeouts) { timeouts_ = timeouts; }
    const StreamTimeouts& timeouts() const { return timeouts_; }
    // Certificates trusted in addition to the system's CA store (a company CA, a test server).
    // Verification itself is never switched off. The stream then has TLS contexts of its own.
    void add_trusted_certificates(const QList<QSslCertificate>& certificates);

    // Longest line accepted from a peer unless set otherwise. RFC 5322 allows 998 octets; real
    // mail exceeds that, a hostile server must not grow our buffer without end.
    static constexpr qsizetype kMaxLine = 1 << 20;

    bool connect(const QString& host, quint16 port, Security security) override;
    bool write_line(const QByteArray& line) override;
    std::optional<QByteArray> read_line() override;
    bool start_tls() override;
    void set_line_limit(qsizetype bytes) override { line_limit_ = bytes; }
    qsizetype line_limit() const override { return line_limit_; }
    void close() override;
    bool is_open() const override;
    bool is_encrypted() const override;
    QHostAddress local_address() const override;
    QSslCertificate peer_certificate() const override;
    StreamFault fault() const override { return fault_; }
    QString error() const override { return error_; }

    // Whether the last TLS handshake resumed an earlier session with the server.
    bool resumed() const { return resumed_; }

private:
    using Clock = std::chrono::steady_clock;
    enum class Waited { Ready, Expired, Failed };
    enum class Sent { Ok, Expired, Closed };
    enum class Filled { Data, Expired, Closed, Failed };
    // Polls fd for events until the deadline, giving the window its turns meanwhile.
    Waited wait(int fd, short events, Clock::time_point deadline);
    bool fail(StreamFault fault, const QString& text);
    // Closes, then fails; `text` is a copy, as it may come from what closing drops.
    bool close_failing(StreamFault fault, QString text);
    bool open_socket(const QString& where, Clock::time_point deadline);
    bool handshake(const QString& where, Clock::time_point deadline);
    // Sends what is queued, encrypted first under TLS.
    bool flush();
    Sent send_wire(Clock::time_point deadline);
    // Reads what the peer sent next, decrypted, to the end of input_.
    Filled fill(Clock::time_point deadline);
    void drop_socket();
    TlsContexts& contexts();

    StreamTimeouts timeouts_;
    qsizetype line_limit_ = kMaxLine;
    QList<QSslCertificate> trusted_;
    std::shared_ptr<TlsContexts> tls_contexts_;
    int fd_ = -1;
    bool ever_connected_ = false;
    bool peer_closed_ = false;
    std::unique_ptr<TlsSession> tls_;
    bool encrypted_ = false;
    bool resumed_ = false;
    QByteArray input_;   // received, decrypted
    qsizetype head_ = 0; // start of the unread input
    qsizetype scan_ = 0; // no line end before this
    QByteArray output_;  // to send, in the clear
    QByteArray wire_;    // to send, as it goes on the wire
    QByteArray raw_;     // received, still encrypted
    QString host_;
    quint16 port_ = 0;
    std::shared_ptr<x509_st> peer_;
    StreamFault fault_ = StreamFault::None;
    QString error_;
};

// The result for a stream failure, with its fault mapped to a status. `during` names the step
// before the stream's text; empty, the stream's text stands alone (it names the server itself).
MailResult stream_failure(const ByteStream& stream, const QString& during);

// Makes the streams of the mail connections: sockets in the program, scripted lines in tests.
class StreamFactory {
public:
    virtual ~StreamFactory() = default;
    // A new stream, not yet connected.
    virtual std::unique_ptr<ByteStream> make_stream() = 0;
};

// Socket streams with these time-outs, trusting these certificates besides the system's. Its
// streams share one TLS context per server for the life of this object, so the certificates
// trusted are gathered once and a server's sessions are resumed.
class SocketStreams final : public StreamFactory {
public:
    StreamTimeouts timeouts;
    QList<QSslCertificate> trusted_certificates;

    std::unique_ptr<ByteStream> make_stream() override;

private:
    std::shared_ptr<TlsContexts> tls_;
    QList<QSslCertificate> tls_trusts_; // what tls_ was made with
};

} // namespace orv
