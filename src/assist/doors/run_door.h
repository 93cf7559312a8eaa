// The door of the runs without a window (the command line's --headless and --once): what they
// start, stop and report.
#pragma once

#include "core/outbox.h"

#include <QStringList>

class QTimer;

namespace orv {

class DataFile;
class Displays;
class GlobalErrorHandler;
class MailCycle;
class MailEngine;
class Schedule;
struct Core;

class RunDoor {
public:
    virtual ~RunDoor() = default;
    virtual GlobalErrorHandler& error_handler() = 0;
    virtual const Displays& displays() const = 0;
    virtual void stop_checking() = 0;
    // SIGUSR1: "Read now".
    virtual void read_now() = 0;
    virtual bool in_pass() const = 0;
    // The pass in progress ends after the Assistant being served.
    virtual void request_stop() = 0;
    // The settings saved, after the caller's trace line.
    virtual void save_settings(const QString& trace_line) = 0;
    virtual const QVector<OutMsg>& outbox() const = 0;
    // What the last failing server said, empty when none did.
    virtual QString last_reason() const = 0;
    virtual QStringList warning_lines() const = 0;
    virtual QString home_path() const = 0;
    virtual void trace(const QString& line) = 0;
};

class EngineRunDoor final : public RunDoor {
public:
    EngineRunDoor(Core& core, GlobalErrorHandler& handler, Displays& displays, QTimer& task_timer,
                  Schedule& schedule, MailCycle& cycle, DataFile& data_file, const Outbox& outbox,
                  const MailEngine& mail)
        : core_(core), handler_(handler), displays_(displays), task_timer_(task_timer),
          schedule_(schedule), cycle_(cycle), data_file_(data_file), outbox_(outbox), mail_(mail) {}
    GlobalErrorHandler& error_handler() override { return handler_; }
    const Displays& displays() const override { return displays_; }
    void stop_checking() override;
    void read_now() override;
    bool in_pass() const override;
    void request_stop() override;
    void save_settings(const QString& trace_line) override;
    const QVector<OutMsg>& outbox() const override { return outbox_.entries(); }
    QString last_reason() const override;
    QStringList warning_lines() const override;
    QString home_path() const override;
    void trace(const QString& line) override;

private:
    Core& core_;
    GlobalErrorHandler& handler_;
    Displays& displays_;
    QTimer& task_timer_;
    Schedule& schedule_;
    MailCycle& cycle_;
    DataFile& data_file_;
    const Outbox& outbox_;
    const MailEngine& mail_;
};

} // namespace orv
