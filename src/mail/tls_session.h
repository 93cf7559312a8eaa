// One TLS client connection over memory buffers: the stream moves the encrypted bytes between
// them and its socket, so no TLS call blocks or touches the socket. The server's certificate is
// verified at every connection, a resumed one included: chain, trust and host name.
#pragma once

#include "mail/tls_contexts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct bio_st;
struct ssl_st;
struct x509_st;

namespace orv {

class TlsSession {
public:
    // A connection to the server of `server`, offering that server's last session. nullptr,
    // with `why`, when OpenSSL cannot make one.
    static std::unique_ptr<TlsSession> start(std::shared_ptr<TlsServerContext> server,
                                             QString* why);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    enum class Step { Done, NeedInput, Failed };
    // Advances the handshake with the input fed so far. Done only once the certificate passed;
    // Failed leaves error(): the handshake broke, or the certificate did not pass.
    Step handshake();
    // Whether the handshake resumed an earlier session of this server.
    bool resumed() const;

    // Encrypted bytes from the peer (untrusted).
    void feed(const char* data, qsizetype size);
    // Moves the encrypted bytes waiting to be sent to the end of `out`.
    void take_output(QByteArray& out);
    // Encrypts plain bytes for sending. False on a TLS failure (error()).
    bool write(const char* data, qsizetype size);

    enum class Read { Data, NeedInput, Closed, Failed };
    // Decrypts what the input holds to the end of `out`: Data when some came, NeedInput when
    // more input is needed first, Closed when the peer ended TLS, Failed on a broken record.
    Read read(QByteArray& out);

    // Ends TLS as agreed (close_notify, to be sent with the output), so that the server's session
    // may be resumed; after a failure it does nothing, and the session is then not resumed.
    void end();

    // One line for the logs, empty while nothing failed.
    const QString& error() const { return error_; }
    // The certificate the server showed, also one that failed, with a reference of its own for
    // the caller; nullptr before one came.
    x509_st* take_peer() const;

    // Records a verification error of this connection (the verify callback's part).
    void add_verify_error(int code);

private:
    TlsSession(std::shared_ptr<TlsServerContext> server, ssl_st* ssl, bio_st* in, bio_st* out);
    bool finish_handshake();
    void verify_resumed();

    std::shared_ptr<TlsServerContext> server_;
    ssl_st* ssl_;
    bio_st* in_;  // owned by ssl_
    bio_st* out_; // owned by ssl_
    QStringList verify_errors_;
    QString error_;
    bool broken_ = false;
};

} // namespace orv
