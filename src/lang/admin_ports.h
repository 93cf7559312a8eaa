// What the system commands need of the layers above the command language: the Assistant's data
// file and processing switches, the watch mailbox, and the install wizard's self-test rows. The
// layers that own them implement these; the engine hands them to the system commands.
#pragma once

#include <QString>

namespace orv {

class AdminPort {
public:
    enum class Processing { None, WhileOnline };

    virtual ~AdminPort() = default;
    // The loaded Assistant's data file as it stands on disk, each password and security code
    // replaced by asterisks. Names the main file in the settings when none is named yet.
    virtual QString settings_file_text() = 0;
    // Selects "No processing" or "Process while online", with the reactions of the owner's
    // click; the caller saves.
    virtual void select_processing(Processing mode) = 0;
    // Writes the watch address list to the loaded Assistant's watch file. Throws FileError.
    virtual void save_watch_addresses() = 0;
    // The next watch visit forwards every message.
    virtual void watch_all() = 0;
    // "Enable Checking" on, as the owner's click turns it on.
    virtual void enable_checking() = 0;
};

class SelfTestPort {
public:
    virtual ~SelfTestPort() = default;
    // The self-test's loop-back message reached the Assistant ("ov! etest"): its rows move on.
    virtual void loop_back_received() = 0;
    virtual bool wizard_on_screen() const = 0;
};

} // namespace orv
