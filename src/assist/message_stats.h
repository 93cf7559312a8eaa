// The message statistics of the send step (sent, on hold, ignored; SMS, faxes and transcripts
// count themselves) and the statistics file written after each cycle. The counters live in the
// loaded Assistant's settings and are saved with them.
#pragma once

#include "core/core.h"
#include "mail/delivery.h"
#include "mail/mail_ports.h"

#include <QSet>

namespace orv {

class MessageStats final : public SendCounter {
public:
    explicit MessageStats(Core& core) : core_(core) {}

    void count_after_rules(const OutMsg& entry) override;
    void count_after_send(const OutMsg& entry, bool sent) override;

    // "msgstats.txt" in the data home, replaced, with the loaded Assistant's counters and the
    // modes; `gateways` gives the SMS and fax modes. A file that cannot be written is reported
    // [MS1].
    void write_message_stats(const GatewayState& gateways);

    // What the transcripts label shows: the "Always print transcript" switch.
    static QString trans_status(const Settings& s);

private:
    Core& core_;
    // Entries counted as sent by the rules of the step in progress, taken back if the send fails.
    QSet<OutboxId> counted_sent_;
    // Entries counted on hold: a held entry is counted once however many passes it waits.
    QSet<OutboxId> counted_held_;
};

} // namespace orv
