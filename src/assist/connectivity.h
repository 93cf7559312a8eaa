// Getting on-line before a mail cycle and off-line after it: the connectivity check, the dial-up
// with its connect step, the disconnect, the entry list, and the connection buttons of the server
// panel.
#pragma once

#include "assist/connection_watcher.h"
#include "assist/dialer.h"
#include "assist/displays.h"
#include "assist/schedule.h"
#include "assist/switch_reactions.h"
#include "core/core.h"

namespace orv {

// What the connectivity layer asks of the mail cycle driver.
class CycleControl {
public:
    virtual ~CycleControl() = default;
    // Sets the connection timer's state and switches the timer on.
    virtual void start_conntimer(int state) = 0;
    // Resets the mail cycle; with `ask`, then offers to end the program.
    virtual void RECK(bool ask) = 0;
};

class Connectivity : public ConnectionCheck {
public:
    Connectivity(Core& core, Dialer& dialer, ConnectionWatcher& watcher, Displays& displays,
                 CycleState& cycle_state, SwitchReactions& reactions, CycleControl& cycle);

    // Makes sure the computer is on-line (dialling with DDUP when dial-up is in use) and starts
    // the connection timer; false when there is no connection.
    bool SInet() override;
    void watch_dialup() override;
    // Dials the chosen dial-up entry through Rconn; no entry is reported [DDU_e1], a failed dial
    // [DDU_e2].
    bool DDUP();
    // The connect step: dials the chosen entry; `word` gets a short result word.
    bool Rconn(QString& word);
    // The disconnect: hangs up the dial-up entry after a cycle or a reset; no word with a standing
    // connection.
    bool Rdconn(QString& word);
    // Refills the dial-up entry list from the phone book.
    void DRAS();
    // Asks the connection watcher again.
    bool refresh_online();

    // The server panel: the dial information of the chosen entry, the dial button (which does
    // nothing but say so) and the hang-up button.
    struct DialInfo {
        DialEntry entry;
        QString state_name;
    };
    bool dial_info(DialInfo& out);
    void dial_clicked();
    // The hang-up button (traced DHC).
    void hangup_clicked();

    // The dial-up entry names, in the phone book's order.
    QStringList entries;
    // The chosen entry's name, empty when none is chosen.
    QString entry_name() const;

    bool online = false;
    QString address;
    int ras_state = 0;
    QString ras_state_text;
    QString last_error_code;

    Dialer& dialer() { return dialer_; }

private:
    void server_log(const QString& line) { core_.logs.dial_text.add(line); }
    void to_dsl();

    Core& core_;
    Dialer& dialer_;
    ConnectionWatcher& watcher_;
    Displays& displays_;
    CycleState& cycle_state_;
    SwitchReactions& reactions_;
    CycleControl& cycle_;
};

} // namespace orv
