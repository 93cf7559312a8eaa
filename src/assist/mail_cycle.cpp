/*
 * Runs a mail check as a state machine on a one-second timer. start_conntimer sets conn_state and
 * starts the timer; conntimer_tick then waits for the computer to be on-line and ends in
 * cycle_event, or in timeout_event when the wait runs out. cycle_event stops the timer and calls
 * DMT, which loads one Assistant after another into the shared settings and has HMT fetch and send
 * its mail. RECK breaks a cycle off and starts the wait again. While DMT runs, in_pass_ keeps
 * timer ticks from doing anything.
 */
#include "assist/mail_cycle.h"

#include "core/clock.h"

#include <QCoreApplication>

namespace orv {
namespace {

constexpr int kTimeoutState = 9999;
// The counted wait starts here rather than at 0, which stands for a wait with no report yet, so a
// running count cannot be mistaken for kStill, 0 or kOnline.
constexpr int kCountStart = 99;
constexpr int kOnline = 2;
constexpr int kStill = -1;

} // namespace

MailCycle::MailCycle(Core& core, CycleState& state, Displays& displays, Connectivity& connectivity,
                     Schedule& schedule, Roster& roster, RosterState& roster_state,
                     MailEngine& mail, Outbox& outbox, SwitchReactions& reactions,
                     MessageStats& stats)
    : core_(core), st_(state), displays_(displays), connectivity_(connectivity),
      schedule_(schedule), roster_(roster), roster_state_(roster_state), mail_(mail),
      outbox_(outbox), reactions_(reactions), stats_(stats) {
    conntimer.setInterval(1000);
    QObject::connect(&conntimer, &QTimer::timeout, &conntimer, [this] { conntimer_tick(); });
}

// Gives the wait in minutes. Text that is empty or not a number turns into 0 and so into 1; "-3"
// also gives 1, and " 5 " gives 5.
int MailCycle::connwait() const {
    // No wait at all would never count down: a minute is the least.
    return qMax(1, core_.settings.support_waitforconnection.trimmed().toInt());
}

void MailCycle::start_conntimer(int state) {
    st_.conn_state = state;
    still_ticks_ = 0;
    conntimer.start();
}

// Just marks the timeout. conntimer_tick calls this after its own check for kTimeoutState, so
// timeout_event runs on the following tick, unless the computer is on-line by then.
void MailCycle::wait_is_over() {
    core_.trace(QStringLiteral("ConnTimer eventF [begin]"));
    core_.trace(QStringLiteral("Event: Dialup timout detected"));
    st_.conn_state = kTimeoutState;
    core_.trace(QStringLiteral("ConnTimer eventF [end]"));
}

void MailCycle::conntimer_tick() {
    // A tick that arrives while DMT is still running is dropped, so a pass is not started inside
    // another.
    if (core_.flags.closing || in_pass_) return;
    const int wait = connwait();
    // A timeout once decided is run on this tick, whatever the entry reports meanwhile.
    if (st_.conn_state != kTimeoutState) {
        if (connectivity_.ras_state != ras_state_seen) {
            core_.logs.comm_memo.add(connectivity_.ras_state_text);
            ras_state_seen = connectivity_.ras_state;
            st_.conn_state = kCountStart;
            still_ticks_ = 0;
        }
        // Checked after the restart above, so these two reports replace the count with the still
        // wait, even on the tick that brought the change.
        if (connectivity_.ras_state_text == QLatin1String("Connected") ||
            connectivity_.ras_state_text == QLatin1String("Disconnected"))
            st_.conn_state = kStill;
    }
    // On-line wins over whatever state was set so far, a decided timeout included.
    if (connectivity_.refresh_online()) {
        core_.trace(QStringLiteral("ConnTimer eventA [begin]"));
        displays_.circle = Displays::Circle::Open;
        st_.conn_state = kOnline;
        core_.trace(QStringLiteral("ConnTimer eventB [end]"));
    }
    // Counting from zero with a wait of 1, the 60th still tick decides the timeout and the 61st
    // runs it. The early return keeps this branch out of the count further down.
    if (st_.conn_state == kStill) {
        // An entry that stays connected off-line, or a dial that never reports, ends too.
        if (++still_ticks_ >= wait * 60) wait_is_over();
        displays_.publish();
        return;
    }
    if (st_.conn_state == 0) {
        core_.trace(QStringLiteral("ConnTimer event0 [begin]"));
        displays_.dot_visible = true;
        displays_.circle = Displays::Circle::Waiting;
        displays_.picture = Displays::Picture::NotConnected;
        displays_.light = Displays::Light::Orange;
        emit core_.window.status_note_changed(QStringLiteral("checking connection"));
        core_.trace(QStringLiteral("ConnTimer event0 [end]"));
    } else if (st_.conn_state == kTimeoutState) {
        timeout_event();
    } else if (st_.conn_state == kOnline) {
        cycle_event();
    }

    // For a wait of 1, last is 159. The tick that sets 99 already raises it to 100, the 60th
    // reaches 159 and calls wait_is_over, and the 61st runs timeout_event. State 0 lies outside
    // this range, so it is limited by still_ticks_ instead.
    const int last = wait * 60 + kCountStart;
    if (st_.conn_state >= kCountStart && st_.conn_state <= last) {
        ++st_.conn_state;
        displays_.wait_count = QString::number(st_.conn_state);
        if (st_.conn_state == last) wait_is_over();
    } else if (st_.conn_state == 0 && ++still_ticks_ >= wait * 60) {
        wait_is_over();
    }
    displays_.publish();
}

// Ends a wait that found no connection. The timer stops, so a new attempt needs another
// start_conntimer call, and the working mark is cleared so that a later cycle is not taken for one
// still running.
void MailCycle::timeout_event() {
    core_.trace(QStringLiteral("ConnTimer event1 [begin]"));
    core_.trace(QStringLiteral("Action: conntimer.enabled [false]"));
    conntimer.stop();
    displays_.dot_visible = false;
    displays_.circle = Displays::Circle::NoService;
    displays_.picture = Displays::Picture::NotConnected;
    displays_.light = Displays::Light::Silver;
    core_.logs.dial_text.add(QStringLiteral("Note: Comm Timeout [D2]"));
    core_.warn(QStringLiteral("Note: Connection Timed out [D2]"));
    core_.trace(QStringLiteral("Note: Connection Timed out [D2]"));
    displays_.set_status(Displays::Mode::Cycle, QStringLiteral("...D2 [No Connection]..."));
    emit core_.window.status_note_changed(QStringLiteral("No Service"));
    core_.trace(QStringLiteral("ConnTimer --> SC"));
    // Every minute from now on; the list keeps showing the owner's choice.
    core_.store.change([](Settings& s) { s.Ctrl_combo = 0; });
    schedule_.SCHK();
    core_.trace(QStringLiteral("ConnTimer <-- SC"));
    st_.working_mark.clear();
    core_.trace(QStringLiteral("ConnTimer event1 [end]"));
}

void MailCycle::cycle_event() {
    core_.logs.rotate_logs();
    core_.trace(QStringLiteral("ConnTimer event2 [begin]"));
    core_.trace(QStringLiteral("time:[") + clock::time_now() + u']');
    core_.trace(QStringLiteral("working path: [") + core_.home.path() + u']');
    displays_.dot_visible = false;
    displays_.light = Displays::Light::Aqua;
    displays_.picture = Displays::Picture::Connected;
    displays_.working = true;
    core_.logs.dial_text.add(QStringLiteral("Running"));
    displays_.set_status(Displays::Mode::Cycle, QStringLiteral("...Running..."));
    emit core_.window.status_note_changed(QStringLiteral("Running"));
    // A cycle that a reset let through is still a cycle: no second one starts beside it.
    if (!st_.working()) st_.working_mark = QStringLiteral("working");
    // Published before the pass, because conntimer_tick gets to its own publish after DMT has
    // returned.
    displays_.publish();
    core_.trace(QStringLiteral("Action: conntimer.enabled [false]"));
    conntimer.stop();

    core_.trace(QStringLiteral("Conntimer trigger --> DMT [note: no return expected]"));
    DMT();
    core_.trace(QStringLiteral("Conntimer trigger <-- DMT"));
    core_.trace(QStringLiteral("Conntimer trigger --> SC [note: no return expected]"));
    schedule_.SCHK();
    core_.trace(QStringLiteral("Conntimer trigger <-- SC"));
    displays_.picture = Displays::Picture::NotConnected;
    displays_.light = Displays::Light::Silver;
    displays_.working = false;
    core_.trace(QStringLiteral("ConnTimer event2 [end]"));
    core_.trace(QStringLiteral("Conntimer event2 --> Rdconn"));
    QString word;
    // Comes after the pass, when no mailbox visit is left that needs the connection; word just
    // carries the result to the trace.
    connectivity_.Rdconn(word);
    core_.trace(QStringLiteral("Conntimer event2 <-- Rdconn [") + word + u']');
}

// Makes one pass: the main Assistant with its clones, then the enabled entries of the master list,
// then the main Assistant's settings are loaded again. There is no early return, so a stop request
// that cuts the list short still gets the reload, the schedule check and pass_ended.
void MailCycle::DMT() {
    // A reference, not a copy: after CAGT loads an Assistant, s shows that Assistant's values.
    const Settings& s = core_.settings;
    RosterState& r = roster_state_;
    in_pass_ = true;
    // Clears the flag however DMT is left, an exception included; a flag left set would make
    // conntimer_tick ignore the ticks that follow.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{in_pass_};
    // The home is looked at for outside changes once in a pass; a change made between passes
    // is seen by the next.
    const PassLook look;

    core_.trace(QStringLiteral("DMT [Begin]"));
    emit core_.window.pass_started();
    core_.trace(QStringLiteral("Required vars:"));
    const QString comma = QStringLiteral(",");
    // One mask for each code, so the trace shows how many there are without showing them.
    QStringList masked;
    for (qsizetype i = 0; i < r.Agentcodes_list.size(); ++i)
        masked << QStringLiteral("****");
    core_.trace(QStringLiteral("master list: [") + r.Agentmasters_list.join(comma) + u']');
    core_.trace(QStringLiteral("clones list: [") + r.agentclones_list.join(comma) + u']');
    core_.trace(QStringLiteral("names list:  [") + r.Agentnames_list.join(comma) + u']');
    core_.trace(QStringLiteral("enabled list:[") + r.Agentenabled_list.join(comma) + u']');
    core_.trace(QStringLiteral("codes list:  [") + masked.join(comma) + u']');
    core_.trace(QStringLiteral("file list:   [") + r.Agentadfs_list.join(comma) + u']');

    displays_.light = Displays::Light::Aqua;
    core_.trace(QStringLiteral("DMT --> DLT [set]"));
    displays_.set_log_tabs(r.Agentnames_list);
    core_.trace(QStringLiteral("DMT <-- DLT [set]"));

    r.main_mode = true;
    r.subagentname = s.agent_name;
    const qsizetype masters = r.Agentmasters_list.size();
    if (masters > 0) {
        core_.trace(QStringLiteral("DMT cond1 --> CA agents:[%1]").arg(masters));
        roster_.CAGT(-1);
        core_.trace(QStringLiteral("DMT cond1 <-- CA agents:[%1]").arg(masters));
    }
    core_.trace(QStringLiteral("DMT using agent:") + s.agent_name + QStringLiteral(" + Clones"));
    emit core_.window.pass_assistant(s.agent_name);
    core_.trace(QStringLiteral("DMT --> HMT"));
    HMT();
    core_.trace(QStringLiteral("DMT <-- HMT"));

    r.main_mode = false;
    core_.trace(QStringLiteral("DMT Checking agents: Non-Clones"));
    core_.trace(QStringLiteral("DMT run agent [%1]").arg(r.Agentmasters_list.size()));
    for (int n = 0; n < r.Agentmasters_list.size() && !stop_requested; ++n) {
        const QString name = r.Agentmasters_list[n];
        // Two indexes are in play: n counts the master list and goes to CAGT, while at finds the
        // same name in the names list, whose positions match the enabled list. With masters B, C,
        // names A, B, C and enabled true, false, true, B is found at 1 and skipped, while C is
        // found at 2 and loaded with CAGT(1).
        qsizetype at = -1;
        for (qsizetype i = 0; i < r.Agentnames_list.size(); ++i)
            if (r.Agentnames_list[i].compare(name, Qt::CaseInsensitive) == 0) {
                at = i;
                break;
            }
        // value() gives empty text when the enabled list is too short, so such an entry is skipped
        // like a disabled one.
        if (at < 0 || r.Agentenabled_list.value(at) != QLatin1String("true")) continue;
        core_.trace(QStringLiteral("DMT --> CA [%1]").arg(n));
        roster_.CAGT(n);
        core_.trace(QStringLiteral("DMT --> CA [%1]").arg(n));
        core_.trace(QStringLiteral("DMT cond2 using agent:") + s.agent_name +
                    QStringLiteral("IDX=[%1]").arg(n));
        if (s.support_popupmsgs)
            core_.ui->show_message(UiPort::Box::Info, QStringLiteral("Checking: ") + s.agent_name);
        emit core_.window.pass_assistant(s.agent_name);
        core_.trace(QStringLiteral("DMT --> HMT [") + s.agent_name + u']');
        HMT();
        core_.trace(QStringLiteral("DMT <-- HMT [") + s.agent_name + u']');
    }
    if (stop_requested) core_.trace(QStringLiteral("DMT [exit] (the program is ending)"));
    // Before the main Assistant is read again, so it reads the ID it goes on from.
    core_.store.write_back_message_ids();

    core_.trace(QStringLiteral("DMT cond3 --> CA [main reset]"));
    // Runs after a stop as well. What follows, such as the Ctrl_logmsgs check, then reads the main
    // Assistant's settings.
    roster_.CAGT(-1);
    core_.trace(QStringLiteral("DMT cond3 <-- CA [main reset]"));

    displays_.picture = Displays::Picture::NotConnected;
    displays_.set_status(Displays::Mode::Countdown, QStringLiteral("...Idle..."));
    emit core_.window.status_note_changed(QStringLiteral("idle"));
    core_.logs.dial_text.add(QStringLiteral("Idle"));
    conntimer.stop();
    st_.working_mark.clear();

    core_.trace(QStringLiteral("DMT --> SCHK"));
    schedule_.SCHK();
    core_.trace(QStringLiteral("DMT <-- SCHK"));
    if (s.Ctrl_logmsgs) stats_.write_message_stats(mail_.gateways());

    displays_.readnow_pressed = false;
    displays_.clock_panel_shown = false;
    displays_.publish();
    core_.trace(QStringLiteral("DMT --> DDB"));
    core_.logs.save_debug_trace();
    core_.trace(QStringLiteral("DMT <-- DDB"));
    core_.trace(QStringLiteral("DMT [Done]"));
    emit core_.window.pass_ended();
}

// Handles the mail of the Assistant now loaded: the watch visit, then the main visit, then the
// outbox. The watch visit's outcome does not decide whether the main one takes place, but a failed
// main visit ends the method early.
void MailCycle::HMT() {
    const Settings& s = core_.settings;
    core_.trace(QStringLiteral("HMT [begin]"));
    core_.trace(QStringLiteral("HMT getmail (watch) [begin]"));
    if (mail_.get_mail(QStringLiteral("watch"))) {
        if (!mail_.disconnect_pop()) {
            const QString line = QStringLiteral("Error: Failed POP disconnect [HMT_e1]");
            core_.handled_failure(
                QStringLiteral("An attempt to disconnect from POP server has failed - please check "
                               "your internet connection."),
                line, line);
        }
        core_.trace(QStringLiteral("HMT getmail (watch) [end]"));
    }
    core_.trace(QStringLiteral("HMT getmail (main) [begin]"));
    core_.trace(QStringLiteral("HMT --> GM [expected okay]"));
    // Counted after the watch visit and before the main one. If it was 2 and is 3 after a failure,
    // the outbox is still processed; if it stays 2, the waiting entries are left alone.
    const qsizetype queued_before = outbox_.entries().size();
    if (!mail_.get_mail()) {
        core_.trace(QStringLiteral("HMT <-- GM [false - is an error!]"));
        // Replies built before the visit failed go out now, through this Assistant's own
        // servers; left for the next pass they would go through another's, or end with the run.
        if (outbox_.entries().size() > queued_before) {
            core_.trace(QStringLiteral("HMT --> MF [replies queued before the failure]"));
            mail_.process_outbox();
            core_.trace(QStringLiteral("HMT <-- MF"));
        }
        return;
    }
    core_.trace(QStringLiteral("HMT <-- GM [okay]"));
    core_.trace(QStringLiteral("HMT --> MF"));
    mail_.process_outbox();
    core_.trace(QStringLiteral("HMT <-- MF"));
    core_.trace(s.dialup_mode ? QStringLiteral("HMT - NOTE: comm mode is dialup")
                              : QStringLiteral("HMT - NOTE: comm mode is DSL"));
    if (connectivity_.entry_name().isEmpty())
        core_.store.change([](Settings& changed) { changed.Server_DSL = true; });
    if (s.dialup_mode && s.support_popupmsgs)
        core_.ui->show_message(UiPort::Box::Info, QStringLiteral("Comm mode: Dialup"));
}

// Resets the cycle: the monitor is off while the connections are dealt with and on again before
// the wait starts anew. When ask is false, as after an uncaught failure, no question is put.
void MailCycle::RECK(bool ask) {
    const Settings& s = core_.settings;
    core_.trace(QStringLiteral("! RECK [begin]"));
    core_.store.change([&](Settings& changed) { reactions_.set_monitor(changed, false); });
    core_.flags.busy = false;
    emit core_.window.status_note_changed(QStringLiteral("restarting"));
    // Whatever the pass was doing when it was reset, it is doing it no longer.
    emit core_.window.mail_icon_shown(MailIcon::NotConnected);
    schedule_.shown_interval = -1;
    // A disconnect is tried just for an open connection, and its failure is reported without
    // stopping the reset.
    if (mail_.pop_connected() && !mail_.disconnect_pop()) {
        if (s.support_popupmsgs)
            core_.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("An attempt to disconnect from POP server has failed - please check "
                               "your internet connection."));
        core_.warn(QStringLiteral("Warning: Failed POP Disconnect (Reset) [DRS1]"));
        core_.trace(QStringLiteral("R--> POP error1 (disconnect) [DRS1]"));
        core_.logs.save_debug_trace();
    }
    if (s.dialup_mode && connectivity_.ras_state_text != QLatin1String("Disconnected")) {
        core_.trace(QStringLiteral("RECK --> Rdconn"));
        QString word;
        connectivity_.Rdconn(word);
        core_.trace(QStringLiteral("RECK <-- Rdconn [") + word + u']');
    }
    core_.store.change([&](Settings& changed) { reactions_.set_monitor(changed, true); });
    st_.working_mark.clear();
    // If the computer is on-line, the first tick goes straight from state 0 to cycle_event, so a
    // reset leads to a new pass about a second later.
    start_conntimer(0);
    displays_.picture = Displays::Picture::NotConnected;
    displays_.publish();
    // The exit is queued, so RECK returns first and the event loop ends when it takes up the call.
    if (ask && core_.ui->ask_yes_no(
                   QStringLiteral("Do you want to shut down this copy of Orvane Assist?")))
        // Ends the program without the close questions, as the reset promises.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace orv
