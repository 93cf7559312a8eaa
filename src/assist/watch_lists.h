// The watch lists of the loaded Assistant, beside its data file: the addresses and keywords the
// watch forwards for. The main Assistant's are "wadds.ovc" and "wkeys.ovc", a sub-assistant's
// its data file's name with ".wad" and ".wks".
#pragma once

#include "core/core.h"

namespace orv {

// The watch needs its server, address, password and port: without them "Enable Orvane Watch" is
// turned off, and the owner told while pop-ups are on.
void check_watch_settings(Settings& s, Core& core);

class WatchLists {
public:
    WatchLists(Settings& settings, Core& core) : settings_(settings), core_(core) {}

    // Both lists into the settings; one that cannot be read is emptied, with a warning when the
    // file is there [RCFG_e2].
    void read();
    // Both lists from the settings; `base` is a sub-assistant's file name without ".adf", empty
    // for the main Assistant. Throws FileError.
    void save(const QString& base);
    void check_settings() { check_watch_settings(settings_, core_); }

private:
    Settings& settings_;
    Core& core_;
};

} // namespace orv
