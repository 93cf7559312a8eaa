// What happens when a processing switch turns on or off, whether the owner clicked it or a
// settings read changed it.
#pragma once

#include "core/settings.h"

#include <functional>

namespace orv {

class SwitchReactions {
public:
    explicit SwitchReactions(Settings& s) : s_(s) {}

    // Shows or hides the editing parts of the window as "Enable Checking" asks.
    std::function<void(bool)> on_checking;
    // Registers or removes the start at logon.
    std::function<void(bool)> on_autostart;

    void set_processonline(bool on);
    void set_noprocessing(bool on);
    void set_processhold(bool on);
    void set_fcmode(bool on);
    void set_copysent(bool on);
    void set_sendstatusonly(bool on);
    void set_fwdignored(bool on);
    void set_monitor(bool on);
    void set_startup(bool on);

private:
    void choose(bool Settings::*mode);
    Settings& s_;
};

} // namespace orv
