// The "Watch" panel's door: the watch mailbox's account, its switches and its two lists.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"

namespace orv {

class WatchDoor : public PanelDoor {
public:
    virtual const Settings& settings() const = 0;
    // "Enable Orvane Watch" clicked, with the panel's account as typed: the enable check keeps it
    // on only when host, port, user and password are filled (the owner is told otherwise, while
    // pop-ups are on). False when a pass runs: nothing changed.
    virtual bool set_enabled(bool on, const Settings& typed) = 0;
    // Traced WSA; the lists go to their files with the data file. False when a pass runs.
    virtual bool save(const Settings& edited) = 0;
};

class EngineWatchDoor final : public WatchDoor {
public:
    explicit EngineWatchDoor(DoorCommon& common) : common_(common) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    bool set_enabled(bool on, const Settings& typed) override;
    bool save(const Settings& edited) override;

private:
    DoorCommon& common_;
};

} // namespace orv
