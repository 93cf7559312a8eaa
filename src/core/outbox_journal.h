// The outbox on disk: an append-only journal, outbox/journal.txt. Every change of an entry
// appends its whole new state, every removal a short record, so a kill at any moment leaves each
// entry as it was or as it became; reading the journal back replays it. Appending costs no new
// file per message, which on many disks costs more than the message itself.
#pragma once

#include "core/files.h"
#include "core/work_state.h"

#include <QHash>
#include <QVector>

namespace orv {

class OutboxJournal {
public:
    explicit OutboxJournal(const DataHome& home);
    ~OutboxJournal();
    OutboxJournal(const OutboxJournal&) = delete;
    OutboxJournal& operator=(const OutboxJournal&) = delete;

    // Appends the entry's state, giving it its number in the journal the first time (kept in
    // `journal_file`); an entry whose last record holds exactly this is not written again.
    // Throws FileError (the entry keeps no number then if it had none).
    void write(OutMsg& m);
    // Records the entry's removal; an entry never written is no error. Throws FileError.
    void remove(OutMsg& m);

    // While deferred, records reach the file but not yet the disk: flush() then makes them all
    // durable at once. A mailbox visit writes many entries and needs them on disk only before it
    // records what it may delete.
    void set_deferred(bool deferred) { deferred_ = deferred; }
    // Throws FileError when the disk refuses.
    void flush();

    struct Damaged {
        QString file;      // the journal
        qint64 offset = 0; // where the damaged record starts
        QString moved_to;  // where its bytes were set aside (empty when even that failed)
        QString why;
    };
    // Every entry the journal holds, in queue order; the journal is then written anew with just
    // those. A record that cannot be read back is copied into outbox/damaged/ and named in
    // `damaged`; it never stops the others.
    QVector<OutMsg> load(QList<Damaged>& damaged);

    QString path() const;

    // The bytes an entry is kept as, and back; false for anything that is not such an entry.
    static QByteArray encode(const OutMsg& m);
    static bool decode(const QByteArray& bytes, OutMsg& m, QString& why);

private:
    void open_for_append();
    void append(const QByteArray& record, bool durable);
    // Writes the live entries as a new journal in place of the old one.
    void rewrite();

    QString dir_;
    int fd_ = -1;
    qint64 size_ = 0;
    quint64 next_ = 1;
    // Number -> the encoded state last written, for every entry the journal holds.
    QHash<quint64, QByteArray> live_;
    qint64 live_bytes_ = 0;
    bool deferred_ = false;
    bool unflushed_ = false;
};

} // namespace orv
