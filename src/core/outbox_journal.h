// The outbox on disk: one small file per OutMsg in outbox/, named by its place in the queue.
// Each file is written whole (temporary file, flush, rename), so a kill at any moment leaves
// every entry either as it was or as it became.
#pragma once

#include "core/files.h"
#include "core/work_state.h"

#include <QHash>
#include <QVector>

namespace orv {

class OutboxJournal {
public:
    explicit OutboxJournal(const DataHome& home);

    // Writes the entry, giving it a file of its own the first time; an entry whose file already
    // holds exactly this is not written again. Throws FileError (the entry keeps no file then
    // if it had none).
    void write(OutMsg& m);
    // Removes the entry's file; one that is already gone is no error. Throws FileError.
    void remove(OutMsg& m);

    // While deferred, writes reach the files but not yet the disk: flush() then makes them all
    // durable at once. A mailbox visit writes many entries and needs them on disk only before it
    // records what it may delete.
    void set_deferred(bool deferred) { deferred_ = deferred; }
    // Throws FileError when the disk refuses.
    void flush();

    struct Damaged {
        QString file;     // the damaged entry's file
        QString moved_to; // where it was set aside (empty when even that failed)
        QString why;
    };
    // Every entry on disk, in queue order. A file that cannot be read back is moved into
    // outbox/damaged/ and named in `damaged`; it never stops the others.
    QVector<OutMsg> load(QList<Damaged>& damaged);

    const QString& folder() const { return dir_; }

    // The bytes an entry is kept as, and back; false for anything that is not such an entry.
    static QByteArray encode(const OutMsg& m);
    static bool decode(const QByteArray& bytes, OutMsg& m, QString& why);

private:
    bool ensure_folder();

    QString dir_;
    quint64 next_ = 0; // 0 until the folder was looked at
    QHash<QString, QByteArray> written_;
    bool deferred_ = false;
    int unflushed_ = 0;
};

} // namespace orv
