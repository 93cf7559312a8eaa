// The "Me" panel's door: the owner's personal data.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"

namespace orv {

class MeDoor : public PanelDoor {
public:
    enum class Saved { Yes, Refused, NameRefused };
    virtual const Settings& settings() const = 0;
    // The owner's data with the task files (traced SM). Refused while a pass runs; a name that
    // fails the owner-name check saves nothing. The owner is told either way.
    virtual Saved save(const Settings& edited) = 0;
};

class EngineMeDoor final : public MeDoor {
public:
    explicit EngineMeDoor(DoorCommon& common) : common_(common) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    Saved save(const Settings& edited) override;

private:
    DoorCommon& common_;
};

} // namespace orv
