/*
 * Applies the panel's switches, interval and saves to the settings. Each change runs inside the
 * shared settings edit, which can refuse it, and its answer then goes through one helper that
 * tells the views. Reading now goes straight to the schedule, without an edit.
 */
#include "assist/doors/controls_door.h"

#include "assist/schedule.h"
#include "assist/settings_edit.h"
#include "assist/switch_reactions.h"

namespace orv {

namespace {

// Names the plain setting behind a switch as a member pointer, so one assignment serves them all.
// Null means the switch has to go through its reaction instead; a new plain switch needs a case
// here.
bool Settings::*day_field(ControlSwitch which) {
    switch (which) {
    case ControlSwitch::Sunday:
        return &Settings::Ctrl_sun;
    case ControlSwitch::Monday:
        return &Settings::Ctrl_mon;
    case ControlSwitch::Tuesday:
        return &Settings::Ctrl_tues;
    case ControlSwitch::Wednesday:
        return &Settings::Ctrl_wed;
    case ControlSwitch::Thursday:
        return &Settings::Ctrl_thurs;
    case ControlSwitch::Friday:
        return &Settings::Ctrl_fri;
    case ControlSwitch::Saturday:
        return &Settings::Ctrl_sat;
    case ControlSwitch::SixToEight:
        return &Settings::Ctrl_workday;
    case ControlSwitch::Realtime:
        return &Settings::Ctrl_realtime;
    default:
        return nullptr;
    }
}

} // namespace

const Settings& EngineControlsDoor::settings() const {
    return common_.edit.settings();
}

int EngineControlsDoor::shown_interval() const {
    return schedule_.shown_interval;
}

bool EngineControlsDoor::done(bool changed) {
    // Qualified because the parameter hides the signal's name. The signal goes out after the edit
    // has returned, so listeners read the new settings, and a refused edit sends nothing.
    if (changed) emit ControlsDoor::changed();
    return changed;
}

bool EngineControlsDoor::choose_interval(int index) {
    return done(common_.edit.apply([&](Settings&) { schedule_.choose_interval(index); }));
}

bool EngineControlsDoor::set_switch(ControlSwitch which, bool on) {
    return done(common_.edit.apply([&](Settings& s) {
        // Sunday, for example, yields Ctrl_sun, is set and ends the edit; FileClerk yields null
        // and falls through to the reactions.
        if (bool Settings::*field = day_field(which)) {
            s.*field = on;
            return;
        }
        switch (which) {
        case ControlSwitch::ProcessOnline:
            reactions_.set_processonline(s, on);
            break;
        case ControlSwitch::NoProcessing:
            reactions_.set_noprocessing(s, on);
            break;
        case ControlSwitch::ProcessHold:
            reactions_.set_processhold(s, on);
            break;
        case ControlSwitch::FileClerk:
            reactions_.set_fcmode(s, on);
            break;
        case ControlSwitch::CopySent:
            reactions_.set_copysent(s, on);
            break;
        case ControlSwitch::StatusOnly:
            reactions_.set_sendstatusonly(s, on);
            break;
        case ControlSwitch::ForwardIgnored:
            reactions_.set_fwdignored(s, on);
            break;
        // A switch that has neither a field nor a reaction changes nothing, yet the edit still
        // counts as done.
        default:
            break;
        }
    }));
}

bool EngineControlsDoor::save(const Settings& edited) {
    return done(common_.edit.apply([&](Settings& s) {
        s = edited;
        common_.save_between(QStringLiteral("CTLR --> SCFG"), QStringLiteral("CTLR <-- SCFG"));
    }));
}

void EngineControlsDoor::read_now() {
    schedule_.read_now(false);
}

} // namespace orv
