// The loaded Assistant's settings. Members carry the names of the main-window fields that show
// them; the data file binds each to its section and key.
#pragma once

#include <QString>

namespace orv {

struct Settings {
    // The Assistant
    QString agent_name = QStringLiteral("Assistant");
    QString agent_code;
    QString agent_monitoremail;
    QString agent_fwd;

    // The owner
    QString me_name;
    QString me_email;
    QString me_fwd;
    QString me_mobile;

    // Interface options
    bool support_popupmsgs = false;
    bool support_docked = false;
    bool support_slidingpnls = false;
    bool support_archive = false;

    // Counters
    QString counter_1 = QStringLiteral("A");
    QString counter_2 = QStringLiteral("1");
    QString file_val = QStringLiteral("1"); // the source of message IDs

    // Saved window position, decimal text
    QString window_top = QStringLiteral("0");
    QString window_left = QStringLiteral("0");

    bool Ctrl_monitor = false; // "Enable Checking"
    int Ctrl_combo = -1;       // checking interval index; -1 none chosen
};

// Moves the settings between memory and the Assistant's data file. The data-file layer implements
// it; core only asks for a save or a read.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual void SCFG() = 0;
    virtual void RCFG() = 0;
};

} // namespace orv
