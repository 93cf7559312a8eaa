// The "Agent" panel's door: the Assistant's name, address and security code.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"

namespace orv {

struct RosterState;

class AgentDoor : public PanelDoor {
public:
    struct View {
        bool account_editable = true; // a clone reads through the main Assistant's account
        bool sub_loaded = false;
        QString sub_name;
    };
    virtual const Settings& settings() const = 0;
    virtual View view() const = 0;
    // The Assistant's data with the task files (traced SA); false when a pass runs.
    virtual bool save(const Settings& edited) = 0;
};

class EngineAgentDoor final : public AgentDoor {
public:
    EngineAgentDoor(DoorCommon& common, const RosterState& roster)
        : common_(common), roster_(roster) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    View view() const override;
    bool save(const Settings& edited) override;

private:
    DoorCommon& common_;
    const RosterState& roster_;
};

} // namespace orv
