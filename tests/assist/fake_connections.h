// A phone book that connects, fails with a chosen error number, or never answers, and a
// connection watcher that goes on-line when the fake link comes up.
#pragma once

#include "../test_engine.h"
#include "assist/connection_watcher.h"
#include "assist/dialer.h"

#include <QStringList>
#include <memory>

namespace orv::test {

class FakeWatcher : public ConnectionWatcher {
public:
    bool up = true;
    QString ip = QStringLiteral("192.0.2.7");
    int refreshes = 0;
    void refresh() override { ++refreshes; }
    bool online() const override { return up; }
    QString address() const override { return up ? ip : QString(); }
};

class FakeDialer : public Dialer {
public:
    enum class Answer { Connects, Fails, NeverAnswers };

    QStringList names{QStringLiteral("Office"), QStringLiteral("Home")};
    bool readable = true;
    Answer answer = Answer::Connects;
    int fail_with = 676;
    bool refuse_dial = false;
    bool refuse_hang_up = false;
    bool state_unreadable = false;
    int current = ras::kDisconnected;
    int error = 0;
    FakeWatcher* watcher = nullptr;
    // "dial Office", "hang up Office"
    QStringList calls;

    bool entries(QStringList& out) override {
        out = names;
        return readable;
    }
    bool entry(const QString& name, DialEntry& out) override {
        if (!names.contains(name)) return false;
        out = DialEntry{name, QStringLiteral("555-0100"), QStringLiteral("jane"),
                        QStringLiteral("modem"), QStringLiteral("/dev/ttyS0")};
        return true;
    }
    // Each look moves a dial on by one step.
    bool state(const QString& name, int& out) override {
        if (state_unreadable || !names.contains(name)) return false;
        if (dialling_ && ++steps_ >= 2) {
            if (answer == Answer::Connects) {
                current = ras::kConnected;
                if (watcher) watcher->up = true;
                dialling_ = false;
            } else if (answer == Answer::Fails) {
                current = ras::kDisconnected;
                error = fail_with;
                dialling_ = false;
            }
        }
        out = current;
        return true;
    }
    bool last_error(const QString& name, int& out) override {
        out = error;
        return names.contains(name);
    }
    bool dial(const QString& name, QString& why) override {
        calls << QStringLiteral("dial ") + name;
        if (refuse_dial || current != ras::kDisconnected) {
            why = QStringLiteral("the modem is in use");
            return false;
        }
        current = ras::kConnectDevice;
        dialling_ = true;
        steps_ = 0;
        return true;
    }
    bool hang_up(const QString& name, QString& why) override {
        calls << QStringLiteral("hang up ") + name;
        if (refuse_hang_up) {
            why = QStringLiteral("the line is stuck");
            return false;
        }
        current = ras::kDisconnected;
        dialling_ = false;
        if (watcher) watcher->up = false;
        return true;
    }
    QString kind() const override { return QStringLiteral("test phone book"); }

private:
    bool dialling_ = false;
    int steps_ = 0;
};

// The engine's connections as fakes, linked to each other, with the two kept for the test.
inline Connections fake_connections(FakeDialer*& dialer, FakeWatcher*& watcher) {
    auto d = std::make_unique<FakeDialer>();
    auto w = std::make_unique<FakeWatcher>();
    dialer = d.get();
    watcher = w.get();
    d->watcher = w.get();
    return Connections{std::move(d), std::move(w)};
}

// An engine started on `home` as the window would start it, over fake connections, with no
// desktop changes, no timer, the global handler installed and no mailbox to read.
inline std::unique_ptr<orv::test::TestEngine>
started_engine(const QString& home, UiPort& ui, FakeDialer*& dialer, FakeWatcher*& watcher) {
    DataHome(home).ensure(nullptr);
    auto engine = std::make_unique<orv::test::TestEngine>(DataHome(home), ui,
                                                          fake_connections(dialer, watcher));
    engine->apply_system_changes = false;
    engine->FormCreate();
    engine->task_timer.stop();
    engine->error_handler.installed = true;
    engine->settings.ctrl_agentmonitor = false;
    return engine;
}

} // namespace orv::test
