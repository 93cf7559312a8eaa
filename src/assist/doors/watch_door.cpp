#include "assist/doors/watch_door.h"

#include "assist/settings_edit.h"
#include "assist/watch_lists.h"

namespace orv {

const Settings& EngineWatchDoor::settings() const {
    return common_.edit.settings();
}

bool EngineWatchDoor::set_enabled(bool on, const Settings& typed) {
    return common_.edit.apply([&](Settings& s) {
        s.watch_server = typed.watch_server;
        s.watch_port = typed.watch_port;
        s.watch_add1 = typed.watch_add1;
        s.watch_pass = typed.watch_pass;
        s.watch_enabled = on;
        check_watch_settings(s, common_.core);
    });
}

bool EngineWatchDoor::save(const Settings& edited) {
    return common_.edit.apply([&](Settings& s) {
        s = edited;
        // What the switch shows must be what the visit finds.
        check_watch_settings(s, common_.core);
        common_.save_between(QStringLiteral("WSA --> SCFG"), QStringLiteral("WSA <-- SCFG"));
    });
}

} // namespace orv
