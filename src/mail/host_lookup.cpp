/*
 * Resolves a host and port to socket addresses through three steps, each tried only if the one
 * before gave nothing: a numeric parse, the process-wide cache, then getaddrinfo on a detached
 * thread. Caller and thread share one reference-counted state, whose mutex guards the result,
 * while a second mutex guards the cache. The thread stores its result first and signals the
 * eventfd last, so a caller polls the descriptor and then reads the outcome.
 */
#include "mail/host_lookup.h"

#include <QHash>

#include <chrono>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace orv {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRemembered = std::chrono::seconds(60);

struct Remembered {
    std::vector<SocketAddress> addresses;
    Clock::time_point when;
};

// Never destroyed: a look-up still running when the program ends must find them in place.
std::mutex& cache_mutex() {
    static auto* m = new std::mutex;
    return *m;
}

QHash<QString, Remembered>& cache() {
    static auto* c = new QHash<QString, Remembered>;
    return *c;
}

// The port is part of the key because the stored addresses already carry it. Case is folded, so
// "Mail.Example" and "mail.example" on port 25 share the entry "mail.example\n25".
QString cache_key(const QString& host, quint16 port) {
    return host.toLower() + u'\n' + QString::number(port);
}

// What Qt's sockets said, so the logs read as they always did.
QString lookup_error_text(int code) {
    switch (code) {
    case EAI_NONAME:
    case EAI_FAIL:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return QStringLiteral("Host not found");
    default:
        return QString::fromLocal8Bit(gai_strerror(code));
    }
}

// getaddrinfo for a stream socket; `code` is its result.
std::vector<SocketAddress> look_up(const QByteArray& name, const QByteArray& service, int flags,
                                   int& code) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo would list an address once for each type it supports.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    code = ::getaddrinfo(name.constData(), service.constData(), &hints, &found);
    std::vector<SocketAddress> addresses;
    if (code != 0) return addresses;
    for (addrinfo* a = found; a; a = a->ai_next) {
        SocketAddress s;
        std::memcpy(&s.address, a->ai_addr, a->ai_addrlen);
        s.size = a->ai_addrlen;
        addresses.push_back(s);
    }
    ::freeaddrinfo(found);
    return addresses;
}

} // namespace

struct HostLookup::Shared {
    std::mutex mutex;
    bool done = false;
    std::vector<SocketAddress> addresses;
    QString error;
    int fd = -1;
    // Runs when the last owner lets go, so the descriptor stays open until the thread has written
    // to it.
    ~Shared() {
        if (fd >= 0) ::close(fd);
    }
};

HostLookup::HostLookup(const QString& host, quint16 port) : shared_(std::make_shared<Shared>()) {
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    // Addresses as such need no name server.
    int numeric = 0;
    std::vector<SocketAddress> given =
        look_up(name, service, AI_NUMERICHOST | AI_NUMERICSERV, numeric);
    if (numeric == 0) {
        // No lock is needed in the constructor's early exits: no other thread has this state yet.
        shared_->addresses = std::move(given);
        shared_->done = true;
        return;
    }
    const QString key = cache_key(host, port);
    {
        std::lock_guard lock(cache_mutex());
        const auto it = cache().constFind(key);
        // An entry of 60 seconds or more is passed over and stays until the next successful
        // look-up replaces it.
        if (it != cache().constEnd() && Clock::now() - it->when < kRemembered) {
            shared_->addresses = it->addresses;
            shared_->done = true;
            return;
        }
    }
    shared_->fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (shared_->fd < 0) {
        shared_->error = QString::fromLocal8Bit(std::strerror(errno));
        shared_->done = true;
        return;
    }
    // The thread keeps what it writes to alive: a caller that gave up does not wait for it.
    std::thread([shared = shared_, name, service, key] {
        int r = 0;
        std::vector<SocketAddress> addresses = look_up(name, service, AI_NUMERICSERV, r);
        // Failures are not remembered, so the next request for the name asks again.
        if (!addresses.empty()) {
            std::lock_guard lock(cache_mutex());
            cache().insert(key, {addresses, Clock::now()});
        }
        std::lock_guard lock(shared->mutex);
        shared->addresses = std::move(addresses);
        // Success with an empty list counts as EAI_NONAME, so an empty result comes with an error
        // text.
        if (shared->addresses.empty()) shared->error = lookup_error_text(r == 0 ? EAI_NONAME : r);
        shared->done = true;
        const uint64_t one = 1;
        // Written after done is set and under the mutex: a woken caller that calls done() waits
        // for the lock and then sees true. Nothing here reads the counter back, so the descriptor
        // stays readable.
        [[maybe_unused]] const ssize_t w = ::write(shared->fd, &one, sizeof one);
    }).detach();
}

HostLookup::~HostLookup() = default;

int HostLookup::wake_fd() const {
    // Needs no lock, since fd is set before the thread starts and does not change afterwards.
    return shared_->fd;
}

bool HostLookup::done() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->done;
}

std::vector<SocketAddress> HostLookup::addresses() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->addresses;
}

QString HostLookup::error() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->error;
}

} // namespace orv
