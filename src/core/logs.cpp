/*
 * Moves the in-memory logs to disk: rotate_logs() empties what it writes, while write_all() and
 * save_logs() leave the lines in place. The master log travels apart from the other six, through
 * append_master_log() and clear_master_log(). A FileError from a write ends the method at that
 * point, so logs later in the order are neither written nor cleared.
 */
#include "core/logs.h"

#include "core/clock.h"
#include "core/ui_port.h"

namespace orv {

void LogList::drop_oldest() {
    // A quarter at a time, so each line is moved only a few times.
    const qsizetype drop = qMax<qsizetype>(1, limit_ / 4);
    // With a limit of 20000 the first 5000 lines go, the marker takes index 0, and 15001 lines are
    // left before add() appends its own. The next drop starts with that marker.
    lines_.remove(0, qMin(drop, lines_.size()));
    lines_.prepend(QStringLiteral("[... %1 earlier lines dropped]").arg(drop));
}

void Logs::save_debug_trace() {
    write_lines(home_.file(QStringLiteral("debug.txt")), testmemo.lines());
}

void Logs::rotate_logs() {
    if (!sw.testclear) return;
    const QString stamp = clock::date_now() + QStringLiteral(" :") + clock::time_now();
    const struct {
        LogList* log;
        const char* file;
    } order[] = {
        {&raw_memo, "log_rawcomm.txt"}, {&comm_memo, "log_comm.txt"},
        {&dial_text, "log_server.txt"}, {&error_memo, "log_warn.txt"},
        {&error_log, "log_runerr.txt"}, {&testmemo, "log_trace.txt"},
    };
    for (const auto& r : order) {
        // Written before it is cleared, so a log whose write throws keeps its lines.
        write_lines(home_.file(QLatin1String(r.file)), r.log->lines());
        r.log->clear();
        r.log->add(stamp);
    }
}

void Logs::append_master_log() {
    if (!sw.log_rotate) return;
    const QString path = home_.file(QStringLiteral("master_log.txt"));
    QStringList stored;
    if (!read_lines(path, stored)) {
        write_lines(path, {});
        stored.clear();
    }
    // Agent_log keeps its lines, so a second call without a clear in between would store them
    // twice.
    stored += Agent_log.lines();
    write_lines(path, stored);
}

void Logs::clear_master_log(UiPort& ui) {
    ui.show_message(
        UiPort::Box::Info,
        QStringLiteral("Note: This will only clear the currently displayed log, the master "
                       "log stored on your drive will not be cleared."));
    // Saved first: if this throws, the displayed log is still complete.
    append_master_log();
    Agent_log.clear();
}

void Logs::save_master_log(UiPort& ui) {
    // Offered in the data home: that is where the owner finds the program's other files.
    const QString path = ui.dialogs().save_file(
        {QStringLiteral("Save Master Log"), home_.path(), QStringLiteral("master_log.txt"), {}});
    if (!path.isEmpty()) write_lines(path, Agent_log.lines());
}

void Logs::save_logs() {
    const QString dir = sw.support_logpath;
    write_lines(dir + QStringLiteral("/temp_trace.txt"), testmemo.lines());
    write_lines(dir + QStringLiteral("/temp_error.txt"), error_log.lines());
    write_lines(dir + QStringLiteral("/temp_warning.txt"), error_memo.lines());
}

void Logs::set_testclear(bool on) {
    sw.testclear = on;
    testmemo.clear();
}

// Agent_log is not among the logs written here, and the trace goes to debug.txt, not to the
// log_trace.txt of rotate_logs().
void Logs::write_all() {
    save_debug_trace();
    write_lines(home_.file(QStringLiteral("log_warn.txt")), error_memo.lines());
    write_lines(home_.file(QStringLiteral("log_server.txt")), dial_text.lines());
    write_lines(home_.file(QStringLiteral("log_comm.txt")), comm_memo.lines());
    write_lines(home_.file(QStringLiteral("log_rawcomm.txt")), raw_memo.lines());
    write_lines(home_.file(QStringLiteral("log_runerr.txt")), error_log.lines());
}

QStringList Logs::log_tabs(const QStringList& roster_names) {
    QStringList tabs{QStringLiteral("Master Log")};
    tabs += roster_names;
    return tabs;
}

QStringList Logs::master_log_view(const QString& tab_text) const {
    QStringList out;
    for (const QString& line : Agent_log.lines()) {
        if (line.startsWith(u':')) continue;
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) continue; // no label before a colon: belongs to no Assistant
        // The label "[Ann. " becomes "Ann " and then "Ann", which matches the tab "Ann". Spaces
        // are cut after the punctuation, since removing a final full stop can uncover one.
        QString label = line.left(colon);
        label.remove(u'.').remove(u',').remove(u';').remove(u'[');
        while (label.endsWith(u' '))
            label.chop(1);
        if (label == tab_text) out.append(line);
    }
    return out;
}

void report_problem(QString& errors, const QString& category, const QString& message) {
    // Each problem brings its own leading line break and trailing comma, so calls simply add up.
    errors += QStringLiteral("\r\n\"") + category + QStringLiteral(" : ") + message +
              QStringLiteral("\",");
}

} // namespace orv
