/*
 * Counts outgoing messages in two steps and writes the counters out as text. count_after_rules
 * adds a message to the sent count before its send and notes the ID; count_after_send, called
 * later for the same entry, takes it back if the send failed. The ID sets link the two steps,
 * while the counts themselves change through the settings store.
 */
#include "assist/message_stats.h"

#include "core/clock.h"
#include "core/files.h"

namespace orv {

void MessageStats::count_after_rules(const OutMsg& entry) {
    switch (entry.status) {
    case OutStatus::Send:
    // A release goes out as it is when the rules are off; it is sent all the same.
    case OutStatus::Release:
        counted_sent_.insert(entry.id);
        core_.store.change([](Settings& s) { count_up(s.sendcount); });
        return;
    case OutStatus::Ignored:
    case OutStatus::IgnoredSec:
        core_.store.change([](Settings& s) { count_up(s.Ignorecount); });
        return;
    default:
        return;
    }
}

void MessageStats::count_after_send(const OutMsg& entry, bool sent) {
    if (entry.id == OutboxId::None) return;
    // remove() comes first in the test so that the ID is forgotten whether or not the send worked;
    // a retry is then counted afresh.
    if (counted_sent_.remove(entry.id) && !sent)
        core_.store.change([](Settings& s) { count_up(s.sendcount, -1); });
    // The ID stays in the set as long as this object lives, so an entry seen on hold in three
    // passes adds one to holdcount, not three.
    if (entry.status == OutStatus::Hold && !counted_held_.contains(entry.id)) {
        counted_held_.insert(entry.id);
        core_.store.change([](Settings& s) { count_up(s.holdcount); });
    }
}

QString MessageStats::trans_status(const Settings& s) {
    return s.ctrl_transcripts ? QStringLiteral("Auto") : QStringLiteral("Manual");
}

void MessageStats::write_message_stats(const GatewayState& gateways) {
    const Settings& s = core_.settings;
    auto mode = [](const QString& value, const QString& m) {
        return value + QStringLiteral(" [Mode: ") + m + u']';
    };
    const QStringList lines = {
        QStringLiteral("last update: ") + clock::date_now() + QStringLiteral(" @ ") +
            clock::time_now(),
        QStringLiteral("Messages read: ") + mode(s.readcount, s.Ctrl_readstatus),
        QStringLiteral("Messages sent: ") + mode(s.sendcount, s.Ctrl_sendstatus),
        QStringLiteral("Messages on hold: ") + mode(s.holdcount, s.Ctrl_holdstatus),
        QStringLiteral("Messages ignored: ") + mode(s.Ignorecount, s.Ctrl_ignorestatus),
        QStringLiteral("SMS Messages sent: ") + mode(s.SMScount, gateways.sms_status),
        QStringLiteral("FAX Messages sent: ") + mode(s.faxcount, gateways.fax_status),
        QStringLiteral("Transcripts printed: ") + mode(s.transcount, trans_status(s)),
    };
    try {
        write_lines(core_.home.file(QStringLiteral("msgstats.txt")), lines);
    } catch (const FileError& e) {
        // The counters themselves are safe in the settings; only this copy of them is missing.
        const QString line =
            QStringLiteral("Error: Could not write the statistics [%1] [MS1]").arg(e.path());
        core_.warn(line);
        core_.trace(line);
    }
}

} // namespace orv
