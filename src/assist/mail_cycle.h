// The mail cycle driver: the connection timer that waits for the computer to be on-line, the
// pass over every Assistant's mailbox, the mail handling of one Assistant, and the reset.
#pragma once

#include "assist/connectivity.h"
#include "assist/displays.h"
#include "assist/message_stats.h"
#include "assist/roster.h"
#include "assist/schedule.h"
#include "mail/mail_engine.h"

#include <QTimer>

namespace orv {

class MailCycle : public CycleControl {
public:
    MailCycle(Core& core, CycleState& state, Displays& displays, Connectivity& connectivity,
              Schedule& schedule, Roster& roster, RosterState& roster_state, MailEngine& mail,
              Outbox& outbox, SwitchReactions& reactions, MessageStats& stats);

    // One tick of the connection timer.
    void conntimer_tick();
    // The pass over all Assistants: the main one with its clones, then every enabled
    // sub-assistant with a mailbox of its own.
    void DMT();
    // The mail handling of the Assistant whose settings are loaded.
    void HMT();
    // Resets the mail cycle after a failure: ends the POP connection, hangs up a dial-up line and
    // waits for the next check; with `ask`, then offers to end the program.
    void RECK(bool ask) override;
    void start_conntimer(int state) override;

    // Ticks every second while a cycle waits for a connection.
    QTimer conntimer;
    // The dial-up state the timer saw last.
    int ras_state_seen = 0;
    // The program is asked to end: the pass finishes the Assistant it is serving and leaves the
    // others for the next run.
    bool stop_requested = false;
    bool in_pass() const { return in_pass_; }

private:
    void timeout_event();
    void cycle_event();
    void wait_is_over();
    int connwait() const;

    Core& core_;
    CycleState& st_;
    Displays& displays_;
    Connectivity& connectivity_;
    Schedule& schedule_;
    Roster& roster_;
    RosterState& roster_state_;
    MailEngine& mail_;
    Outbox& outbox_;
    SwitchReactions& reactions_;
    MessageStats& stats_;
    // Ticks waited with no change of the dial-up state and no count running.
    int still_ticks_ = 0;
    bool in_pass_ = false;
};

} // namespace orv
