// What happens when a processing switch turns on or off, whether the owner clicked it or a
// settings read changed it.
#pragma once

#include "core/settings.h"

#include <QObject>

namespace orv {

// Registers or removes the program's start at logon; the engine does it on the desktop.
class StartAtLogon {
public:
    virtual ~StartAtLogon() = default;
    virtual void set_start_at_logon(bool on) = 0;
};

class SwitchReactions : public QObject {
    Q_OBJECT
public:
    SwitchReactions(Settings& s, StartAtLogon& logon) : s_(s), logon_(logon) {}

    void set_processonline(bool on);
    void set_noprocessing(bool on);
    void set_processhold(bool on);
    void set_fcmode(bool on);
    void set_copysent(bool on);
    void set_sendstatusonly(bool on);
    void set_fwdignored(bool on);
    void set_monitor(bool on);
    void set_startup(bool on);

Q_SIGNALS:
    // "Enable Checking" turned on or off: the window shows or hides its editing parts.
    void checking_changed(bool on);

private:
    void choose(bool Settings::*mode);
    Settings& s_;
    StartAtLogon& logon_;
};

} // namespace orv
