// The message statistics of the send step (sent, on hold, ignored) and the statistics file
// written after each cycle. Not built yet: the send step is not counted.
#pragma once

#include "mail/mail_ports.h"

namespace orv {

class MessageStats final : public SendCounter {
public:
    void count_after_rules(const OutMsg&) override {}
    void count_after_send(const OutMsg&, bool) override {}
};

} // namespace orv
