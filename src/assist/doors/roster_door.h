// The door of the sidebar's Assistant panel: the main Assistant, "Enable Checking", the services
// and the roster of sub-assistants.
#pragma once

#include "assist/doors/panel_door.h"
#include "assist/roster_state.h"
#include "core/settings.h"
#include "mail/delivery.h"

#include <QObject>

namespace orv {

class MailEngine;
class Roster;
class SwitchReactions;

// The roster flags a sub-assistant's settings keep.
enum class RosterFlag { Enabled, Remote, Clone };
// The owner's roster actions; each loads or saves an Assistant's settings.
enum class RosterAction { Add, EditSecondary, EditMain, Delete };

class RosterDoor : public QObject, public PanelDoor {
    Q_OBJECT
public:
    virtual const Settings& settings() const = 0;
    virtual RosterState roster() const = 0;
    // The settings in force are the main Assistant's own.
    virtual bool main_loaded() const = 0;
    virtual GatewayState gateways() const = 0;
    virtual void select(int row) = 0;
    // Each is false when a pass runs: nothing changed, and the owner was told.
    virtual bool set_checking(bool on) = 0;
    virtual bool set_flag(RosterFlag flag, bool on) = 0;
    // "Save Settings" (traced SUB).
    virtual bool save_settings() = 0;
    virtual bool act(RosterAction action) = 0;

signals:
    void gateways_changed();
};

class EngineRosterDoor final : public RosterDoor {
public:
    EngineRosterDoor(DoorCommon& common, Roster& roster, RosterState& state,
                     SwitchReactions& reactions, MailEngine& mail);
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    RosterState roster() const override;
    bool main_loaded() const override;
    GatewayState gateways() const override;
    void select(int row) override;
    bool set_checking(bool on) override;
    bool set_flag(RosterFlag flag, bool on) override;
    bool save_settings() override;
    bool act(RosterAction action) override;

private:
    DoorCommon& common_;
    Roster& roster_;
    RosterState& state_;
    SwitchReactions& reactions_;
    MailEngine& mail_;
};

} // namespace orv
