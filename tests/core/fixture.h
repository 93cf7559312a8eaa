// A fresh data home, a recording port and the shared state, with the clock pinned.
#pragma once

#include "core/clock.h"
#include "core/core.h"
#include "core/files.h"
#include "core/protected_file.h"
#include "core/work_state.h"
#include "out_status_printer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace orv::test {

inline const QDateTime kNow(QDate(2026, 12, 20), QTime(9, 5, 7));

// Counts the settings saves and reads that the code under test asks for; its changes go to the
// settings it is given.
struct CountingStore : SettingsStore {
    explicit CountingStore(Settings& s) : settings(s) {}
    void SCFG() override { ++saves; }
    void RCFG() override { ++reads; }
    void keep_message_id() override { ++saves; }
    void write_back_message_ids() override {}
    Settings& settings;
    int saves = 0;
    int reads = 0;

protected:
    Settings& writable() override { return settings; }
};

// What protected files ask of the layers above, as a test sets it: no index and no template
// unless given, the empty passphrase unless given.
struct FakeFileNeeds : ProtectedFileNeeds {
    void rebuild_attachment_index() override {
        if (rebuild) rebuild();
    }
    QString find_attachment(const QString& name) override { return find ? find(name) : QString(); }
    QByteArray passphrase() override { return key; }

    std::function<void()> rebuild;
    std::function<QString(const QString&)> find;
    QByteArray key;
};

class CoreFixture : public ::testing::Test {
protected:
    CoreFixture() : home(tmp.path()), core(home, ui, settings_store, settings) {
        QString why;
        EXPECT_TRUE(home.ensure(&why)) << qPrintable(why);
        clock::set_fixed(kNow);
    }
    ~CoreFixture() override { clock::set_fixed(std::nullopt); }

    QByteArray file_bytes(const QString& relative) const {
        QFile f(home.file(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool exists(const QString& relative) const { return QFile::exists(home.file(relative)); }

    QTemporaryDir tmp;
    DataHome home;
    RecordingUi ui;
    // The settings as the data file would hold them: tests set them here, the code reads them
    // through core.settings.
    Settings settings;
    CountingStore settings_store{settings};
    Core core;
    // The work state of the CmdMsg a test decodes or queues.
    WorkState ws;
};

} // namespace orv::test
