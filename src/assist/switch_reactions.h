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

// Each is handed the settings to change: the caller holds them writable (the data file as it
// reads, SettingsEdit for the window, the data file's change for the program's own).
class SwitchReactions : public QObject {
    Q_OBJECT
public:
    explicit SwitchReactions(StartAtLogon& logon) : logon_(logon) {}

    void set_processonline(Settings& s, bool on);
    void set_noprocessing(Settings& s, bool on);
    void set_processhold(Settings& s, bool on);
    void set_fcmode(Settings& s, bool on);
    void set_copysent(Settings& s, bool on);
    void set_sendstatusonly(Settings& s, bool on);
    void set_fwdignored(Settings& s, bool on);
    void set_monitor(Settings& s, bool on);
    void set_startup(Settings& s, bool on);

Q_SIGNALS:
    // "Enable Checking" turned on or off: the window shows or hides its editing parts.
    void checking_changed(bool on);

private:
    static void choose(Settings& s, bool Settings::*mode);
    StartAtLogon& logon_;
};

} // namespace orv
