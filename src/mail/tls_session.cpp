/*
 * Drives OpenSSL as a TLS client through two memory BIOs: feed() fills one, and take_output()
 * empties the other. A connection begins with start(), then alternates feed(), handshake() and
 * take_output() until the handshake is Done; read(), write() and finally end() follow, and what
 * they produce also leaves through take_output(). Certificate failures do not stop the handshake.
 * on_verify() collects them in the session's list, and finish_handshake() refuses the connection
 * when that list is not empty.
 */
#include "mail/tls_session.h"

#include <QHostAddress>
#include <QSslError>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace orv {

namespace {

// The slot in which an SSL carries the pointer to its TlsSession. It is reserved at the first call
// and stays the same for the process, so start() and on_verify() use the same one.
int session_index() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// The words Qt gives each verification failure, so the logs read as they always did.
QString verify_error_text(int code) {
    QSslError::SslError e = QSslError::UnspecifiedError;
    switch (code) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        e = QSslError::UnableToGetIssuerCertificate;
        break;
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
        e = QSslError::UnableToDecryptCertificateSignature;
        break;
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
        e = QSslError::UnableToDecodeIssuerPublicKey;
        break;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
        e = QSslError::CertificateSignatureFailed;
        break;
    case X509_V_ERR_CERT_NOT_YET_VALID:
        e = QSslError::CertificateNotYetValid;
        break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
        e = QSslError::CertificateExpired;
        break;
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
        e = QSslError::InvalidNotBeforeField;
        break;
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD:
        e = QSslError::InvalidNotAfterField;
        break;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        e = QSslError::SelfSignedCertificate;
        break;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        e = QSslError::SelfSignedCertificateInChain;
        break;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        e = QSslError::UnableToGetLocalIssuerCertificate;
        break;
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        e = QSslError::UnableToVerifyFirstCertificate;
        break;
    case X509_V_ERR_CERT_REVOKED:
        e = QSslError::CertificateRevoked;
        break;
    case X509_V_ERR_INVALID_CA:
        e = QSslError::InvalidCaCertificate;
        break;
    case X509_V_ERR_PATH_LENGTH_EXCEEDED:
        e = QSslError::PathLengthExceeded;
        break;
    case X509_V_ERR_INVALID_PURPOSE:
        e = QSslError::InvalidPurpose;
        break;
    case X509_V_ERR_CERT_UNTRUSTED:
        e = QSslError::CertificateUntrusted;
        break;
    case X509_V_ERR_CERT_REJECTED:
        e = QSslError::CertificateRejected;
        break;
    case X509_V_ERR_SUBJECT_ISSUER_MISMATCH:
        e = QSslError::SubjectIssuerMismatch;
        break;
    case X509_V_ERR_AKID_SKID_MISMATCH:
        e = QSslError::AuthorityIssuerSerialNumberMismatch;
        break;
    // A wrong host name and a wrong address share one text, since Qt has a single error for both.
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        e = QSslError::HostNameMismatch;
        break;
    default:
        // A code with no Qt counterpart in this list keeps OpenSSL's own wording.
        return QString::fromLatin1(X509_verify_cert_error_string(code));
    }
    return QSslError(e).errorString();
}

// Takes the errors off the thread's OpenSSL queue, oldest first, so the queue is empty afterwards
// and a second call returns an empty string.
QString openssl_errors() {
    QStringList texts;
    while (const unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        texts << QString::fromLatin1(buf);
    }
    return texts.join(QStringLiteral("; "));
}

// Every failure is noted and the check goes on, so the log names them all; the handshake is
// judged by the list afterwards.
int on_verify(int ok, X509_STORE_CTX* store_ctx) {
    // OpenSSL also calls this for steps that passed; there is nothing to note then.
    if (ok) return 1;
    auto* ssl = static_cast<SSL*>(
        X509_STORE_CTX_get_ex_data(store_ctx, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* self = ssl ? static_cast<TlsSession*>(SSL_get_ex_data(ssl, session_index())) : nullptr;
    // With no session to hold the failure, going on would lose it, so the check ends here as
    // failed.
    if (!self) return 0;
    self->add_verify_error(X509_STORE_CTX_get_error(store_ctx));
    return 1;
}

// The name the certificate must carry: a host name, or an address given as such.
bool expect_peer_name(X509_VERIFY_PARAM* param, const QString& host) {
    const QByteArray name = host.toUtf8();
    if (!QHostAddress(host).isNull()) return X509_VERIFY_PARAM_set1_ip_asc(param, name) == 1;
    // A wildcard must be a whole label: "*.example.org" can match mail.example.org,
    // "m*.example.org" cannot.
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return X509_VERIFY_PARAM_set1_host(param, name.constData(), size_t(name.size())) == 1;
}

} // namespace

std::unique_ptr<TlsSession> TlsSession::start(std::shared_ptr<TlsServerContext> server,
                                              QString* why) {
    // OpenSSL's error queue belongs to the thread. Old entries would end up in the text of `why`,
    // and where SSL_get_error() is used they could also change its answer, so the methods here
    // clear the queue before such calls.
    ERR_clear_error();
    SSL* ssl = SSL_new(server->ctx());
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    // The BIOs do not belong to the SSL yet, so all three are freed one by one; the free functions
    // accept the null pointers among them.
    if (!ssl || !in || !out) {
        *why = QStringLiteral("cannot set up TLS: ") + openssl_errors();
        BIO_free(in);
        BIO_free(out);
        SSL_free(ssl);
        return nullptr;
    }
    // An empty input buffer means "more to come", not the end of the stream.
    BIO_set_mem_eof_return(in, -1);
    // From here the SSL owns both BIOs, and SSL_free() alone releases them. A BIO_free() on the
    // later error path would free them twice.
    SSL_set_bio(ssl, in, out);
    SSL_set_connect_state(ssl);
    const QString& host = server->host();
    // The server name extension carries host names only, so none is sent for an address.
    if (QHostAddress(host).isNull()) SSL_set_tlsext_host_name(ssl, host.toUtf8().constData());
    if (!expect_peer_name(SSL_get0_param(ssl), host)) {
        *why =
            QStringLiteral("cannot check the certificate of \"%1\": ").arg(host) + openssl_errors();
        SSL_free(ssl);
        return nullptr;
    }
    SSL_set_verify(ssl, SSL_VERIFY_PEER, on_verify);
    // The session taken is ours to release. SSL_set_session() holds a reference of its own, so
    // ours is dropped right after.
    if (SSL_SESSION* last = server->take_session()) {
        SSL_set_session(ssl, last);
        SSL_SESSION_free(last);
    }
    std::unique_ptr<TlsSession> self(new TlsSession(std::move(server), ssl, in, out));
    // on_verify() finds the session through this pointer, so it must be set before the first
    // handshake() call. The object stays at its heap address when the unique_ptr is moved.
    SSL_set_ex_data(ssl, session_index(), self.get());
    return self;
}

TlsSession::TlsSession(std::shared_ptr<TlsServerContext> server, ssl_st* ssl, bio_st* in,
                       bio_st* out)
    : server_(std::move(server)), ssl_(ssl), in_(in), out_(out) {}

TlsSession::~TlsSession() {
    // Must come before SSL_free(), as it needs a live SSL. The server context is released after
    // this body, so it outlasts the connection.
    tls_connection_ended(ssl_);
    SSL_free(ssl_);
}

void TlsSession::add_verify_error(int code) {
    const QString text = verify_error_text(code);
    // The same failure can be reported for several certificates of one chain; it is listed once.
    if (!verify_errors_.contains(text)) verify_errors_ << text;
}

TlsSession::Step TlsSession::handshake() {
    ERR_clear_error();
    const int r = SSL_do_handshake(ssl_);
    // Completion by OpenSSL's account is not enough, because on_verify() lets failed checks pass.
    // finish_handshake() has the last word.
    if (r == 1) return finish_handshake() ? Step::Done : Step::Failed;
    const int e = SSL_get_error(ssl_, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) return Step::NeedInput;
    const QString why = openssl_errors();
    error_ = QStringLiteral("Error during SSL handshake: ") +
             (why.isEmpty() ? QStringLiteral("the server ended the handshake") : why);
    return Step::Failed;
}

bool TlsSession::resumed() const {
    return SSL_session_reused(ssl_) == 1;
}

// A resumed session brings no certificate to check: the one its first connection showed is
// checked again, now, as a full handshake would.
void TlsSession::verify_resumed() {
    X509* peer = SSL_get0_peer_certificate(ssl_);
    // Nothing is noted here: finish_handshake() asks for the certificate again and records that
    // there is none.
    if (!peer) return;
    X509_STORE_CTX* check = X509_STORE_CTX_new();
    // The chain passed in only helps to build the path; trust comes from the context's store. The
    // purpose "ssl_server" and the expected name must be set here, as this check does not take
    // them from the SSL.
    if (!check ||
        X509_STORE_CTX_init(check, server_->store(), peer, SSL_get_peer_cert_chain(ssl_)) != 1 ||
        X509_STORE_CTX_set_default(check, "ssl_server") != 1 ||
        !expect_peer_name(X509_STORE_CTX_get0_param(check), server_->host())) {
        // A check that could not be set up counts as a failure, so the connection is refused
        // instead of going on unchecked.
        verify_errors_ << QStringLiteral("the certificate could not be checked: ") +
                              openssl_errors();
        X509_STORE_CTX_free(check);
        return;
    }
    // This is the index OpenSSL itself uses during a handshake, so on_verify() gets from the check
    // to the SSL, and from there to this session, in both cases.
    X509_STORE_CTX_set_ex_data(check, SSL_get_ex_data_X509_STORE_CTX_idx(), ssl_);
    X509_STORE_CTX_set_verify_cb(check, on_verify);
    // Since on_verify() answers 1 after noting a failure, success here does not mean the
    // certificate passed; the list tells. The return value matters when the check breaks off with
    // nothing noted.
    if (X509_verify_cert(check) != 1 && verify_errors_.isEmpty())
        add_verify_error(X509_STORE_CTX_get_error(check));
    X509_STORE_CTX_free(check);
}

bool TlsSession::finish_handshake() {
    // Comes first, because it fills the list judged below. For a resumed session
    // SSL_get_verify_result() only repeats the result stored with that session, so it is consulted
    // after full handshakes alone.
    if (resumed()) verify_resumed();
    if (!SSL_get0_peer_certificate(ssl_))
        verify_errors_ << QSslError(QSslError::NoPeerCertificate).errorString();
    else if (verify_errors_.isEmpty() && !resumed() && SSL_get_verify_result(ssl_) != X509_V_OK)
        add_verify_error(int(SSL_get_verify_result(ssl_)));
    if (!verify_errors_.isEmpty()) {
        error_ = verify_errors_.join(QStringLiteral("; "));
        return false;
    }
    // Reached only with an empty list, so a connection whose certificate failed does not get its
    // sessions kept for the next one.
    tls_connection_verified(ssl_);
    return true;
}

void TlsSession::feed(const char* data, qsizetype size) {
    // The BIO copies the bytes, so the caller's buffer is free again on return. Nothing is
    // decrypted until handshake() or read() runs.
    if (size > 0) BIO_write(in_, data, int(size));
}

void TlsSession::take_output(QByteArray& out) {
    const size_t pending = BIO_ctrl_pending(out_);
    if (pending == 0) return;
    const qsizetype at = out.size();
    out.resize(at + qsizetype(pending));
    const int got = BIO_read(out_, out.data() + at, int(pending));
    // Trims to what was really read. With 10 bytes in `out` and 500 pending, it grows to 510; a
    // read of 500 keeps 510, and a failed one (-1) goes back to 10.
    out.resize(at + qMax(got, 0));
}

bool TlsSession::write(const char* data, qsizetype size) {
    ERR_clear_error();
    while (size > 0) {
        size_t done = 0;
        if (SSL_write_ex(ssl_, data, size_t(size), &done) != 1) {
            error_ = QStringLiteral("Unable to write data: ") + openssl_errors();
            // Makes end() skip the shutdown, which OpenSSL does not allow after a fatal error.
            broken_ = true;
            return false;
        }
        data += done;
        size -= qsizetype(done);
    }
    return true;
}

TlsSession::Read TlsSession::read(QByteArray& out) {
    constexpr qsizetype kChunk = 16 * 1024;
    bool got_any = false;
    for (;;) {
        ERR_clear_error();
        const qsizetype at = out.size();
        // 16 KiB is the most plain text one TLS record holds. With 100 bytes in `out` and a record
        // of 300, it grows to 16484 and is cut to 400. The next round finds nothing, cuts back to
        // 400 and returns Data.
        out.resize(at + kChunk);
        size_t got = 0;
        const int r = SSL_read_ex(ssl_, out.data() + at, size_t(kChunk), &got);
        out.resize(at + qsizetype(r == 1 ? got : 0));
        if (r == 1) {
            got_any = true;
            continue;
        }
        switch (SSL_get_error(ssl_, r)) {
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            return got_any ? Read::Data : Read::NeedInput;
        case SSL_ERROR_ZERO_RETURN:
            // Bytes decrypted before the close are handed over first as Data; the next call then
            // reports Closed.
            return got_any ? Read::Data : Read::Closed;
        default:
            error_ = QStringLiteral("Error while reading: ") + openssl_errors();
            broken_ = true;
            return got_any ? Read::Data : Read::Failed;
        }
    }
}

void TlsSession::end() {
    // Before the handshake is complete, or after a fatal error, SSL_shutdown() must not be called.
    if (broken_ || SSL_is_init_finished(ssl_) != 1) return;
    ERR_clear_error();
    // Called once, without waiting for the peer's own close_notify. The result is not needed, and
    // the queue is cleared so that no error is left for a later call on this thread.
    SSL_shutdown(ssl_);
    ERR_clear_error();
}

x509_st* TlsSession::take_peer() const {
    X509* peer = SSL_get0_peer_certificate(ssl_);
    // The extra reference lets the certificate outlive this session; the caller releases it with
    // X509_free().
    if (peer) X509_up_ref(peer);
    return peer;
}

} // namespace orv
