/*
 * Gives the log panels the logs, counters and trace switches that the core holds; nothing is kept
 * here, so each call sees their present state. Saving and clearing the master log also need the
 * core's user interface, which is dereferenced and must be set by then.
 */
#include "assist/doors/logs_door.h"

#include "core/core.h"
#include "core/outbox.h"

namespace orv {

const LogList& EngineLogsDoor::log(LogKind kind) const {
    // Warning and Error are different lists, error_memo and error_log. Error leaves the switch for
    // the final return, so a value outside the enum would get error_log too.
    switch (kind) {
    case LogKind::Warning:
        return common_.core.logs.error_memo;
    case LogKind::Server:
        return common_.core.logs.dial_text;
    case LogKind::Master:
        return common_.core.logs.Agent_log;
    case LogKind::Process:
        return common_.core.logs.comm_memo;
    case LogKind::Raw:
        return common_.core.logs.raw_memo;
    case LogKind::Trace:
        return common_.core.logs.testmemo;
    case LogKind::Error:
        break;
    }
    return common_.core.logs.error_log;
}

QStringList EngineLogsDoor::message_counts() const {
    const Settings& s = common_.core.settings;
    QStringList counts;
    // The order matters, as the caller gets bare values without names. An empty counter is shown
    // as zero: "" and "12" give "0" and "12".
    for (const QString* c : {&s.readcount, &s.sendcount, &s.holdcount, &s.Ignorecount, &s.SMScount,
                             &s.transcount, &s.faxcount})
        counts << (c->isEmpty() ? QStringLiteral("0") : *c);
    return counts;
}

QStringList EngineLogsDoor::master_log_view(const QString& tab_text) const {
    return common_.core.logs.master_log_view(tab_text);
}

void EngineLogsDoor::clear_warnings() {
    common_.core.logs.error_memo.clear();
}

void EngineLogsDoor::save_master_log() {
    common_.core.logs.save_master_log(*common_.core.ui);
}

void EngineLogsDoor::clear_master_log() {
    common_.core.logs.clear_master_log(*common_.core.ui);
}

void EngineLogsDoor::save_logs() {
    common_.core.logs.save_logs();
}

bool EngineLogsDoor::clear_trace_each_outmsg() const {
    return common_.core.logs.sw.testclear;
}

void EngineLogsDoor::set_clear_trace_each_outmsg(bool on) {
    // Not a plain assignment like set_trace_lists(), since this switch has a side effect on the
    // trace log.
    common_.core.logs.set_testclear(on);
}

bool EngineLogsDoor::trace_lists() const {
    return common_.core.logs.sw.support_trace;
}

void EngineLogsDoor::set_trace_lists(bool on) {
    common_.core.logs.sw.support_trace = on;
}

void EngineLogsDoor::dump_outbox() {
    outbox_.DumpOutbox();
}

} // namespace orv
