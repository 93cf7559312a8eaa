// The ordered list of OutMsgs, kept across mail passes and, through its journal, across runs:
// every entry is on disk from QMAIL until DRW removes it.
#pragma once

#include "core/core.h"
#include "core/outbox_journal.h"
#include "core/work_state.h"

#include <QVector>

namespace orv {

class Outbox {
public:
    explicit Outbox(Core& core) : core_(core), journal_(core.home) {}

    // Next message ID: the file reference number plus one, saved at once so it survives a
    // restart. Throws std::invalid_argument when the stored number is not a whole number.
    int GNID();
    // Appends the OutMsg of one CmdMsg's work state; None means Send, and a held message is
    // queued Hold whatever the status. The entry is written to disk before this returns; when
    // that fails it is reported [QM2] and the entry is not saved(). The work state's problems go
    // with the entry; a failed archive copy [QM1] is a problem of the work state afterwards.
    void QMAIL(WorkState& ws, OutStatus status);
    // Index of the first entry with that ID, or -1.
    int FindOutMsg(const QString& id) const;
    // Removes an entry that is done with, on disk too: the last entry is cut off, one in the middle
    // is blanked so the indexes behind it stay. An index outside the outbox is reported [DRW_e1].
    void DRW(int index);
    // Writes the outbox to the (emptied) trace log.
    void DumpOutbox();
    // Keeps an entry that was changed in place (its status, its header) in the outbox on disk,
    // so the change survives a restart. Call after every change made outside QMAIL and DRW.
    void save_entry(int index);
    // Whether the entry is kept on disk.
    bool saved(int index) const;
    // Between these, entries are written as usual but reach the disk together at flush(), one
    // flush for a whole mailbox visit. end_batch() flushes.
    void begin_batch() { journal_.set_deferred(true); }
    void end_batch();
    // What was written so far is on disk when this returns; a failure is reported [QM2].
    void flush();
    // Removes the entries from `first` on that could not be kept on disk (the CmdMsg they answer
    // stays on the server and is answered at a later visit). Returns how many went.
    int drop_unsaved_from(int first);
    // Appends an entry built elsewhere (an owner's notice), kept on disk like any other; it gets
    // an id of its own.
    OutboxId append(const OutMsg& m);

    // The entry with that id; nullptr once it has left the outbox.
    OutMsg* find(OutboxId id);
    const OutMsg* find(OutboxId id) const;
    // Where the entry stands now, as the logs count it; -1 once it has left the outbox.
    int index_of(OutboxId id) const;
    // save_entry for the entry with that id; nothing once it has left the outbox.
    void save_entry(OutboxId id);

    // The mailbox message the next QMAIL answers ("mailbox id/uid"); empty for none.
    void set_source(const QString& source) { source_ = source; }
    // Start-up: the entries kept on disk, in their order and with their statuses. A damaged
    // entry is reported [QM3] and set aside; it never stops the start.
    void load_journal();
    // Entries that wait (not yet sent, held, not yet removed).
    int pending() const;
    // Entries that wait but are not on disk: they are lost when the program ends.
    int unsaved() const;
    QVector<OutMsg>& entries() { return entries_; }
    const QVector<OutMsg>& entries() const { return entries_; }
    void clear() { entries_.clear(); }

private:
    void write_archive(const OutMsg& m, QString& problems);
    OutboxId next_id();
    // False, with the failure reported under `code`, when the entry could not be written.
    bool keep(OutMsg& m, const char* code);

    Core& core_;
    OutboxJournal journal_;
    QVector<OutMsg> entries_;
    QString source_;
    quint64 last_id_ = 0;
};

} // namespace orv
