#include "mail/stream.h"

#include <QEventLoop>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace orv {

namespace {

QString duration_text(int ms) {
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

// Output beyond this is not queued until the peer has taken some: a large attachment must not sit
// whole in memory twice, and a peer that stops reading must hit the time-out.
constexpr qint64 kMaxQueued = 256 * 1024;

} // namespace

SocketStream::SocketStream(StreamTimeouts timeouts) : timeouts_(timeouts) {}

SocketStream::~SocketStream() {
    if (socket_) socket_->abort();
}

void SocketStream::add_trusted_certificates(const QList<QSslCertificate>& certificates) {
    // Reading the system store takes a while; do it once, not at every connect.
    if (cas_.isEmpty()) cas_ = QSslConfiguration::systemCaCertificates();
    cas_ += certificates;
}

bool SocketStream::fail(StreamFault fault, const QString& text) {
    fault_ = fault;
    error_ = text;
    return false;
}

void SocketStream::take_input() {
    if (!socket_) return;
    // Drop what was already handed out before the buffer grows, so each line is copied once.
    if (head_ > 0 && head_ >= input_.size() / 2) {
        input_.remove(0, head_);
        scan_ -= head_;
        head_ = 0;
    }
    if (socket_->isOpen() && socket_->bytesAvailable() > 0) input_ += socket_->readAll();
}

bool SocketStream::goal_met(WaitFor goal) {
    switch (goal) {
    case WaitFor::Connected:
        return socket_->state() == QAbstractSocket::ConnectedState;
    case WaitFor::Encrypted:
        return socket_->isEncrypted();
    case WaitFor::Line:
        take_input();
        if (input_.indexOf('\n', scan_) >= 0) return true;
        scan_ = input_.size();
        return input_.size() - head_ > line_limit_;
    case WaitFor::Drained:
        return socket_->bytesToWrite() + socket_->encryptedBytesToWrite() < kMaxQueued;
    }
    return true;
}

SocketStream::Waited SocketStream::wait(WaitFor goal, int ms) {
    if (goal_met(goal)) return Waited::Met;
    // One loop and one timer serve every wait of this stream: waits come once per reply line,
    // and setting up a loop with its connections each time cost more than the line itself.
    if (!loop_) {
        loop_ = std::make_unique<QEventLoop>();
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, loop_.get(), [this] {
            expired_ = true;
            loop_->quit();
        });
    }
    QSslSocket* s = socket_.get();
    expired_ = false;
    waiting_ = true;
    timer_->start(ms);
    Waited result = Waited::Met;
    for (;;) {
        if (goal_met(goal)) break;
        if (s->state() == QAbstractSocket::UnconnectedState) {
            result = Waited::Failed;
            break;
        }
        if (goal == WaitFor::Encrypted && !ssl_errors_.isEmpty()) {
            result = Waited::Failed;
            break;
        }
        if (expired_) {
            result = Waited::Expired;
            break;
        }
        loop_->exec();
    }
    waiting_ = false;
    timer_->stop();
    return result;
}

void SocketStream::wake() {
    if (waiting_ && loop_) loop_->quit();
}

bool SocketStream::connect(const QString& host, quint16 port, Security security) {
    close();
    fault_ = StreamFault::None;
    error_.clear();
    ssl_errors_.clear();
    peer_.clear();
    host_ = host;

    socket_ = std::make_unique<QSslSocket>();
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    if (!cas_.isEmpty()) conf.setCaCertificates(cas_);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    socket_->setSslConfiguration(conf);
    socket_->setPeerVerifyName(host);

    QSslSocket* s = socket_.get();
    QObject::connect(s, &QIODevice::readyRead, s, [this] {
        take_input();
        wake();
    });
    const auto wake_up = [this] { wake(); };
    QObject::connect(s, &QIODevice::bytesWritten, s, wake_up);
    QObject::connect(s, &QSslSocket::encryptedBytesWritten, s, wake_up);
    QObject::connect(s, &QAbstractSocket::connected, s, [this] {
        // Commands and replies are small and strictly alternate: nothing is gained by holding
        // a line back to fill a segment.
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        wake();
    });
    QObject::connect(s, &QSslSocket::encrypted, s, [this] {
        peer_ = socket_->peerCertificate();
        wake();
    });
    QObject::connect(s, &QAbstractSocket::disconnected, s, wake_up);
    QObject::connect(s, &QAbstractSocket::errorOccurred, s, wake_up);
    QObject::connect(s, &QSslSocket::sslErrors, s, [this](const QList<QSslError>& errors) {
        peer_ = socket_->peerCertificate();
        for (const QSslError& e : errors)
            if (!ssl_errors_.contains(e.errorString()))
                ssl_errors_ += (ssl_errors_.isEmpty() ? "" : "; ") + e.errorString();
    });

    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    const bool tls = security == Security::Tls;
    if (tls) {
        if (!QSslSocket::supportsSsl())
            return fail(StreamFault::Tls, QStringLiteral("TLS is not available on this system"));
        s->connectToHostEncrypted(host, port);
    } else {
        s->connectToHost(host, port);
    }
    const Waited w = wait(tls ? WaitFor::Encrypted : WaitFor::Connected, timeouts_.connect_ms);
    if (w == Waited::Met) return true;

    const bool reached = s->state() == QAbstractSocket::ConnectedState;
    const QString why = !ssl_errors_.isEmpty() ? ssl_errors_ : s->errorString();
    close();
    if (w == Waited::Expired && !reached)
        return fail(StreamFault::ConnectFailed,
                    QStringLiteral("no connection to %1 within %2")
                        .arg(where, duration_text(timeouts_.connect_ms)));
    if (w == Waited::Expired)
        return fail(StreamFault::Tls,
                    QStringLiteral("TLS handshake with %1 did not finish within %2")
                        .arg(where, duration_text(timeouts_.connect_ms)));
    if (reached || !ssl_errors_.isEmpty() || s->error() == QAbstractSocket::SslHandshakeFailedError)
        return fail(StreamFault::Tls, QStringLiteral("TLS with %1 failed: %2").arg(where, why));
    return fail(StreamFault::ConnectFailed,
                QStringLiteral("cannot connect to %1: %2").arg(where, why));
}

bool SocketStream::write_line(const QByteArray& line) {
    if (line.contains('\r') || line.contains('\n'))
        return fail(StreamFault::BadLine, QStringLiteral("a line to send holds CR or LF"));
    if (!is_open()) return fail(StreamFault::Closed, QStringLiteral("not connected"));
    if (socket_->write(line) < 0 || socket_->write("\r\n", 2) < 0)
        return fail(StreamFault::Closed, socket_->errorString());
    if (!goal_met(WaitFor::Drained)) {
        const Waited w = wait(WaitFor::Drained, timeouts_.read_ms);
        if (w == Waited::Expired) {
            close();
            return fail(StreamFault::TimedOut, QStringLiteral("the server took no data within %1")
                                                   .arg(duration_text(timeouts_.read_ms)));
        }
        if (w == Waited::Failed) {
            close();
            return fail(StreamFault::Closed, QStringLiteral("connection closed by the server"));
        }
    }
    return true;
}

std::optional<QByteArray> SocketStream::read_line() {
    if (!socket_) {
        fail(StreamFault::Closed, QStringLiteral("not connected"));
        return std::nullopt;
    }
    const Waited w = wait(WaitFor::Line, timeouts_.read_ms);
    const qsizetype end = w == Waited::Met ? input_.indexOf('\n', scan_) : -1;
    if (end < 0 || end - head_ > line_limit_) {
        const bool too_long = input_.size() - head_ > line_limit_ || end >= 0;
        close();
        if (too_long)
            fail(StreamFault::TooLong,
                 QStringLiteral("the server sent a line longer than %1 bytes").arg(line_limit_));
        else if (w == Waited::Expired)
            fail(StreamFault::TimedOut,
                 QStringLiteral("no reply within %1").arg(duration_text(timeouts_.read_ms)));
        else
            fail(StreamFault::Closed, QStringLiteral("connection closed by the server"));
        return std::nullopt;
    }
    qsizetype stop = end;
    if (stop > head_ && input_.at(stop - 1) == '\r') --stop;
    QByteArray line = input_.mid(head_, stop - head_);
    head_ = scan_ = end + 1;
    return line;
}

bool SocketStream::start_tls() {
    if (!is_open()) return fail(StreamFault::Closed, QStringLiteral("not connected"));
    take_input();
    if (input_.size() > head_) {
        close();
        return fail(StreamFault::Tls,
                    QStringLiteral("the server sent data before the TLS handshake; not trusted"));
    }
    if (!QSslSocket::supportsSsl()) {
        close();
        return fail(StreamFault::Tls, QStringLiteral("TLS is not available on this system"));
    }
    socket_->startClientEncryption();
    const Waited w = wait(WaitFor::Encrypted, timeouts_.connect_ms);
    if (w == Waited::Met) return true;
    const QString why = !ssl_errors_.isEmpty() ? ssl_errors_ : socket_->errorString();
    close();
    if (w == Waited::Expired)
        return fail(StreamFault::Tls,
                    QStringLiteral("TLS handshake with %1 did not finish within %2")
                        .arg(host_, duration_text(timeouts_.connect_ms)));
    return fail(StreamFault::Tls, QStringLiteral("TLS with %1 failed: %2").arg(host_, why));
}

void SocketStream::close() {
    input_.clear();
    head_ = scan_ = 0;
    if (!socket_) return;
    if (socket_->state() == QAbstractSocket::ConnectedState) socket_->flush();
    socket_->abort();
}

bool SocketStream::is_open() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool SocketStream::is_encrypted() const {
    return is_open() && socket_->isEncrypted();
}

QHostAddress SocketStream::local_address() const {
    return is_open() ? socket_->localAddress() : QHostAddress();
}

namespace {

// OpenSSL's way to name certificates trusted beside the system's store.
const QList<QSslCertificate>& environment_certificates() {
    static const QList<QSslCertificate> certs = [] {
        const QString file = qEnvironmentVariable("SSL_CERT_FILE");
        return file.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(file);
    }();
    return certs;
}

} // namespace

std::unique_ptr<ByteStream> SocketStreams::make_stream() {
    auto s = std::make_unique<SocketStream>(timeouts);
    const QList<QSslCertificate> extra = trusted_certificates + environment_certificates();
    if (!extra.isEmpty()) s->add_trusted_certificates(extra);
    return s;
}

MailResult stream_failure(const ByteStream& stream, const QString& during) {
    MailStatus status = MailStatus::ConnectionLost;
    switch (stream.fault()) {
    case StreamFault::ConnectFailed:
        status = MailStatus::ConnectFailed;
        break;
    case StreamFault::Tls:
        status = MailStatus::TlsFailed;
        break;
    case StreamFault::TimedOut:
        status = MailStatus::TimedOut;
        break;
    case StreamFault::TooLong:
        status = MailStatus::BadReply;
        break;
    case StreamFault::BadLine:
        status = MailStatus::BadArgument;
        break;
    case StreamFault::None:
    case StreamFault::Closed:
        break;
    }
    if (during.isEmpty()) return {status, {}, stream.error()};
    return {status, {}, during + QStringLiteral(": ") + stream.error()};
}

} // namespace orv
