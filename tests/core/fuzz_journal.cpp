// libFuzzer target for the outbox journal reader: any bytes as outbox/journal.txt must load
// without a crash or a hang, and what the load keeps must stay kept: a record read back writes
// the same bytes, and an entry written or removed after the load is found so by the next start,
// and by the one after it, with nothing damaged.
//
//   cmake -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_journal
//   build-fuzz/tests/core/fuzz_journal -timeout=10 -dict=tests/data/journal.dict fuzz-corpus \
//     tests/data/journal
#include "core/outbox_journal.h"
#include "fuzz_support.h"

#include <QDir>

using namespace orv;
using orv::fuzz::check;

namespace {

// An entry as the journal keeps it: its number and its encoded state.
QByteArrayList kept(const QVector<OutMsg>& entries) {
    QByteArrayList out;
    for (const OutMsg& m : entries)
        out << m.journal_file.toUtf8() + ' ' + OutboxJournal::encode(m);
    return out;
}

QVector<OutMsg> restart(const DataHome& home, QList<OutboxJournal::Damaged>& damaged) {
    OutboxJournal again(home);
    return again.load(damaged);
}

void record_round_trip(const QByteArray& bytes) {
    OutMsg m;
    QString why;
    if (!OutboxJournal::decode(bytes, m, why)) {
        check(!why.isEmpty(), "a record that is refused says why");
        return;
    }
    const QByteArray once = OutboxJournal::encode(m);
    OutMsg back;
    check(OutboxJournal::decode(once, back, why), "an encoded entry decodes");
    check(OutboxJournal::encode(back) == once, "a record read back writes the same bytes");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_process(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = fuzz::bytes_of(data, size);
    record_round_trip(input);

    static const DataHome home(fuzz::scratch().path() + QStringLiteral("/home"));
    const QString dir = home.file(QStringLiteral("outbox"));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    fuzz::put_file(dir + QStringLiteral("/journal.txt"), input);

    QList<OutboxJournal::Damaged> damaged;
    OutboxJournal journal(home);
    QVector<OutMsg> entries = journal.load(damaged);
    for (qsizetype i = 1; i < entries.size(); ++i)
        check(entries[i - 1].journal_file.toULongLong() < entries[i].journal_file.toULongLong(),
              "entries come in the order of their numbers, each number once");
    for (const OutboxJournal::Damaged& d : damaged)
        check(d.offset >= 0 && d.offset < qint64(size) && !d.moved_to.isEmpty() && !d.why.isEmpty(),
              "a damaged record is named where it starts and set aside");

    OutMsg added;
    added.status = OutStatus::Send;
    added.msgto = QStringLiteral("ann@example.com");
    added.body = QStringLiteral("line\r\nline\\n");
    added.msgID = 7;
    journal.write(added);
    check(!added.journal_file.isEmpty(), "a written entry has its number");
    for (const OutMsg& m : entries)
        check(m.journal_file != added.journal_file, "a new entry takes a number of its own");
    entries.append(added);
    if (entries.size() > 1) {
        journal.remove(entries.front());
        entries.removeFirst();
    }
    QList<OutboxJournal::Damaged> again;
    check(kept(restart(home, again)) == kept(entries) && again.isEmpty(),
          "an entry written or removed after the load is found so by the next start");
    const QByteArray rewritten = fuzz::read_file(journal.path());
    check(kept(restart(home, again)) == kept(entries) && again.isEmpty() &&
              fuzz::read_file(journal.path()) == rewritten,
          "a journal that a start wrote anew is read back as it is");
    return 0;
}
