// The mail engine: owns the steps of mail handling and what they share, and is what the layers
// above call. Retrieval visits a mailbox, the message pass decodes and then hands the outbox to
// the send rules, which deliver through Delivery. It reads the shared Core (settings, logs) and
// works on the outbox, and never asks a person directly.
#pragma once

#include "core/core.h"
#include "core/outbox.h"
#include "lang/decoder.h"
#include "mail/delivery.h"
#include "mail/mail_context.h"
#include "mail/mail_events.h"
#include "mail/mail_ports.h"
#include "mail/message_pass.h"
#include "mail/retrieval.h"
#include "mail/send_rules.h"
#include "mail/stream.h"

#include <memory>

namespace orv {

class MailEngine {
public:
    MailEngine(Core& core, Outbox& outbox, Decoder& decoder, MailPorts ports);
    MailEngine(const MailEngine&) = delete;
    MailEngine& operator=(const MailEngine&) = delete;

    // The signals of the mail pass.
    MailEvents events;

    // What the gateway state labels and icons show.
    const GatewayState& gateways() const { return delivery_.gateways(); }
    // The watch enable check says the watch can be visited.
    bool watch_ready() const { return retrieval_.watch_ready(); }
    // The next watch visit forwards every message once ("watch all").
    void forward_all_watch_mail() { retrieval_.forward_all_watch_mail(); }
    bool forwards_all_watch_mail() const { return retrieval_.forwards_all_watch_mail(); }
    // The last coded failure of a visit or pass ("GM_e3", "SS2" ...), empty when none; the
    // headless single pass reports it, with the reason as the server log has it.
    const QString& last_code() const { return context_.failures.last_code; }
    const QString& last_reason() const { return context_.failures.last_reason; }
    void clear_last_code() {
        context_.failures.last_code.clear();
        context_.failures.last_reason.clear();
    }

    // Streams for the two connections: by default sockets with the time-outs and trusted
    // certificates of socket_streams(); tests give scripted streams. Open connections are closed.
    void set_stream_factory(std::unique_ptr<StreamFactory> factory) {
        context_.connections.set_stream_factory(std::move(factory));
    }
    void use_socket_streams() { context_.connections.use_socket_streams(); }
    SocketStreams& socket_streams() { return context_.connections.sockets; }

    // One visit to the Assistant's own mailbox (account empty) or the watch mailbox ("watch"):
    // see Retrieval::get_mail. False tells the cycle driver not to go on; a port that is not a
    // number throws std::invalid_argument.
    bool get_mail(const QString& account = {}) { return retrieval_.get_mail(account); }
    // Hands every OutMsg to the send rules, then ends the POP3 connection: see
    // MessagePass::process_outbox.
    void process_outbox() { pass_.process_outbox(); }
    // The send step for one outbox entry: see SendRules::send_rules.
    void send_rules(OutboxId id) { rules_.send_rules(id); }
    // The subject for a gateway, or "error"; updates the gateway state.
    QString expand_gateway_format(Gateway kind, const QString& data, const QString& number) {
        return delivery_.expand_gateway_format(kind, data, number);
    }
    // Start-up: both gateways tested with the number "statustest".
    void test_gateways() { delivery_.test_gateways(); }

    bool pop_connected() const { return context_.connections.pop_connected(); }
    // Ends the POP3 connection with QUIT, which commits the deletions; a connection already gone
    // counts as ended. False when the server did not take the QUIT.
    bool disconnect_pop() { return retrieval_.disconnect_pop(); }
    // Closes both connections without QUIT (the program is ending). Never fails.
    void close_connections() { context_.connections.close(); }

private:
    MailContext context_;
    Delivery delivery_;
    SendRules rules_;
    MessagePass pass_;
    Retrieval retrieval_;
};

} // namespace orv
