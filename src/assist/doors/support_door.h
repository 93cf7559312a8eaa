// The support panel's door: the interface options, and the user options with the counters. The
// SMS and fax gateways on the same page have a door of their own.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"

namespace orv {

class Counters;

class SupportDoor : public PanelDoor {
public:
    struct CounterView {
        QString value;
        bool letter_editable = false; // the owner's to choose only after a reset
        bool arrows_enabled = false;
    };
    virtual const Settings& settings() const = 0;
    virtual CounterView counters() const = 0;
    // Each is false when a pass runs (the owner is told).
    virtual bool counter_arrow(bool up) = 0;
    // The resets ask the owner first.
    virtual bool reset_counter() = 0;
    virtual bool reset_file_reference() = 0;
    // Saves, then reads the data file back (traced SUPS).
    virtual bool save(const Settings& edited) = 0;
};

class EngineSupportDoor final : public SupportDoor {
public:
    EngineSupportDoor(DoorCommon& common, Counters& counters)
        : common_(common), counters_(counters) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    CounterView counters() const override;
    bool counter_arrow(bool up) override;
    bool reset_counter() override;
    bool reset_file_reference() override;
    bool save(const Settings& edited) override;

private:
    DoorCommon& common_;
    Counters& counters_;
};

} // namespace orv
