// The door of the log panels: the logs, the master log by Assistant, and the debug tools.
#pragma once

#include "assist/doors/panel_door.h"

#include <QStringList>

namespace orv {

class LogList;
class Outbox;

enum class LogKind { Warning, Server, Master, Process, Raw, Trace, Error };

class LogsDoor : public PanelDoor {
public:
    virtual const LogList& log(LogKind kind) const = 0;
    // The message statistics counters: read, sent, on hold, ignored, SMS, transcripts, faxes.
    virtual QStringList message_counts() const = 0;
    // The master log's lines of one Assistant's tab.
    virtual QStringList master_log_view(const QString& tab_text) const = 0;
    virtual void clear_warnings() = 0;
    // These may throw FileError.
    virtual void save_master_log() = 0;
    virtual void clear_master_log() = 0;
    virtual void save_logs() = 0;
    // "Clear for each OutMsg"; setting it also empties the trace log.
    virtual bool clear_trace_each_outmsg() const = 0;
    virtual void set_clear_trace_each_outmsg(bool on) = 0;
    // "Enable Trace".
    virtual bool trace_lists() const = 0;
    virtual void set_trace_lists(bool on) = 0;
    // "Array": the outbox into the trace log.
    virtual void dump_outbox() = 0;
};

class EngineLogsDoor final : public LogsDoor {
public:
    EngineLogsDoor(DoorCommon& common, Outbox& outbox) : common_(common), outbox_(outbox) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const LogList& log(LogKind kind) const override;
    QStringList message_counts() const override;
    QStringList master_log_view(const QString& tab_text) const override;
    void clear_warnings() override;
    void save_master_log() override;
    void clear_master_log() override;
    void save_logs() override;
    bool clear_trace_each_outmsg() const override;
    void set_clear_trace_each_outmsg(bool on) override;
    bool trace_lists() const override;
    void set_trace_lists(bool on) override;
    void dump_outbox() override;

private:
    DoorCommon& common_;
    Outbox& outbox_;
};

} // namespace orv
