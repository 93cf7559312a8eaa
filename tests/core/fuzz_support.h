// What every libFuzzer target shares: a process that touches nothing of the user's (its own
// settings folder, no secret service), scratch folders in memory, and invariants that stop the
// run with the rule that broke.
#pragma once

#include "core/clock.h"
#include "core/core.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orv::fuzz {

// Ends the run as a crash, so libFuzzer keeps the input that broke the rule.
inline void check(bool ok, const char* rule) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n", rule);
    std::fflush(stderr);
    std::abort();
}

// A folder for the run: in memory where the system has one, as every input writes files and
// syncs them to disk.
inline QString scratch_base() {
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                     : QDir::tempPath();
}

inline QTemporaryDir& scratch() {
    static QTemporaryDir dir(scratch_base() + QStringLiteral("/orvane-fuzz-XXXXXX"));
    return dir;
}

// Called from LLVMFuzzerInitialize. The settings folder and the passphrase file are the run's
// own, dates are formatted as the tests expect, and the clock stands still so that a found
// input does the same when it is run again.
inline void start_process(int* argc, char*** argv) {
    const QByteArray config = QFile::encodeName(scratch().path() + QStringLiteral("/config"));
    QDir().mkpath(QString::fromLocal8Bit(config));
    setenv("XDG_CONFIG_HOME", config.constData(), 1);
    setenv("ORVANE_SECRET_SERVICE", "off", 1);
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    static QCoreApplication app(*argc, *argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    clock::set_fixed(QDateTime(QDate(2026, 12, 20), QTime(9, 5, 7)));
}

inline QByteArray bytes_of(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes a new file (a new inode, and a change time of its own), as an owner's editor or a
// copy from elsewhere would.
inline void put_file(const QString& path, const QByteArray& bytes) {
    QFile::remove(path);
    QFile f(path);
    check(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), "the input is written");
}

// What one input left in the logs and the port: the next input starts without it, so a long run
// does not grow.
inline void forget_output(Core& core, RecordingUi& ui) {
    for (LogList* log :
         {&core.logs.testmemo, &core.logs.error_memo, &core.logs.error_log, &core.logs.Agent_log,
          &core.logs.dial_text, &core.logs.comm_memo, &core.logs.raw_memo})
        log->clear();
    ui.record.clear();
    ui.boxes.clear();
}

} // namespace orv::fuzz
