// The "Controls" panel's door: when the Assistant checks its mailbox, and how it processes what
// it reads.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"

#include <QObject>

namespace orv {

class Schedule;
class SwitchReactions;

// The panel's switches that work at once, as the schedule and the pass read them.
enum class ControlSwitch {
    Sunday,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday,
    SixToEight, // " 6AM to 8PM Only"
    Realtime,
    // The processing modes and rules, through their switch reactions.
    ProcessOnline,
    NoProcessing,
    ProcessHold,
    FileClerk,
    CopySent,
    StatusOnly,
    ForwardIgnored,
};

class ControlsDoor : public QObject, public PanelDoor {
    Q_OBJECT
public:
    virtual const Settings& settings() const = 0;
    // The entry the interval list shows.
    virtual int shown_interval() const = 0;
    // Each is false when a pass runs: nothing changed, and the owner was told.
    virtual bool choose_interval(int index) = 0;
    virtual bool set_switch(ControlSwitch which, bool on) = 0;
    // Traced CTLR.
    virtual bool save(const Settings& edited) = 0;
    // "Read now".
    virtual void read_now() = 0;

signals:
    // The door changed what the panel shows.
    void changed();
};

class EngineControlsDoor final : public ControlsDoor {
public:
    EngineControlsDoor(DoorCommon& common, Schedule& schedule, SwitchReactions& reactions)
        : common_(common), schedule_(schedule), reactions_(reactions) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    int shown_interval() const override;
    bool choose_interval(int index) override;
    bool set_switch(ControlSwitch which, bool on) override;
    bool save(const Settings& edited) override;
    void read_now() override;

private:
    bool done(bool changed);
    DoorCommon& common_;
    Schedule& schedule_;
    SwitchReactions& reactions_;
};

} // namespace orv
