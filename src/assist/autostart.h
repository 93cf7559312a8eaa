// The start at logon: a desktop entry "Orvanerev1_1" in the user's autostart folder. There is one
// entry for the user, and it starts one data home: the home whose owner turned it on.
#pragma once

#include <QString>

namespace orv {

// The autostart folder's entry: $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
QString autostart_file();

// The data home the entry starts, empty when there is no entry or it names none.
QString autostart_home();

enum class AutostartChange {
    Written,   // the entry now starts `program` on this home
    Removed,   // this home's entry is gone
    Unchanged, // the entry already was as asked (or there is none to remove)
    OtherHome, // the entry starts another data home that still exists, and was left alone
    Failed,    // the folder or file could not be written or removed
};

struct AutostartResult {
    AutostartChange change = AutostartChange::Unchanged;
    QString detail; // the other home for OtherHome, the reason for Failed
};

// Writes the entry that starts `program` on `home`, or removes it. Only the home the entry names
// may change or remove it: a second data home with the switch on does not take the start at
// logon away from the first (an entry whose home is gone is taken over).
AutostartResult apply_autostart(bool on, const QString& program, const QString& home);

} // namespace orv
