// The TLS client contexts of the mail streams: the certificates trusted, gathered once for the
// run, and one context per server, which keeps that server's newest session so that the next
// connection resumes it instead of a full handshake.
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

#include <map>
#include <memory>

struct ssl_ctx_st;
struct ssl_session_st;
struct ssl_st;
struct x509_store_st;

namespace orv {

// One server's context. Its session is only ever one that a verified connection to this server
// (host and port) received; a connection takes it, so each is offered once.
class TlsServerContext {
public:
    TlsServerContext(ssl_ctx_st* ctx, QString host) : ctx_(ctx), host_(std::move(host)) {}
    ~TlsServerContext();
    TlsServerContext(const TlsServerContext&) = delete;
    TlsServerContext& operator=(const TlsServerContext&) = delete;

    ssl_ctx_st* ctx() const { return ctx_; }
    const QString& host() const { return host_; }
    x509_store_st* store() const;
    // The session to offer at the next connection, now owned by the caller; nullptr when none.
    ssl_session_st* take_session();
    // Keeps a session a verified connection received (the reference passes to this context).
    void keep_session(ssl_session_st* session);

private:
    ssl_ctx_st* ctx_;
    QString host_;
    ssl_session_st* session_ = nullptr;
};

// Told by a connection of a context: its certificate passed, so the sessions it receives are
// kept from now on (and one held back during its handshake now); and at its end, when one
// still held back is dropped.
void tls_connection_verified(ssl_st* ssl);
void tls_connection_ended(ssl_st* ssl);

class TlsContexts {
public:
    // Trusted: the system's store, the files SSL_CERT_FILE and SSL_CERT_DIR name (as for every
    // OpenSSL program), and `extra` (a company CA, a test server).
    explicit TlsContexts(QList<QSslCertificate> extra = {});
    ~TlsContexts();
    TlsContexts(const TlsContexts&) = delete;
    TlsContexts& operator=(const TlsContexts&) = delete;

    // The context of host and port, made at its first use. nullptr, with `why`, when OpenSSL
    // cannot make one.
    std::shared_ptr<TlsServerContext> context_for(const QString& host, quint16 port, QString* why);

private:
    x509_store_st* store(QString* why);

    QList<QSslCertificate> extra_;
    x509_store_st* store_ = nullptr;
    std::map<QString, std::shared_ptr<TlsServerContext>> servers_;
};

} // namespace orv
