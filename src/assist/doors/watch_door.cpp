/*
 * Carries the watch panel's account and options into the shared settings. Both changes run inside
 * common_.edit.apply and let WatchLists check the result.
 */
#include "assist/doors/watch_door.h"

#include "assist/settings_edit.h"
#include "assist/watch_lists.h"

namespace orv {

EngineWatchDoor::EngineWatchDoor(DoorCommon& common) : common_(common) {}

const Settings& EngineWatchDoor::settings() const {
    return common_.edit.settings();
}

bool EngineWatchDoor::set_enabled(const Settings& edited, bool on) {
    return common_.edit.apply([&](Settings& s) {
        // Only the account fields are taken from the edit; other changes on the panel wait for
        // save.
        s.watch_server = edited.watch_server;
        s.watch_port = edited.watch_port;
        s.watch_add1 = edited.watch_add1;
        s.watch_pass = edited.watch_pass;
        // Set before check_settings, which may clear it again. The returned bool does not tell
        // this, so read watch_enabled afterwards.
        s.watch_enabled = on;
        WatchLists(s, common_.core).check_settings();
        // The owner clicked: tell them why it stays off, even with the pop-ups off.
        if (on && !s.watch_enabled && !s.support_popupmsgs)
            common_.core.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Orvane Watch cannot be enabled - critical setup data is missing!"));
    });
}

bool EngineWatchDoor::save(const Settings& edited) {
    return common_.edit.apply([&](Settings& s) {
        s = edited;
        // Checked before the save, so the file holds the switch as the check left it.
        WatchLists(s, common_.core).check_settings();
        common_.save_between(QStringLiteral("WSA --> SCFG"), QStringLiteral("WSA <-- SCFG"));
    });
}

} // namespace orv
