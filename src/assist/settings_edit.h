// The one way the window changes the settings. A mail pass loads each Assistant's settings in
// turn and keeps reading them, and its socket waits run a nested event loop, so the window stays
// live during the pass: a change made then would land in whichever Assistant the pass has loaded,
// or change what the pass is using. While a pass runs every change is refused, the owner is told,
// and the settings stay as they are.
#pragma once

#include "core/core.h"

#include <utility>

namespace orv {

class MailCycle;

class SettingsEdit {
public:
    SettingsEdit(Settings& settings, Core& core, const MailCycle& cycle)
        : settings_(settings), core_(core), cycle_(cycle) {}

    // What the window shows.
    const Settings& settings() const { return core_.settings; }

    // A pass is on the stack: the cycle's pass over the Assistants, or a mailbox being read.
    bool pass_running() const;

    // True when no pass runs; otherwise the owner is told that the change was not made. For a
    // change that first asks the owner for something, so the question is not asked in vain.
    bool allowed() const;

    // Runs `change` on the settings unless a pass runs; then the owner is told and nothing runs.
    // True when the change ran.
    template <class Change> bool apply(Change&& change) {
        if (!allowed()) return false;
        std::forward<Change>(change)(settings_);
        return true;
    }

    static const QString& refusal_text();

private:
    Settings& settings_;
    Core& core_;
    const MailCycle& cycle_;
};

} // namespace orv
