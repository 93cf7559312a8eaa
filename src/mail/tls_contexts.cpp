/*
 * Keeps one OpenSSL client context per server, all using one certificate store built on first use,
 * so that later connections can resume a server's session. A new session arrives in
 * on_new_session(); until the certificate check has passed it is parked on the connection itself,
 * and tls_connection_verified() then moves it to the server's context. tls_connection_ended()
 * frees one that never got that far, so it has to be called before the connection is freed.
 */
#include "mail/tls_contexts.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <dirent.h>

#include <cctype>
#include <utility>

namespace orv {

namespace {

// Reserves a slot on SSL_CTX objects once, at first use. The two functions below do the same on
// SSL objects, and each gets a slot of its own.
int server_index() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

int held_index() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

int verified_index() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// The server context a connection was made from; null for a context made elsewhere.
TlsServerContext* server_of(SSL* ssl) {
    return static_cast<TlsServerContext*>(
        SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), server_index()));
}

// A session is kept only from a connection whose certificate passed: TLS 1.2 hands it over
// during the handshake, before the check, so it waits on the connection until then.
int on_new_session(SSL* ssl, SSL_SESSION* session) {
    // The return value tells OpenSSL who owns the session: 1 means it was kept here, 0 lets
    // OpenSSL release its reference.
    TlsServerContext* server = server_of(ssl);
    if (!server) return 0;
    if (SSL_get_ex_data(ssl, verified_index())) {
        server->keep_session(session);
        return 1;
    }
    // The slot holds one session, so an earlier one is freed before it is replaced.
    if (auto* old = static_cast<SSL_SESSION*>(SSL_get_ex_data(ssl, held_index())))
        SSL_SESSION_free(old);
    SSL_set_ex_data(ssl, held_index(), session);
    return 1;
}

// OpenSSL's "c_rehash" names: eight hex digits, a dot, a digit.
bool holds_hash_links(const QByteArray& dir) {
    DIR* d = ::opendir(dir.constData());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        int i = 0;
        while (i < 8 && std::isxdigit(static_cast<unsigned char>(n[i])))
            ++i;
        // The digit loop stops at the end of a short name, so n[8] is read only after eight
        // digits. "0a1b2c3d.0" matches, while "ca-certificates.crt" stops at its third character.
        if (i == 8 && n[8] == '.' && std::isdigit(static_cast<unsigned char>(n[9]))) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

QString setup_failure() {
    const QString why = openssl_errors();
    return QStringLiteral("cannot set up TLS: ") +
           (why.isEmpty() ? QStringLiteral("unknown error") : why);
}

} // namespace

// Reading takes the errors off the thread's queue, oldest first, so a second call finds none of
// them.
QString openssl_errors() {
    QStringList texts;
    while (const unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        texts << QString::fromLatin1(buf);
    }
    return texts.join(QStringLiteral("; "));
}

// SSL_CTX_free gives up this object's reference only; a connection still using the context holds
// its own.
TlsServerContext::~TlsServerContext() {
    if (session_) SSL_SESSION_free(session_);
    SSL_CTX_free(ctx_);
}

// The store still belongs to the context; the caller must not free it.
x509_store_st* TlsServerContext::store() const {
    return SSL_CTX_get_cert_store(ctx_);
}

// Ownership passes to the caller, and the context holds none until the next keep_session(), so a
// session is offered to one connection only. Null when there is none.
ssl_session_st* TlsServerContext::take_session() {
    return std::exchange(session_, nullptr);
}

// Takes over the caller's reference; the newest session replaces the one before.
void TlsServerContext::keep_session(ssl_session_st* session) {
    if (session_) SSL_SESSION_free(session_);
    session_ = session;
}

// The mark is set first, so sessions that arrive later, as TLS 1.3 tickets do, go straight to the
// server's context.
void tls_connection_verified(ssl_st* ssl) {
    SSL_set_ex_data(ssl, verified_index(), reinterpret_cast<void*>(1));
    TlsServerContext* server = server_of(ssl);
    if (auto* held = static_cast<SSL_SESSION*>(SSL_get_ex_data(ssl, held_index()))) {
        // Emptied before the session is passed on, or tls_connection_ended() would free it a
        // second time.
        SSL_set_ex_data(ssl, held_index(), nullptr);
        if (server)
            server->keep_session(held);
        else
            SSL_SESSION_free(held);
    }
}

// The slots were registered without a free function, so OpenSSL would not release a parked session
// by itself.
void tls_connection_ended(ssl_st* ssl) {
    if (auto* held = static_cast<SSL_SESSION*>(SSL_get_ex_data(ssl, held_index()))) {
        SSL_set_ex_data(ssl, held_index(), nullptr);
        SSL_SESSION_free(held);
    }
}

TlsContexts::TlsContexts(QList<QSslCertificate> extra) : extra_(std::move(extra)) {}

TlsContexts::~TlsContexts() {
    // Each context took its own reference to the store, so one still in use elsewhere keeps the
    // store alive after the release below.
    servers_.clear();
    if (store_) X509_STORE_free(store_);
}

// Built once and then returned as it is. On failure null is returned with the reason in why, and
// the next call tries again.
x509_store_st* TlsContexts::store(QString* why) {
    if (store_) return store_;
    X509_STORE* s = X509_STORE_new();
    if (!s) {
        *why = setup_failure();
        return nullptr;
    }
    // Hashed folders are read a certificate at a time as a chain needs it, and what was read
    // stays in the store for the run.
    QList<QByteArray> dirs;
    // A folder list in the environment replaces the built-in ones; several folders are separated
    // by colons.
    const QByteArray env_dirs = qgetenv(X509_get_default_cert_dir_env());
    if (!env_dirs.isEmpty()) {
        dirs = env_dirs.split(':');
    } else {
        dirs = {X509_get_default_cert_dir(),
                "/etc/ssl/certs",
                "/etc/pki/ca-trust/extracted/pem/directory-hash",
                "/etc/pki/tls/certs",
                "/usr/local/share/certs",
                "/etc/openssl/certs"};
    }
    QSet<QString> seen;
    bool hashed = false;
    for (const QByteArray& dir : dirs) {
        // Symbolic links are resolved, so a folder reachable under two names is added once; one
        // that does not exist gives an empty path and is skipped.
        const QString canonical = QFileInfo(QString::fromLocal8Bit(dir)).canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical)) continue;
        seen.insert(canonical);
        if (!holds_hash_links(dir)) continue;
        if (X509_STORE_load_path(s, dir.constData()) == 1) hashed = true;
    }
    // Without hashed folders the bundle is read whole, once.
    if (!hashed)
        for (const char* file : {X509_get_default_cert_file(), "/etc/ssl/certs/ca-certificates.crt",
                                 "/etc/pki/tls/certs/ca-bundle.crt", "/etc/ssl/cert.pem"})
            if (QFileInfo::exists(QString::fromLocal8Bit(file)) &&
                X509_STORE_load_file(s, file) == 1)
                break;
    // A file named in the environment is added in either case, with hashed folders or without.
    const QByteArray env_file = qgetenv(X509_get_default_cert_file_env());
    if (!env_file.isEmpty()) X509_STORE_load_file(s, env_file.constData());
    for (const QSslCertificate& c : extra_) {
        const QByteArray der = c.toDer();
        // d2i_X509 moves the pointer it is given, hence a separate one. A certificate that does
        // not parse is left out.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
        if (X509* x = d2i_X509(nullptr, &p, der.size())) {
            X509_STORE_add_cert(s, x);
            // The store holds its own reference, so this one is released.
            X509_free(x);
        }
    }
    // A file that could not be read is no reason to fail a connection its server can still pass.
    ERR_clear_error();
    store_ = s;
    return store_;
}

std::shared_ptr<TlsServerContext> TlsContexts::context_for(const QString& host, quint16 port,
                                                           QString* why) {
    // Case does not matter in host names: "Mail.Example.org" and 993 give "mail.example.org:993".
    // Another port gets its own context and its own sessions.
    const QString key = host.toLower() + u':' + QString::number(port);
    const auto found = servers_.find(key);
    if (found != servers_.end()) return found->second;
    X509_STORE* s = store(why);
    if (!s) return nullptr;
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx || SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1) {
        *why = setup_failure();
        // ctx may be null here, which SSL_CTX_free accepts.
        SSL_CTX_free(ctx);
        return nullptr;
    }
    SSL_CTX_set1_cert_store(ctx, s);
    // Sessions live in this context only: one per server, taken by the next connection.
    SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL);
    SSL_CTX_sess_set_new_cb(ctx, on_new_session);
    auto server = std::make_shared<TlsServerContext>(ctx, host);
    // A plain pointer that holds no reference: the TlsServerContext must outlive the connections
    // made from ctx, as on_new_session() goes through it.
    SSL_CTX_set_ex_data(ctx, server_index(), server.get());
    servers_.emplace(key, server);
    return server;
}

} // namespace orv
