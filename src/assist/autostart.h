// The start at logon: a desktop entry "Orvanerev1_1" in the user's autostart folder.
#pragma once

#include <QString>

namespace orv {

// The autostart folder: $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
QString autostart_file();
// Writes or removes the entry that starts `program` on `home`. False (with `error`) on failure.
bool apply_autostart(bool on, const QString& program, const QString& home,
                     QString* error = nullptr);

} // namespace orv
