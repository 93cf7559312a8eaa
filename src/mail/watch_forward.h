// The watch forwarder ("DW"): a message fetched from the watch mailbox is matched against the
// Assistant's watch lists and forwarded to the owner. It belongs with the mail engine: it will
// compose its forward through delivery, and the watch lists reach it as a value. Not built yet:
// nothing matches, so watch messages stay on the server.
#pragma once

#include "mail/mail_ports.h"

namespace orv {

class WatchForward final : public WatchForwarder {
public:
    bool forward_watch_message(const IncomingMessage&, bool, MailSender&) override { return false; }
};

} // namespace orv
