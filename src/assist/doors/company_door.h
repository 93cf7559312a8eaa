// The "Company" panel's door.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"

namespace orv {

class CompanyDoor : public PanelDoor {
public:
    virtual const Settings& settings() const = 0;
    // Traced SCO; false when a pass runs.
    virtual bool save(const Settings& edited) = 0;
};

class EngineCompanyDoor final : public CompanyDoor {
public:
    explicit EngineCompanyDoor(DoorCommon& common) : common_(common) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    bool save(const Settings& edited) override;

private:
    DoorCommon& common_;
};

} // namespace orv
