// Host name look-ups for the mail streams, made on a thread of their own so that a slow name
// server never holds up the window, and remembered for a minute: every SMTP connection of a pass
// asks for the same name.
#pragma once

#include <QString>

#include <sys/socket.h>

#include <memory>
#include <vector>

namespace orv {

struct SocketAddress {
    sockaddr_storage address{};
    socklen_t size = 0;
};

class HostLookup {
public:
    // Starts the look-up of host for port. An address given as such, and a name looked up
    // within the last minute, are ready at once.
    HostLookup(const QString& host, quint16 port);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // Readable (poll) once the look-up has ended; -1 when it was ready at once.
    int wake_fd() const;
    bool done() const;
    // Once done: the addresses in the order to try, or none and why.
    std::vector<SocketAddress> addresses() const;
    QString error() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace orv
