// The shared state of the running program that every layer reads and writes.
#pragma once

#include "core/files.h"
#include "core/logs.h"
#include "core/settings.h"
#include "core/ui_port.h"
#include "core/window_signals.h"

namespace orv {

struct RunFlags {
    bool starting = false;   // the window is still being built
    bool first_tick = false; // the next checking tick is the first
    bool closing = false;    // a close is being asked about
    bool busy = false;       // mail is being processed; closing is refused
};

// The message last retrieved, for the global error handler's report.
struct LastRetrieved {
    QString from;
    QString body;
};

struct Core {
    // The store is the data-file layer's; it is only asked once start-up runs. The settings are
    // its too: read here, changed through the store (or the window's SettingsEdit).
    Core(const DataHome& h, UiPort& port, SettingsStore& settings_store, const Settings& s)
        : home(h), ui(&port), settings(s), store(settings_store), logs(h) {
        port.listen(window);
    }

    DataHome home;
    UiPort* ui;
    WindowSignals window; // what the engine shows without asking
    const Settings& settings;
    SettingsStore& store;
    RunFlags flags;
    Logs logs;
    LastRetrieved last_message;
    QString last_module;

    void trace(const QString& line) { logs.trace(line); }
    // A line of the warning log; the window keeps it in sight until a pass runs through.
    void warn(const QString& line) {
        logs.warn(line);
        emit window.failure_reported(line);
    }

    // A failure a stage caught: the owner's box when pop-ups are on, the warning line, the trace
    // line with the same code, then the trace saved to "debug.txt".
    void handled_failure(const QString& box_text, const QString& warning_line,
                         const QString& trace_line);
    // Settings save through the data-file layer, between the caller's trace pair.
    void save_settings(const QString& caller_tag);
};

} // namespace orv
