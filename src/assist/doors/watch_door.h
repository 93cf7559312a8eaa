// The "Watch" panel's door: the watch mailbox's account, what to watch for, and the two lists.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"

namespace orv {

class WatchDoor : public PanelDoor {
public:
    virtual const Settings& settings() const = 0;
    // "Enable Orvane Watch" clicked: with the account as the panel shows it, the watch is
    // enabled only when host, port, user and password are filled (the owner is told otherwise).
    // False when a pass runs.
    virtual bool set_enabled(const Settings& edited, bool on) = 0;
    // Traced WSA; the lists are saved with the data file. False when a pass runs.
    virtual bool save(const Settings& edited) = 0;
};

class EngineWatchDoor final : public WatchDoor {
public:
    explicit EngineWatchDoor(DoorCommon& common);
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    bool set_enabled(const Settings& edited, bool on) override;
    bool save(const Settings& edited) override;

private:
    DoorCommon& common_;
};

} // namespace orv
