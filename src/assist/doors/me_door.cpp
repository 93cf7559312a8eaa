#include "assist/doors/me_door.h"

#include "assist/settings_edit.h"
#include "lang/names.h"

namespace orv {

const Settings& EngineMeDoor::settings() const {
    return common_.edit.settings();
}

MeDoor::Saved EngineMeDoor::save(const Settings& edited) {
    Saved result = Saved::Refused;
    common_.edit.apply([&](Settings& s) {
        // A name every text could contain would let the signature check pass any reply.
        if (!NameCheck(common_.core, edited.me_name)) {
            result = Saved::NameRefused;
            return;
        }
        s = edited;
        common_.save_task_files();
        common_.save_between(QStringLiteral("SM --> SCFG"), QStringLiteral("SM <-- SCFG"));
        result = Saved::Yes;
    });
    return result;
}

} // namespace orv
