// The e-mail engine self-test's door: what it checks before it sends, what it shows while it
// sends, and how it hands the loop-back message to the next mail cycle.
#pragma once

#include "assist/doors/panel_door.h"
#include "assist/schedule.h"
#include "core/settings.h"

class QTimer;

namespace orv {

class Connectivity;
class Labels;
class LogList;
class SettingsEdit;
class StreamFactory;
class SwitchReactions;

class SelfTestDoor : public PanelDoor {
public:
    virtual const Settings& settings() const = 0;
    // Asks the connection watcher now.
    virtual bool online_now() = 0;
    // The setup data the schedule needs, checked as it checks while the wizard is open.
    virtual SetupGaps setup_gaps() const = 0;
    virtual const LogList& warning_log() const = 0;
    // The streams the test messages go over.
    virtual StreamFactory& streams() = 0;
    // The word the Assistant's decoder reads as "end", so the loop-back message ends in any
    // label set.
    virtual QString end_label() const = 0;
    // The send icon and the status note while a test message goes out.
    virtual void show_sending(const QString& note) = 0;
    virtual void server_log(const QString& line) = 0;
    // A failure the test caught, as every stage reports one: the owner's box when pop-ups are on,
    // the warning line, the trace line, the trace saved.
    virtual void report_failure(const QString& box_text, const QString& warning_line,
                                const QString& trace_line) = 0;
    // False while a pass runs: the owner is told, and nothing may be sent or switched.
    virtual bool may_start() = 0;
    // The next mail cycle comes within a minute and reads the Assistant's mailbox: the interval
    // in force "1 minute", the switches the test needs on, the checking timer running.
    virtual void prepare_mail_cycle() = 0;
};

class EngineSelfTestDoor final : public SelfTestDoor {
public:
    EngineSelfTestDoor(DoorCommon& common, Connectivity& connectivity, Schedule& schedule,
                       SwitchReactions& reactions, Labels& labels, StreamFactory& streams,
                       QTimer& task_timer)
        : common_(common), connectivity_(connectivity), schedule_(schedule), reactions_(reactions),
          labels_(labels), streams_(streams), task_timer_(task_timer) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    bool online_now() override;
    SetupGaps setup_gaps() const override;
    const LogList& warning_log() const override;
    StreamFactory& streams() override { return streams_; }
    QString end_label() const override;
    void show_sending(const QString& note) override;
    void server_log(const QString& line) override;
    void report_failure(const QString& box_text, const QString& warning_line,
                        const QString& trace_line) override;
    bool may_start() override;
    void prepare_mail_cycle() override;

private:
    DoorCommon& common_;
    Connectivity& connectivity_;
    Schedule& schedule_;
    SwitchReactions& reactions_;
    Labels& labels_;
    StreamFactory& streams_;
    QTimer& task_timer_;
};

} // namespace orv
