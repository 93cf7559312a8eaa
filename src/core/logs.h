// The in-memory logs, their files, and the operations that write and rotate them.
#pragma once

#include "core/files.h"

#include <QString>
#include <QStringList>

namespace orv {

class UiPort;

// One unbounded log. The revision lets a view refresh only when something changed.
class LogList {
public:
    void add(const QString& line) {
        if (limit_ > 0 && lines_.size() >= limit_) drop_oldest();
        lines_.append(line);
        ++revision_;
    }
    // At most this many lines are kept, the newest; 0 keeps all.
    void set_limit(qsizetype limit) { limit_ = limit; }
    void clear() {
        lines_.clear();
        ++revision_;
    }
    const QStringList& lines() const { return lines_; }
    qsizetype size() const { return lines_.size(); }
    bool empty() const { return lines_.isEmpty(); }
    quint64 revision() const { return revision_; }

private:
    void drop_oldest();

    QStringList lines_;
    quint64 revision_ = 0;
    qsizetype limit_ = 0;
};

// Logging switches of the main window. Not stored; every run starts with these values.
struct LogSwitches {
    bool testclear = true;        // "Clear for each OutMsg"
    bool log_proc = false;        // "Log process data"
    bool log_raw = false;         // "Log raw traffic"
    bool use_oneshot = true;      // "Use one shot logging"
    bool log_rotate = true;       // "Daily Log Save"
    bool support_results = false; // "Show Results"
    bool support_trace = false;   // "Enable Trace": the checking tick also checks the command lists
    QString support_logpath = QStringLiteral("support_logpath");
};

class Logs {
public:
    // The trace gets about a hundred lines a message: a pass over thousands of messages must not
    // hold them all.
    static constexpr qsizetype kTraceLimit = 20'000;
    explicit Logs(const DataHome& home) : home_(home) { testmemo.set_limit(kTraceLimit); }

    LogList testmemo;   // trace log
    LogList error_memo; // warning log
    LogList error_log;  // run-error log
    LogList Agent_log;  // master log
    LogList dial_text;  // server log
    LogList comm_memo;  // process log
    LogList raw_memo;   // raw traffic log
    LogSwitches sw;

    void trace(const QString& line) { testmemo.add(line); }
    void warn(const QString& line) { error_memo.add(line); }

    // Writes the trace log to "debug.txt". Throws FileError.
    void save_debug_trace();
    // At the start of a mail cycle when "Clear for each OutMsg" is on: each log goes to its file
    // and starts again with a date line. Throws FileError.
    void rotate_logs();
    // Appends the master log to "master_log.txt" when "Daily Log Save" is on. Throws FileError.
    void append_master_log();
    // "Clear Master Log": the note, the daily save, then the displayed copy is emptied.
    void clear_master_log(UiPort& ui);
    // "Save Master Log" through a save dialog. Throws FileError.
    void save_master_log(UiPort& ui);
    // "Save Logs" into the folder of support_logpath. Throws FileError.
    void save_logs();
    // Clicking "Clear for each OutMsg", on or off, also empties the trace log.
    void set_testclear(bool on);
    // Writes every log to its own file; used when the program ends without a window.
    void write_all();

    // Tab texts of the master log view: "Master Log", then each Assistant in roster order.
    static QStringList log_tabs(const QStringList& roster_names);
    // The filtered view for one tab's text (for tab 0 the caller shows the master log itself).
    QStringList master_log_view(const QString& tab_text) const;

    const DataHome& home() const { return home_; }

private:
    DataHome home_;
};

// Appends one problem to a message's problem text.
void report_problem(QString& errors, const QString& category, const QString& message);

} // namespace orv
