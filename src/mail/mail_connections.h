// The mail engine's two connections, a POP3 and an SMTP client, each over a stream of its own.
#pragma once

#include "mail/pop3.h"
#include "mail/smtp.h"
#include "mail/stream.h"

#include <memory>

namespace orv {

class MailConnections {
public:
    MailConnections();
    ~MailConnections();
    MailConnections(const MailConnections&) = delete;
    MailConnections& operator=(const MailConnections&) = delete;

    // Where the streams come from unless set_stream_factory() says otherwise.
    SocketStreams sockets;
    // Streams from `factory` from now on: both connections are closed and made anew at their next
    // use. Tests hand in scripted streams.
    void set_stream_factory(std::unique_ptr<StreamFactory> factory);
    // Back to `sockets`.
    void use_socket_streams() { set_stream_factory(nullptr); }

    // The clients; the first use of either makes both, the POP3 stream first. Never fail: a
    // client reports its own failures.
    Pop3Client& pop();
    SmtpClient& smtp();
    // False while the POP3 client has not been made.
    bool pop_connected() const;
    bool pop_made() const { return pop_ != nullptr; }
    // Closes both connections without QUIT; never fails.
    void close();

private:
    void ensure();

    std::unique_ptr<StreamFactory> factory_;
    std::unique_ptr<ByteStream> pop_stream_;
    std::unique_ptr<Pop3Client> pop_;
    std::unique_ptr<ByteStream> smtp_stream_;
    std::unique_ptr<SmtpClient> smtp_;
};

} // namespace orv
