// The ordered in-memory list of OutMsgs, kept across mail passes, and the operations on it.
#pragma once

#include "core/core.h"

#include <QVector>

namespace orv {

class Outbox {
public:
    explicit Outbox(Core& core) : core_(core) {}

    // Next message ID: the file reference number plus one, saved at once so it survives a
    // restart. Throws std::invalid_argument when the stored number is not a whole number.
    int GNID();
    // Appends one OutMsg built from the work state; an empty status means "send", and a held
    // message is queued "hold" whatever the status.
    void QMAIL(const QString& status);
    // Index of the first entry with that ID, or -1.
    int FindOutMsg(const QString& id) const;
    // Blanks an entry; the last entry is removed. An index outside the outbox is reported.
    void DRW(int index);
    // Writes the outbox to the (emptied) trace log.
    void DumpOutbox();
    // Keeps an entry that was changed in place (its status, its header) in the outbox on disk,
    // so the change survives a restart. Call after every change made outside QMAIL and DRW.
    void save_entry(int index);

    QVector<OutMsg>& entries() { return entries_; }
    const QVector<OutMsg>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    void write_archive(const OutMsg& m);

    Core& core_;
    QVector<OutMsg> entries_;
};

} // namespace orv
