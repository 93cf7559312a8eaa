// The main window's own door: what the schedule and the cycle show, the status clock's "Read
// now", the manual reset, and the switch that hides the editing panels.
#pragma once

#include "assist/doors/panel_door.h"
#include "assist/schedule.h"

#include <QObject>
#include <QStringList>

namespace orv {

class Connectivity;
class Displays;
class MailCycle;
class Schedule;
class SwitchReactions;

class WindowDoor : public QObject, public PanelDoor {
    Q_OBJECT
public:
    virtual const Displays& displays() const = 0;
    // "Enable Checking".
    virtual bool checking() const = 0;
    virtual bool dialup_mode() const = 0;
    virtual bool online() const = 0;
    // What the schedule misses before it may check: the setup data and the company card.
    virtual SetupGaps setup_gaps() const = 0;
    virtual bool company_complete() const = 0;
    // "Enable Sliding Panel".
    virtual bool sliding_panels() const = 0;
    // The status clock was clicked.
    virtual void read_now_from_clock() = 0;
    // "Read now" elsewhere (the tray).
    virtual void read_now() = 0;
    // "Manual Reset" of the mail cycle.
    virtual void manual_reset() = 0;

signals:
    void checking_changed(bool on);
    void displays_changed();
    // The master log's tabs, at the start of every pass over the Assistants.
    void log_tabs_set(const QStringList& roster_names);
    // Start-up found a new data home: the install wizard opens once start-up is done.
    void wizard_requested();
};

class EngineWindowDoor final : public WindowDoor {
public:
    EngineWindowDoor(DoorCommon& common, Displays& displays, SwitchReactions& reactions,
                     Schedule& schedule, MailCycle& cycle, const Connectivity& connectivity);
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Displays& displays() const override { return displays_; }
    bool checking() const override;
    bool dialup_mode() const override;
    bool online() const override;
    bool sliding_panels() const override;
    SetupGaps setup_gaps() const override;
    bool company_complete() const override;
    void read_now_from_clock() override;
    void read_now() override;
    void manual_reset() override;

private:
    DoorCommon& common_;
    Displays& displays_;
    Schedule& schedule_;
    MailCycle& cycle_;
    const Connectivity& connectivity_;
};

} // namespace orv
