// The engine: owns every setting, list and record of the running program and brings them up and
// down in order. It knows nothing of widgets; it talks to a person through the UiPort.
#pragma once

#include "core/core.h"
#include "core/error_handler.h"
#include "core/outbox.h"

#include <QObject>
#include <QTimer>

namespace orv {

// Keeps the settings in memory until the data file takes over.
class MemorySettingsStore : public SettingsStore {
public:
    void SCFG() override { ++saves; }
    void RCFG() override {}
    int saves = 0;
};

// What the test panel shows for one CmdMsg.
struct TryResult {
    QStringList reply;
    QString status;
    QString errors;
};

class Engine : public QObject {
    Q_OBJECT
public:
    Engine(const DataHome& home, UiPort& ui);

    Core core;
    Outbox outbox;
    GlobalErrorHandler error_handler;

    // The start-up sequence: every step, each followed by the splash's progress step.
    void FormCreate();
    // The close request: false when it is refused (busy, or the owner said No).
    bool FormClose();
    // One tick of the checking timer.
    void task_tick();
    // Ends a run without a window: the logs go to their files.
    void shutdown();
    // Runs a CmdMsg as the test panel does; nothing is queued or sent.
    TryResult try_message(const QString& text);

    QTimer task_timer;
    bool first_run = false;

    // The panel tab index the window opens at start and saves.
    static constexpr int kNoPanel = 9;

private:
    void progress(int steps = 1);

    MemorySettingsStore memory_store_;
};

} // namespace orv
