/*
 * Creates the POP3 and SMTP clients on first use and keeps them until the stream factory changes.
 * close() ends the connections but keeps the clients, while set_stream_factory() also discards
 * them.
 */
#include "mail/mail_connections.h"

namespace orv {

MailConnections::MailConnections() = default;

MailConnections::~MailConnections() = default;

void MailConnections::set_stream_factory(std::unique_ptr<StreamFactory> factory) {
    close();
    factory_ = std::move(factory);
    // Each client works on a reference to its stream, so it is destroyed before that stream.
    pop_.reset();
    pop_stream_.reset();
    smtp_.reset();
    smtp_stream_.reset();
}

void MailConnections::ensure() {
    if (pop_ && smtp_) return;
    // Without a factory of its own, the class uses `sockets`.
    StreamFactory& f = factory_ ? *factory_ : static_cast<StreamFactory&>(sockets);
    if (!pop_) {
        pop_stream_ = f.make_stream();
        pop_ = std::make_unique<Pop3Client>(*pop_stream_);
    }
    if (!smtp_) {
        smtp_stream_ = f.make_stream();
        smtp_ = std::make_unique<SmtpClient>(*smtp_stream_);
    }
}

Pop3Client& MailConnections::pop() {
    ensure();
    return *pop_;
}

SmtpClient& MailConnections::smtp() {
    ensure();
    return *smtp_;
}

bool MailConnections::pop_connected() const {
    return pop_ && pop_->connected();
}

void MailConnections::close() {
    if (pop_) pop_->close();
    if (smtp_) smtp_->close();
}

} // namespace orv
