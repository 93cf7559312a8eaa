/*
 * Carries a line-based conversation with a mail server over a non-blocking socket, in the clear or
 * under TLS. Outgoing lines gather in output_, pass through flush() into wire_, encrypted on the
 * way under TLS, and leave through send_wire(); incoming bytes go through fill() into input_, from
 * which read_line() cuts lines. Waiting is done in wait(), which polls in short slices up to a
 * deadline and runs Qt events between them, so a handler may close the stream in the middle of a
 * call. Faults are recorded by fail(), and stream_failure() turns them into a mail result.
 */
#include "mail/stream.h"

#include "mail/host_lookup.h"

#include <QCoreApplication>

#include <openssl/x509.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv {

namespace {

using Clock = std::chrono::steady_clock;

// Whole seconds print as seconds, the rest as milliseconds: 30000 gives "30 s", 1500 gives "1500
// ms".
QString duration_text(int ms) {
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

// Output held back beyond this goes out at once: a large attachment must not sit whole in
// memory twice, and a peer that stops reading must meet the time-out.
constexpr qsizetype kFlushAt = 64 * 1024;
// Each read takes what has arrived, up to this.
constexpr qsizetype kReadChunk = 64 * 1024;
// The longest the window waits for its turn while a stream waits for its server.
constexpr auto kTurn = std::chrono::milliseconds(25);

// One pace per thread, shared by the streams that wait on it.
thread_local Clock::time_point t_last_turn{};

// The window's pending events run, at most once a turn, so that a fast pass does not pay for
// them at every line and a slow server does not freeze the window.
void give_window_its_turn() {
    const Clock::time_point now = Clock::now();
    if (now - t_last_turn < kTurn) return;
    // Noted before the events run: a handler that itself waits on a stream then finds the turn
    // just taken and does not start a nested round of events at once.
    t_last_turn = now;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The words Qt's sockets gave, so the logs read as they always did.
QString socket_error_text(int e) {
    switch (e) {
    case ECONNREFUSED:
        return QStringLiteral("Connection refused");
    case ENETUNREACH:
        return QStringLiteral("Network unreachable");
    case EHOSTUNREACH:
        return QStringLiteral("Host unreachable");
    case ETIMEDOUT:
        return QStringLiteral("Connection timed out");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permission denied");
    default:
        return QString::fromLocal8Bit(std::strerror(e));
    }
}

// Goes through DER, which both OpenSSL and Qt understand. A null certificate, or one that cannot
// be encoded, gives a null QSslCertificate.
QSslCertificate to_certificate(x509_st* x) {
    if (!x) return QSslCertificate();
    // Given a null pointer, i2d_X509 allocates the buffer itself, so it must go back through
    // OPENSSL_free; the QByteArray below holds its own copy.
    unsigned char* der = nullptr;
    const int n = i2d_X509(x, &der);
    if (n <= 0) return QSslCertificate();
    QSslCertificate c(QByteArray(reinterpret_cast<const char*>(der), n), QSsl::Der);
    OPENSSL_free(der);
    return c;
}

} // namespace

SocketStream::SocketStream(StreamTimeouts timeouts, std::shared_ptr<TlsContexts> tls)
    : timeouts_(timeouts), tls_contexts_(std::move(tls)) {}

SocketStream::~SocketStream() {
    drop_socket();
}

// Takes effect at the next handshake, the one place that asks contexts() for a server's context; a
// session already running is not checked again.
void SocketStream::add_trusted_certificates(const QList<QSslCertificate>& certificates) {
    trusted_ += certificates;
    tls_contexts_ = std::make_shared<TlsContexts>(trusted_);
}

TlsContexts& SocketStream::contexts() {
    if (!tls_contexts_) tls_contexts_ = std::make_shared<TlsContexts>();
    return *tls_contexts_;
}

// Returns false so that a caller can record the fault and leave in one statement. The connection
// stays as it is; close_failing() serves the faults after which it cannot go on.
bool SocketStream::fail(StreamFault fault, const QString& text) {
    fault_ = fault;
    error_ = text;
    return false;
}

bool SocketStream::close_failing(StreamFault fault, QString text) {
    close();
    return fail(fault, text);
}

// The deadline is a fixed point in time, so a caller that waits several times for one goal passes
// the same one and the total stays bounded. A deadline already past gives Expired without a poll.
SocketStream::Waited SocketStream::wait(int fd, short events, Clock::time_point deadline) {
    const bool own = fd == fd_;
    for (;;) {
        give_window_its_turn();
        // The window's events may have closed this stream.
        if (own && fd_ != fd) return Waited::Failed;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return Waited::Expired;
        // Rounded up, as a remainder of 0.4 ms cut to 0 would make poll() return at once and spin
        // until the deadline. With 30 s left the poll lasts 25 ms, with 10 ms left it lasts 10 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(std::min<qint64>(left.count(), kTurn.count())));
        // An error or hang-up on the socket also counts as ready, since revents is not looked at;
        // the caller's next recv, send or getsockopt brings it to light.
        if (r > 0) return Waited::Ready;
        if (r < 0 && errno != EINTR) return Waited::Failed;
    }
}

// Looks the host up, then tries its addresses in order until one connects. The one deadline covers
// the lookup and every attempt, so a silent first address can use up the time of those after it.
// When no address answers, the error of the last one tried is reported.
bool SocketStream::open_socket(const QString& where, Clock::time_point deadline) {
    const auto no_connection = [&] {
        return fail(StreamFault::ConnectFailed,
                    QStringLiteral("no connection to %1 within %2")
                        .arg(where, duration_text(timeouts_.connect_ms)));
    };
    HostLookup lookup(host_, port_);
    while (!lookup.done())
        if (wait(lookup.wake_fd(), POLLIN, deadline) != Waited::Ready) return no_connection();
    const std::vector<SocketAddress> addresses = lookup.addresses();
    if (addresses.empty())
        return fail(StreamFault::ConnectFailed,
                    QStringLiteral("cannot connect to %1: %2").arg(where, lookup.error()));
    int last_error = ECONNREFUSED;
    for (const SocketAddress& a : addresses) {
        const int fd = ::socket(a.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            last_error = errno;
            continue;
        }
        // Commands and replies are small and strictly alternate: nothing is gained by holding
        // a line back to fill a segment.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Stored before connecting, so that wait() knows the socket as this stream's own and a
        // close() from a window event reaches it.
        fd_ = fd;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.address), a.size) == 0) return true;
        if (errno != EINPROGRESS) {
            // Saved before drop_socket(), whose close call may change errno.
            last_error = errno;
            drop_socket();
            continue;
        }
        const Waited w = wait(fd, POLLOUT, deadline);
        // No time is left for the other addresses, so the loop ends here instead of trying them.
        if (w == Waited::Expired) {
            drop_socket();
            return no_connection();
        }
        // A non-blocking connect reports its outcome through SO_ERROR: the socket turns writable
        // on failure as well as on success, so readiness alone proves nothing.
        int err = 0;
        socklen_t size = sizeof err;
        if (w == Waited::Ready && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) == 0 &&
            err == 0)
            return true;
        // A window event closed the stream during the wait. The descriptor is gone already, and
        // trying the next address would reopen what was just closed.
        if (fd_ != fd) return fail(StreamFault::ConnectFailed, QStringLiteral("closed"));
        last_error = err != 0 ? err : ECONNREFUSED;
        drop_socket();
    }
    return fail(
        StreamFault::ConnectFailed,
        QStringLiteral("cannot connect to %1: %2").arg(where, socket_error_text(last_error)));
}

// Starts from a clean state: the old connection is closed, and the fault, the peer certificate and
// the resumed mark of the last attempt are forgotten. The lookup, the TCP connect and the
// handshake share one deadline of connect_ms.
bool SocketStream::connect(const QString& host, quint16 port, Security security) {
    close();
    fault_ = StreamFault::None;
    error_.clear();
    peer_.reset();
    resumed_ = false;
    host_ = host;
    port_ = port;
    // Set even if the attempt then fails; it picks the words read_line() uses when there is no
    // socket.
    ever_connected_ = true;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(timeouts_.connect_ms);
    const QString where = QStringLiteral("%1:%2").arg(host).arg(port);
    if (!open_socket(where, deadline)) return false;
    return security != Security::Tls || handshake(where, deadline);
}

// Moves bytes between the TLS session and the socket until the session reports Done or Failed.
// Each failing way out drops the socket, so a stream whose handshake failed never goes on in the
// clear.
bool SocketStream::handshake(const QString& where, Clock::time_point deadline) {
    // The reason is taken by value, because drop_socket() destroys the session that its text may
    // come from.
    const auto failed = [&](QString why) {
        drop_socket();
        return fail(StreamFault::Tls, QStringLiteral("TLS with %1 failed: %2").arg(where, why));
    };
    const auto hung_up = [&] {
        return failed(QStringLiteral("The remote host closed the connection"));
    };
    const auto expired = [&] {
        drop_socket();
        return fail(StreamFault::Tls,
                    QStringLiteral("TLS handshake with %1 did not finish within %2")
                        .arg(where, duration_text(timeouts_.connect_ms)));
    };
    QString why;
    std::shared_ptr<TlsServerContext> server = contexts().context_for(host_, port_, &why);
    if (server) tls_ = TlsSession::start(std::move(server), &why);
    if (!tls_) return failed(why);
    for (;;) {
        const TlsSession::Step step = tls_->handshake();
        // Output is sent before any wait for input: the server answers only what it has received,
        // so waiting first would leave both ends waiting. It also comes before the Done check, as
        // the client's last handshake message may still be in it.
        tls_->take_output(wire_);
        if (step == TlsSession::Step::Failed) {
            // Taken before failed() destroys the session, so that peer_certificate() can still
            // show the certificate that was refused.
            peer_.reset(tls_->take_peer(), X509_free);
            // The alert tells the server why; it is not waited for.
            ::send(fd_, wire_.constData(), size_t(wire_.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            return failed(tls_->error());
        }
        switch (send_wire(deadline)) {
        case Sent::Ok:
            break;
        case Sent::Expired:
            return expired();
        case Sent::Closed:
            return hung_up();
        }
        if (step == TlsSession::Step::Done) {
            peer_.reset(tls_->take_peer(), X509_free);
            encrypted_ = true;
            resumed_ = tls_->resumed();
            return true;
        }
        // An interrupted or empty read below falls through to another round, which ends here at
        // the deadline at the latest.
        const Waited w = wait(fd_, POLLIN, deadline);
        if (w == Waited::Expired) return expired();
        if (w == Waited::Failed) return hung_up();
        raw_.resize(kReadChunk);
        const ssize_t n = ::recv(fd_, raw_.data(), size_t(kReadChunk), 0);
        if (n > 0) {
            tls_->feed(raw_.constData(), n);
        } else if (n == 0) {
            return hung_up();
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            return failed(socket_error_text(errno));
        }
    }
}

// The socket may take only part of the data: of 100 bytes it may accept 60, and the next send then
// starts at offset 60. Each wait for room is held to the caller's deadline.
SocketStream::Sent SocketStream::send_wire(Clock::time_point deadline) {
    qsizetype done = 0;
    while (done < wire_.size()) {
        const ssize_t n =
            ::send(fd_, wire_.constData() + done, size_t(wire_.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const Waited w = wait(fd_, POLLOUT, deadline);
            if (w == Waited::Expired) return Sent::Expired;
            if (w == Waited::Failed) return Sent::Closed;
            continue;
        }
        return Sent::Closed;
    }
    wire_.resize(0);
    return Sent::Ok;
}

// With nothing queued it returns at once, so read_line() can call it every time. Its time-out is
// read_ms, counted from this call, and a failure closes the stream.
bool SocketStream::flush() {
    if (output_.isEmpty() && wire_.isEmpty()) return true;
    if (encrypted_) {
        if (!tls_->write(output_.constData(), output_.size()))
            return close_failing(StreamFault::Closed, tls_->error());
        tls_->take_output(wire_);
    } else {
        wire_ += output_;
    }
    output_.resize(0);
    switch (send_wire(Clock::now() + std::chrono::milliseconds(timeouts_.read_ms))) {
    case Sent::Ok:
        return true;
    case Sent::Expired:
        return close_failing(StreamFault::TimedOut,
                             QStringLiteral("the server took no data within %1")
                                 .arg(duration_text(timeouts_.read_ms)));
    case Sent::Closed:
        break;
    }
    return close_failing(StreamFault::Closed, QStringLiteral("connection closed by the server"));
}

// Returns as soon as something was added to input_, which may be less than a line or many lines.
SocketStream::Filled SocketStream::fill(Clock::time_point deadline) {
    for (;;) {
        if (encrypted_) {
            // The session is asked before the socket: one recv can bring several TLS records, and
            // poll() would not report those already taken in.
            const TlsSession::Read r = tls_->read(input_);
            // What TLS itself says after the handshake (a key update) may want an answer.
            tls_->take_output(wire_);
            if (!wire_.isEmpty() && send_wire(deadline) != Sent::Ok) return Filled::Closed;
            if (r == TlsSession::Read::Data) return Filled::Data;
            if (r == TlsSession::Read::Closed) {
                peer_closed_ = true;
                return Filled::Closed;
            }
            if (r == TlsSession::Read::Failed) return Filled::Failed;
        }
        const Waited w = wait(fd_, POLLIN, deadline);
        if (w == Waited::Expired) return Filled::Expired;
        if (w == Waited::Failed) return Filled::Closed;
        // Plain bytes are received straight behind the unread input, while encrypted ones go to
        // raw_ first and reach input_ through tls_->read() on the next round.
        QByteArray& into = encrypted_ ? raw_ : input_;
        const qsizetype at = encrypted_ ? 0 : input_.size();
        into.resize(at + kReadChunk);
        const ssize_t n = ::recv(fd_, into.data() + at, size_t(kReadChunk), 0);
        // Cuts the buffer back to what arrived. With 100 bytes held and 40 received it goes from
        // 65636 to 140; a failed recv returns -1, which counts as 0 and restores the 100.
        into.resize(at + std::max<qsizetype>(n, 0));
        if (n > 0) {
            if (!encrypted_) return Filled::Data;
            tls_->feed(raw_.constData(), n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        // The end of the stream and a hard socket error are treated alike. The descriptor stays
        // open, so that read_line() can still hand out the lines that came before.
        peer_closed_ = true;
        return Filled::Closed;
    }
}

// True means queued, not sent: the line leaves at the next flush(), which comes at 64 KiB or when
// a reply is read. A line holding CR or LF is refused without closing the stream.
bool SocketStream::write_line(const QByteArray& line) {
    if (line.contains('\r') || line.contains('\n'))
        return fail(StreamFault::BadLine, QStringLiteral("a line to send holds CR or LF"));
    if (!is_open()) return fail(StreamFault::Closed, QStringLiteral("not connected"));
    output_ += line;
    output_ += "\r\n";
    return output_.size() < kFlushAt || flush();
}

std::optional<QByteArray> SocketStream::read_line() {
    // Tests the descriptor rather than is_open(), because lines received before the peer closed
    // are still to be read.
    if (fd_ < 0) {
        fail(StreamFault::Closed, ever_connected_
                                      ? QStringLiteral("connection closed by the server")
                                      : QStringLiteral("not connected"));
        return std::nullopt;
    }
    if (!flush()) return std::nullopt;
    // Counted from the end of the flush and fixed for the whole line, so a server sending a byte
    // now and then cannot stretch it.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeouts_.read_ms);
    const auto too_long = [this] {
        close_failing(
            StreamFault::TooLong,
            QStringLiteral("the server sent a line longer than %1 bytes").arg(line_limit_));
        return std::nullopt;
    };
    for (;;) {
        const qsizetype end = input_.indexOf('\n', scan_);
        if (end >= 0) {
            // The count leaves out the LF but includes a CR: with a limit of 10, ten characters
            // and a bare LF pass, while ten characters and CR LF make 11 and fail.
            if (end - head_ > line_limit_) return too_long();
            qsizetype stop = end;
            if (stop > head_ && input_.at(stop - 1) == '\r') --stop;
            // With "OK\r\nA1" in the buffer and head_ at 0, end is 3 and stop is 2, so the line is
            // "OK" and head_ and scan_ move to 4, where "A1" waits for its own line end.
            QByteArray line = input_.mid(head_, stop - head_);
            head_ = scan_ = end + 1;
            return line;
        }
        // What is buffered holds no line end, so the next search starts at the new bytes. A long
        // line arriving in many pieces is thus searched once, not from its start each time.
        scan_ = input_.size();
        if (input_.size() - head_ > line_limit_) return too_long();
        // Drop what was already handed out before the buffer grows, so each line is moved once.
        if (head_ > 0 && head_ >= input_.size() / 2) {
            input_.remove(0, head_);
            // scan_ is an offset into the same buffer and moves down with it: 500 bytes with head_
            // at 300 become 200, with scan_ at 200.
            scan_ -= head_;
            head_ = 0;
        }
        // Reached only when no complete line is left, so a last piece without a line end is
        // dropped and reported as a closed connection.
        if (peer_closed_) {
            close_failing(StreamFault::Closed, QStringLiteral("connection closed by the server"));
            return std::nullopt;
        }
        switch (fill(deadline)) {
        case Filled::Data:
        case Filled::Closed:
            break;
        case Filled::Expired:
            close_failing(
                StreamFault::TimedOut,
                QStringLiteral("no reply within %1").arg(duration_text(timeouts_.read_ms)));
            return std::nullopt;
        case Filled::Failed:
            // fill() gives Failed only under TLS, so tls_ is set here.
            close_failing(StreamFault::Closed, tls_->error());
            return std::nullopt;
        }
    }
}

// Meant for the moment the server's go-ahead has been read and nothing else is pending.
bool SocketStream::start_tls() {
    if (!is_open()) return fail(StreamFault::Closed, QStringLiteral("not connected"));
    if (!flush()) return false;
    // Bytes after the go-ahead came in the clear: they must not be taken as protected.
    char next = 0;
    // Early bytes can be in two places: already in input_ behind the last line handed out, or
    // still in the kernel, where MSG_PEEK sees them without taking them.
    if (input_.size() > head_ || ::recv(fd_, &next, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
        return close_failing(
            StreamFault::Tls,
            QStringLiteral("the server sent data before the TLS handshake; not trusted"));
    input_.resize(0);
    head_ = scan_ = 0;
    return handshake(host_, Clock::now() + std::chrono::milliseconds(timeouts_.connect_ms));
}

// Never waits: there is a single non-blocking send, and its result is ignored. fault_ and error_
// are left alone, so the reason for an earlier failure can still be read.
void SocketStream::close() {
    // What is still queued goes out as far as the socket takes it at once, under TLS with its
    // close_notify.
    if (fd_ >= 0 && !peer_closed_) {
        if (encrypted_) {
            if (output_.isEmpty() || tls_->write(output_.constData(), output_.size())) tls_->end();
            tls_->take_output(wire_);
        } else {
            wire_ += output_;
        }
        if (!wire_.isEmpty())
            ::send(fd_, wire_.constData(), size_t(wire_.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    drop_socket();
}

// Ends the connection without sending anything and may be called again with no socket open. Both
// buffers and offsets are reset together, so no byte of one connection reaches the next. The peer
// certificate, the resumed mark and the fault stay readable.
void SocketStream::drop_socket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    tls_.reset();
    encrypted_ = false;
    peer_closed_ = false;
    input_.clear();
    head_ = scan_ = 0;
    output_.clear();
    wire_.clear();
}

// False as soon as the peer has closed, even while the descriptor is still held for the lines left
// to read.
bool SocketStream::is_open() const {
    return fd_ >= 0 && !peer_closed_;
}

bool SocketStream::is_encrypted() const {
    return is_open() && encrypted_;
}

QHostAddress SocketStream::local_address() const {
    if (!is_open()) return {};
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size) != 0) return {};
    return QHostAddress(reinterpret_cast<const sockaddr*>(&a));
}

QSslCertificate SocketStream::peer_certificate() const {
    return to_certificate(peer_.get());
}

// The contexts are made anew when the trusted list has changed since the last stream. Streams made
// earlier keep the old contexts through their shared pointer; new ones start without the sessions
// saved there.
std::unique_ptr<ByteStream> SocketStreams::make_stream() {
    if (!tls_ || tls_trusts_ != trusted_certificates) {
        tls_trusts_ = trusted_certificates;
        tls_ = std::make_shared<TlsContexts>(trusted_certificates);
    }
    return std::make_unique<SocketStream>(timeouts, tls_);
}

// A stream without a fault counts as a lost connection, like a closed one. With "login" as the
// step the text becomes, for example, "login: no reply within 120 s".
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
