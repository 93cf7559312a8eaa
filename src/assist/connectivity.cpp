/*
 * Decides whether a mail cycle has a connection to run on, and dials or hangs up where dial-up is
 * in use. SInet() combines the watcher's answer with the two mode switches and goes through DDUP()
 * and Rconn() when it has to dial; either way it ends by starting the connection timer.
 * watch_dialup() copies the dialer's state into ras_state_text, and Rconn() and Rdconn() choose
 * their steps by that text instead of asking the dialer again.
 */
#include "assist/connectivity.h"

#include "core/clock.h"
#include "core/dialup_errors.h"

namespace orv {

Connectivity::Connectivity(Core& core, Dialer& dialer, ConnectionWatcher& watcher,
                           Displays& displays, CycleState& cycle_state, SwitchReactions& reactions,
                           CycleControl& cycle)
    : core_(core), dialer_(dialer), watcher_(watcher), displays_(displays),
      cycle_state_(cycle_state), reactions_(reactions), cycle_(cycle) {}

QString Connectivity::entry_name() const {
    // Server_connect is an index into entries. For -1 or an index past the end, value() gives an
    // empty string, so an empty name means that no usable entry is chosen.
    return entries.value(core_.settings.Server_connect);
}

bool Connectivity::refresh_online() {
    watcher_.refresh();
    online = watcher_.online();
    address = watcher_.address();
    return online;
}

// Both switches change in one step because SInet() tests them separately: with both on it would
// run two of its branches, and with both off none, which leaves its result false.
void Connectivity::to_dsl() {
    core_.store.change([](Settings& s) {
        s.dialup_mode = false;
        s.Server_DSL = true;
    });
}

bool Connectivity::SInet() {
    const Settings& s = core_.settings;
    core_.trace(QStringLiteral("# --> SInet [begin]"));
    // The size is tested only here, at the start of a check, so the log can pass 100 before it is
    // emptied, and this step does not cut off the lines of a check halfway.
    if (core_.logs.dial_text.size() > 100) core_.logs.dial_text.clear();
    server_log(QStringLiteral("-----------------"));
    server_log(QStringLiteral("Run Check: ") + clock::date_now() + u'@' + clock::time_now());
    displays_.clock_panel_shown = true;

    refresh_online();
    bool result = false;
    // With just one of the two modes switched on, exactly one of these four tests holds. An active
    // connection is enough in either mode; only dial-up without one leads to an action.
    if (online && s.Server_DSL) {
        core_.trace(QStringLiteral("Note: SInet Cond1 [DSL - active connection]"));
        core_.trace(QStringLiteral("Note: using IP# [") + address + u']');
        server_log(QStringLiteral("Connection: DSL [active]"));
        server_log(QStringLiteral("IP [") + address + u']');
        result = true;
    }
    if (!online && s.Server_DSL) {
        core_.trace(QStringLiteral("Note: SInet Cond2 [DSL - no active conenction]"));
        server_log(QStringLiteral("Connection: DSL [no connection]"));
        result = false;
    }
    if (online && s.dialup_mode) {
        core_.trace(QStringLiteral("Note: SInet Cond3 [Dialup - active conenction]"));
        server_log(QStringLiteral("Connection: Dialup account [active]"));
        server_log(QStringLiteral("IP [") + address + u']');
        result = true;
    }
    if (!online && s.dialup_mode) {
        core_.trace(QStringLiteral("Note: SInet Cond4 [Dialup - no active conenction]"));
        server_log(QStringLiteral("Connection: Dialup [no connection]"));
        core_.trace(QStringLiteral("Sinet --> do_dialup (cond4)"));
        // True means that the dial was accepted or the entry was already connected. `online` and
        // `address` still hold what was found before the dial, until refresh_online() is called
        // again.
        result = DDUP();
        core_.trace(QStringLiteral("Sinet <-- do_dialup (cond4)"));
    }

    // Both outcomes switch the connection timer on; the state passed with it, 0 or 9999, is what
    // tells them apart.
    if (result) {
        core_.trace(QStringLiteral("SInet Cond5 [begin]"));
        core_.trace(QStringLiteral("SInet Cond5 --> Bnr"));
        core_.trace(QStringLiteral("SInet Cond5 <-- Bnr"));
        server_log(QStringLiteral("Connecting"));
        displays_.set_status(Displays::Mode::Cycle, QStringLiteral("...Connecting..."));
        emit core_.window.status_note_changed(QStringLiteral("Connecting"));
        core_.trace(QStringLiteral("Action: conntimer.enabled [true]"));
        cycle_.start_conntimer(0);
        core_.trace(QStringLiteral("SInet Cond5 [end]"));
    } else {
        core_.trace(QStringLiteral("SInet Cond6 [begin]"));
        // The next tick of the connection timer runs the timeout.
        cycle_.start_conntimer(9999);
        core_.trace(QStringLiteral("SInet Cond6 [end]"));
    }
    core_.trace(QStringLiteral("# <-- SInet [end]"));
    displays_.publish();
    return result;
}

bool Connectivity::DDUP() {
    const Settings& s = core_.settings;
    core_.trace(QStringLiteral("#--> DDUP [begin]"));
    const QString name = entry_name();
    core_.trace(QStringLiteral("connecting to [") + name + u']');
    server_log(QStringLiteral("connecting to [") + name + u']');
    displays_.set_status(Displays::Mode::Cycle, QStringLiteral("...connecting to server [") + name +
                                                    QStringLiteral("]..."));
    emit core_.window.status_note_changed(QStringLiteral("connecting server"));

    // Both tests are needed, as an index can be 0 or more and still choose nothing: with two
    // entries, a Server_connect of 2 gives an empty name and ends in the DDU_e1 branch.
    if (s.Server_connect >= 0 && !name.isEmpty()) {
        core_.trace(QStringLiteral("NOTE: attempting RAS dialup [DDU Norm]"));
        core_.trace(QStringLiteral("DDU --> Rconn"));
        QString word;
        if (Rconn(word)) {
            core_.trace(QStringLiteral("DDU <-- Rconn [okay DDU Norm]"));
            core_.trace(QStringLiteral("#<-- DDUP [end]"));
            return true;
        }
        // A failed dial is only reported. Monitoring stays as it was, unlike with the missing
        // entry below, which switches it off.
        core_.trace(QStringLiteral("DDU <-- Rconn [exit] on problem (") + word +
                    QStringLiteral(") [DDU_e2]"));
        const QString line =
            QStringLiteral("Warning: RAS Dial error [") + word + QStringLiteral("] [DDU_e2]");
        core_.warn(line);
        server_log(line);
        return false;
    }

    // From here on no entry is chosen, so another try would fail in the same way. Monitoring is
    // therefore switched off and the server panel requested, where an entry can be set.
    core_.trace(QStringLiteral("Error: bad RAS data detected [DDU_e1]"));
    server_log(QStringLiteral("Error: Bad/ missing RAS data [DDU_e1]"));
    core_.warn(QStringLiteral("Error: Bad/ missing RAS data [DDU_e1]"));
    displays_.set_status(
        Displays::Mode::Cycle,
        QStringLiteral("...Error DDU_e1 [No Dialup account set in the Server panel]..."));
    emit core_.window.status_note_changed(QStringLiteral("NO Dialup Info!"));
    // The same state that SInet() passes to the connection timer once this method has returned
    // false.
    cycle_state_.conn_state = 9999;
    core_.ui->show_message(
        UiPort::Box::Warning,
        QStringLiteral("Warning! No dial-up account information set, Checking has been disabled!"));
    // set_monitor() works on the settings being changed, so the switch and whatever it alters in
    // them belong to one store change.
    core_.store.change([&](Settings& changed) { reactions_.set_monitor(changed, false); });
    emit core_.window.panel_requested(Panel::Server);
    core_.trace(QStringLiteral("#<-- DDUP [exit] at [DDU X])"));
    online = false;
    return false;
}

// Works in three steps from ras_state_text: "Connected" is a success without dialling, a text
// other than "Disconnected" first resets the cycle, and the dial itself starts only from
// "Disconnected". `word` tells the caller which way it went: "already connected", "okay" or
// "exception".
bool Connectivity::Rconn(QString& word) {
    const int index = core_.settings.Server_connect;
    core_.trace(QStringLiteral("# --> Rconn [begin]"));
    if (ras_state_text == QLatin1String("Connected")) {
        core_.trace(
            QStringLiteral("Warning: ras.connection [%1] is aleady active [RC_e1]").arg(index));
        server_log(QStringLiteral("Warning: Entry already connected [RC_e1]"));
        core_.warn(QStringLiteral("Warning:  Entry already connected [RC_e1]"));
        word = QStringLiteral("already connected");
        core_.trace(QStringLiteral("# <-- Rconn [exit]"));
        return true;
    }
    if (ras_state_text != QLatin1String("Disconnected")) {
        core_.trace(QStringLiteral("Note: ras connection not fully closed"));
        core_.trace(QStringLiteral("Action: resetting"));
        const QString mark = cycle_state_.working_mark;
        cycle_.RECK(false);
        // The reset ends the old connection, not the cycle that is asking for a new one.
        cycle_state_.working_mark = mark;
    }
    word = QStringLiteral("okay");
    bool result = true;
    // The text is tested afresh, because the state may have moved on during the reset above.
    if (ras_state_text == QLatin1String("Disconnected")) {
        QString why;
        if (!dialer_.dial(entry_name(), why)) {
            core_.trace(QStringLiteral("Error: ras.dialentry [%1] [RC_e2]").arg(index));
            server_log(QStringLiteral("Error: Cannot dial entry [RC_e2]"));
            server_log(why);
            core_.warn(QStringLiteral("Error: Cannot dial entry [RC_e2]"));
            word = QStringLiteral("exception");
            result = false;
        }
    }
    if (result) {
        // The checking tick puts the entry's real state here within a second.
        ras_state_text = QStringLiteral("Disconnected");
        core_.trace(QStringLiteral("Action: monitor_timer [on]"));
    }
    core_.trace(QStringLiteral("# <-- Rconn [end]"));
    return result;
}

// Leaves `word` untouched in DSL mode. For a caller that passes an empty word, false with an empty
// word thus means there was no dial-up to end, and false with "exception" that the hang-up failed.
// An entry that is already disconnected counts as a success.
bool Connectivity::Rdconn(QString& word) {
    const Settings& s = core_.settings;
    const int index = s.Server_connect;
    core_.trace(QStringLiteral("# --> Rdconn [begin]"));
    if (!s.dialup_mode) {
        core_.trace(QStringLiteral("# <-- Rdconn [exit] is DSL"));
        return false;
    }
    core_.trace(QStringLiteral("Action: MonitorTimer [off]"));
    if (ras_state_text == QLatin1String("Disconnected")) {
        core_.trace(QStringLiteral("Note: ras.connection [%1] is aleady disconnected [RdconnA]")
                        .arg(index));
        server_log(QStringLiteral("Note: RdconnA [entry already disconnected]"));
        core_.warn(QStringLiteral("Note: Entry already disconnected"));
        word = QStringLiteral("already disconnected");
        core_.trace(QStringLiteral("# <-- Rdconn [exit] RdconnA"));
        return true;
    }
    core_.trace(QStringLiteral("Action: Starting disconnect pause, minutes:[") +
                s.support_waitfordisconn + QStringLiteral("] [") + clock::time_now() + u']');
    emit core_.window.status_note_changed(QStringLiteral("waiting on disconnect"));
    core_.trace(QStringLiteral("Note: Pause finished [") + clock::time_now() + u']');
    word = QStringLiteral("okay");
    emit core_.window.status_note_changed(QStringLiteral("disconnecting..."));
    core_.trace(QStringLiteral("Action: ras.hangup [%1]").arg(index));
    emit core_.window.status_note_changed(QStringLiteral("disconnected"));
    QString why;
    bool result = true;
    // The result comes from the dialer alone. ras_state_text is not changed here; watch_dialup()
    // brings it up to date with the dialer's next answer.
    if (dialer_.hang_up(entry_name(), why)) {
        core_.trace(QStringLiteral("Note: disconnect [okay]"));
    } else {
        emit core_.window.status_note_changed(QStringLiteral("no disconnect!"));
        core_.trace(QStringLiteral("Error: ras.hangup [%1]  exception [RDC_e1]").arg(index));
        server_log(QStringLiteral("Error: Cannot hangup entry [RDC_e1]"));
        server_log(why);
        core_.warn(QStringLiteral("Error: Cannot hangup entry [RDC_e1]"));
        word = QStringLiteral("exception");
        result = false;
    }
    core_.trace(QStringLiteral("# <-- Rdconn [end]"));
    return result;
}

// Reads the phone book into a local list first, so a failed read leaves the earlier names in place
// and only switches DSL on.
void Connectivity::DRAS() {
    core_.trace(QStringLiteral("#--> DRAS [begin]"));
    QStringList names;
    if (dialer_.entries(names)) {
        entries = names;
        core_.store.change([this](Settings& changed) {
            // The order of the two tests matters, as the first can make the second true. With two
            // entries left and a Server_connect of 2, the index becomes -1, and that in turn
            // switches DSL on. An index of 1 stays and leaves the mode alone.
            if (changed.Server_connect >= entries.size()) changed.Server_connect = -1;
            if (changed.Server_connect < 0) changed.Server_DSL = true;
        });
    } else {
        core_.trace(QStringLiteral("Warning: DSL is enabled [DRAS1]"));
        core_.warn(QStringLiteral("Warning: DSL is enabled [DRAS1]"));
        core_.store.change([](Settings& changed) { changed.Server_DSL = true; });
    }
    core_.trace(QStringLiteral("#<-- DRAS [end]"));
}

// Asks the dialer about the chosen entry and passes the answers to the displays and to the connect
// and disconnect steps. It gives up in three cases, no entry, no state and no readable error, and
// each of them ends in to_dsl().
void Connectivity::watch_dialup() {
    const Settings& s = core_.settings;
    UiPort& ui = *core_.ui;
    if (s.Server_connect < 0) {
        ui.show_message(
            UiPort::Box::Warning,
            QStringLiteral(
                "Warning - Dialup enabled, but no dialup accounts avaiable on your system. Please "
                "contact tech support, switching to DSL mode. [TT-A]"));
        to_dsl();
        return;
    }
    const QString name = entry_name();
    int state = 0;
    if (!dialer_.state(name, state)) {
        ui.show_message(
            UiPort::Box::Warning,
            QStringLiteral(
                "Warning - Dialup enabled, but no dialup accounts avaiable on your system. Please "
                "contact tech support. [TT-3]"));
        to_dsl();
        return;
    }
    ras_state = state;
    ras_state_text = ras_state_name(state);
    int error = 0;
    // This exit shows no message, and the state read just before it is already stored.
    if (!dialer_.last_error(name, error)) {
        to_dsl();
        return;
    }
    // Error 0 becomes an empty number, which skips the report but leaves last_error_code alone. A
    // code is therefore reported when it differs from the last one reported: with a known code 5,
    // the answers 5, 0, 5 give one warning.
    const QString number = error == 0 ? QString() : QString::number(error);
    displays_.dial_state = ras_state_text;
    if (!number.isEmpty() && number != last_error_code) {
        const QString text = dialup_error_text(error);
        // A code without a text is neither shown nor remembered, so it cannot hide a later report
        // of the code before it.
        if (!text.isEmpty()) {
            displays_.dial_error = number;
            last_error_code = number;
            const QString line =
                QStringLiteral("Warning: Dialup Error [") + text + QStringLiteral("] [TT1]");
            core_.warn(line);
            core_.trace(line);
        }
    }
}

// False when no entry is chosen or the dialer cannot describe it. A state that cannot be read is
// no failure; it only leaves state_name empty.
bool Connectivity::dial_info(DialInfo& out) {
    const QString name = entry_name();
    if (name.isEmpty() || !dialer_.entry(name, out.entry)) return false;
    int state = 0;
    out.state_name = dialer_.state(name, state) ? ras_state_name(state) : QString();
    return true;
}

void Connectivity::dial_clicked() {
    core_.ui->show_message(UiPort::Box::Info, QStringLiteral("Sorry - function current disabled."));
}

void Connectivity::hangup_clicked() {
    const Settings& s = core_.settings;
    core_.trace(QStringLiteral("#--> DHC [begin]"));
    if (s.support_popupmsgs)
        core_.ui->show_message(UiPort::Box::Info, QStringLiteral("Attempting RAS hangup"));
    // Rdconn() also returns false in DSL mode. Testing the mode first keeps that answer from being
    // shown as a failed hang-up.
    if (s.dialup_mode && s.Server_connect >= 0) {
        QString word;
        if (!Rdconn(word)) {
            core_.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Warning connection hangup failed. Please check you internet "
                               "connections [DHC1]"));
            server_log(QStringLiteral("Warning: ") + word + QStringLiteral(" [DHC1]"));
            core_.trace(QStringLiteral("#<-- DHC [exit] on ras.hangup (") + word + u')');
            return;
        }
        server_log(QStringLiteral("RAS Hangup [DHC] (%1)").arg(s.Server_connect));
        // Reached after a hang-up or when the entry was already disconnected. A failed hang-up
        // returns before this, and without a chosen dial-up entry the flag stays as it was.
        core_.flags.busy = false;
    }
    core_.trace(QStringLiteral("#<-- DHC [end]"));
}

} // namespace orv
