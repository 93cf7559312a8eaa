/*
 * Decides on each timer tick whether a mail check may start, and starts it through
 * ConnectionCheck. SCHK plans the next check as next_hour and next_minute from the chosen
 * interval; tick compares that plan with the clock once the monitor switch, weekday, working hours
 * and setup data allow it. A plan that falls due while checks are held is remembered in missed_
 * and made up later. read_now starts a check without the plan, and both leave a running cycle
 * alone. Status text, hold reason and countdown go to Displays, which tick publishes at its end.
 */
#include "assist/schedule.h"

#include "core/clock.h"

namespace orv {

// Ctrl_combo stores a position in this table, so reordering or inserting rows would change what
// saved settings mean. SCHK treats entries from 60 minutes up as whole hours and drops any
// remainder.
const std::array<Interval, 21>& interval_table() {
    static const std::array<Interval, 21> table = {{
        {"1 minute", 1},    {"5 minutes", 5},   {"10 minutes", 10}, {"15 minutes", 15},
        {"20 minutes", 20}, {"30 minutes", 30}, {"40 minutes", 40}, {"50 minutes", 50},
        {"60 minutes", 60}, {"2 hours", 120},   {"4 hours", 240},   {"6 hours", 360},
        {"8 hours", 480},   {"10 hours", 600},  {"12 hours", 720},  {"14 hours", 840},
        {"16 hours", 960},  {"18 hours", 1080}, {"20 hours", 1200}, {"22 hours", 1320},
        {"Daily", 1460},
    }};
    return table;
}

QString SetupGaps::text() const {
    QString t = QStringLiteral("Checking is currently disabled due to missing data in:");
    if (owner) t += QStringLiteral(" [ME - personal setting]");
    if (agent) t += QStringLiteral(" [AGENT - agent setting]");
    if (pop) t += QStringLiteral(" [SERVER - POP3 setting]");
    if (smtp) t += QStringLiteral(" [SERVER - SMTP setting]");
    return t;
}

Schedule::Schedule(Core& core, Labels& labels, Attachments& attachments, RosterState& roster,
                   CycleState& cycle, Displays& displays, ConnectionCheck& connection,
                   const SetupScreens& screens)
    : core_(core), labels_(labels), attachments_(attachments), roster_(roster), cycle_(cycle),
      displays_(displays), connection_(connection), screens_(screens) {}

// Pads to two digits, so 9 becomes 09.
QString Schedule::two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

SetupGaps Schedule::setup_gaps() const {
    const Settings& s = core_.settings;
    // A sub-assistant that is not served on its own is not held to the rules.
    if (!s.AgentEnabled && !roster_.main_mode) return {};
    // Either the setting or the roster's clone list is enough to make this a clone. A clone is
    // handed the main Assistant's mail account, so missing POP and SMTP fields of its own are no
    // gap.
    bool clone = s.AgentClone;
    for (const QString& c : roster_.agentclones_list)
        if (c.compare(s.agent_name, Qt::CaseInsensitive) == 0) clone = true;
    SetupGaps g;
    g.owner = s.me_name.isEmpty() || s.me_email.isEmpty() || s.me_mobile.isEmpty();
    g.agent = s.agent_name.isEmpty() || s.agent_monitoremail.isEmpty();
    g.pop = !clone && (s.POP_host.isEmpty() || s.POP_port.isEmpty() || s.POP_userID.isEmpty() ||
                       s.pop_password.isEmpty());
    g.smtp = !clone && (s.SMTP_host.isEmpty() || s.SMTP_port.isEmpty());
    return g;
}

bool Schedule::company_complete() const {
    const Settings& s = core_.settings;
    return !s.Co_name.isEmpty() && !s.co_address1.isEmpty() && !s.co_city.isEmpty() &&
           !s.co_state.isEmpty() && !s.co_zip.isEmpty();
}

// Fixed mode keeps the text in place, since the end of tick writes the countdown in Countdown mode
// alone. No check is near, so the minute marker goes too.
void Schedule::idle(const QString& text) {
    displays_.set_status(Displays::Mode::Fixed, text);
    displays_.marker_minute = -1;
}

// Qt numbers weekdays from 1 for Monday to 7 for Sunday, so Sunday falls to the default.
bool Schedule::day_allowed(const QDateTime& now) const {
    const Settings& s = core_.settings;
    switch (now.date().dayOfWeek()) {
    case 1:
        return s.Ctrl_mon;
    case 2:
        return s.Ctrl_tues;
    case 3:
        return s.Ctrl_wed;
    case 4:
        return s.Ctrl_thurs;
    case 5:
        return s.Ctrl_fri;
    case 6:
        return s.Ctrl_sat;
    default:
        return s.Ctrl_sun;
    }
}

// Without a Daily plan the date is invalid and nothing waits. The comparison is strict, so on the
// planned day itself the hour and minute decide.
bool Schedule::daily_waits(const QDate& today) const {
    return daily_not_before_.isValid() && today < daily_not_before_;
}

// trace.txt is written last, after the trace and warning calls for this event. The box comes
// before them, so they wait until it is answered.
void Schedule::command_list_empty(const QString& box, const QString& trace,
                                  const QString& warning) {
    labels_.set_actionlist({QStringLiteral("Error [was empty]")});
    core_.ui->show_message(UiPort::Box::Warning, box);
    core_.trace(trace);
    core_.warn(warning);
    write_lines(core_.home.file(QStringLiteral("trace.txt")), core_.logs.testmemo.lines());
}

// A list of fewer than 5 lines counts as empty. For states 2 and 4 the placeholder is set before
// the box text is built, so the box quotes the placeholder; for state 3 it quotes the preview list
// as it stands.
void Schedule::check_command_lists() {
    const QString name = core_.settings.agent_name;
    const auto text = [](const QStringList& l) { return l.join(QStringLiteral("\r\n")); };
    if (labels_.actionlist().size() < 5) {
        labels_.set_actionlist({QStringLiteral("Error [was empty]")});
        command_list_empty(QStringLiteral("Warning: Commandlist is empty! [state 2] [_") +
                               text(labels_.actionlist()) + QStringLiteral("_]"),
                           QStringLiteral("[Warning: No cmds [state2] agent[") + name +
                               QStringLiteral("] [ISA1]"),
                           QStringLiteral("Warning: No cmd list found [ISA1]"));
    }
    if (labels_.preview_Actionlist.size() < 5)
        command_list_empty(QStringLiteral("Warning: Commandlist is empty! [state 3] [_") +
                               text(labels_.preview_Actionlist) + QStringLiteral("_] [ISA2]"),
                           QStringLiteral("[Warning: No cmds [state3] agent[") + name +
                               QStringLiteral("] [ISA2]"),
                           QStringLiteral("Warning: No cmd list found [ISA2]"));
    if (labels_.cmd_combo.size() < 5) {
        labels_.set_actionlist({QStringLiteral("Error [was empty]")});
        command_list_empty(QStringLiteral("Warning: Commandlist is empty! [state 4] [_") +
                               text(labels_.actionlist()) + QStringLiteral("_] [ISA3]"),
                           QStringLiteral("[Warning: No cmds [state 4] agent[") + name +
                               QStringLiteral("] [ISA3]"),
                           QStringLiteral("Warning: No cmd list found [ISA3]"));
    }
}

void Schedule::tick() {
    // A box the tick opened runs the event loop, which brings further ticks: they wait for it.
    if (core_.flags.starting || in_tick_) return;
    in_tick_ = true;
    // Clears in_tick_ on every way out of tick, an exception included. A flag left set would turn
    // away all later ticks.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{in_tick_};

    const Settings& s = core_.settings;
    const QDateTime now = clock::now();
    const QDate today = now.date();
    const int hour = now.time().hour(), minute = now.time().minute(), second = now.time().second();

    if (s.dialup_mode) connection_.watch_dialup();
    if (core_.logs.sw.support_trace) check_command_lists();

    if (core_.flags.first_tick) {
        emit core_.window.splash_hide_requested();
        emit core_.window.move_requested(s.window_top.toInt(), s.window_left.toInt());
        core_.flags.first_tick = false;
    }

    // More than one tick can fall within 23:30, so the date of the last run is kept. It is set
    // before the work starts, which limits the update to one run a day.
    if (hour == 23 && minute == 30 && daily_update_done_ != today) {
        daily_update_done_ = today;
        core_.trace(QStringLiteral("** Timed Event: daily update [begin]"));
        attachments_.rebuild_attachment_index();
        core_.logs.append_master_log();
        core_.trace(QStringLiteral("** daily update [Eegin]"));
    }

    displays_.clock = now.time();
    displays_.dot_visible = cycle_.conn_state >= 99 && cycle_.conn_state < 9999;

    const QString processing_note =
        s.Ctrl_noprocessing ? QStringLiteral(" [mail processing disabled]") : QString();
    const QString watch_note =
        s.watch_enabled ? QStringLiteral(" (Orvane Watch enabled)") : QString();

    // The tests below run from the weakest hold to the strongest, and a later one overwrites the
    // text and reason of an earlier one: missing setup data wins over working hours. With
    // monitoring off, the reason stays Disabled even on a day without checks.
    bool allowed = false;
    using Hold = Displays::Hold;
    displays_.hold = s.Ctrl_monitor ? Hold::None : Hold::Disabled;
    if (!s.Ctrl_monitor) idle(QStringLiteral("...Idle - Monitoring Disabled..."));
    const bool day = day_allowed(now);
    if (!day) {
        idle(QStringLiteral("...Idle - No Checking Today..."));
        if (s.Ctrl_monitor) displays_.hold = Hold::NotToday;
    }

    if (s.Ctrl_monitor) {
        // The countdown takes the status line back only between cycles: a running cycle keeps
        // its own texts until it ends.
        if (day && !cycle_.working()) displays_.status_mode = Displays::Mode::Countdown;
        if (day) {
            // Both end hours count, so under the workday rule checks may start from 6:00 to 19:59.
            if (!s.Ctrl_workday || (hour >= 6 && hour <= 19))
                allowed = true;
            else {
                idle(QStringLiteral("...Idle - Next Check At 6:00 AM...") + processing_note);
                displays_.hold = Hold::OutsideHours;
            }
        }
        if (!company_complete() && !screens_.self_test_shown()) {
            allowed = false;
            idle(QStringLiteral("...Checking Disabled - Missing Company Setup Data..."));
            displays_.hold = Hold::MissingData;
        }
        const SetupGaps gaps = setup_gaps();
        if (gaps.any()) {
            allowed = false;
            displays_.hold = Hold::MissingData;
            // An open wizard only keeps the status text from being replaced; the check stays held.
            if (!screens_.wizard_open()) idle(gaps.text());
        } else {
            // The marker shows a minute only when the plan falls within the present hour.
            if (allowed) displays_.marker_minute = hour == next_hour ? next_minute : -1;
            if (allowed && !daily_waits(today)) {
                // A check missed while checking was held is made now, as one planned earlier in
                // this hour is.
                if (!cycle_.working() && (missed_ || (hour == next_hour && next_minute < minute))) {
                    // Moving the plan to the present minute makes the next test true. A check
                    // planned for 10:15 and found waiting at 10:20 becomes 10:20 and starts in
                    // this same tick.
                    next_hour = hour;
                    next_minute = minute;
                    missed_ = false;
                    core_.trace(QStringLiteral("Timer: correction entered"));
                }
                if (hour == next_hour && minute == next_minute && !cycle_.working()) {
                    // The Daily date has served once its check starts. Clearing it lets the
                    // midnight step below act on next_hour again.
                    daily_not_before_ = {};
                    displays_.set_status(Displays::Mode::Cycle, QStringLiteral("...Starting..."));
                    cycle_.working_mark = QStringLiteral("working");
                    displays_.publish();
                    connection_.SInet();
                }
            }
        }
    }
    // Notes a plan that fell due while checks were held. Under the workday rule, 19:50 plus 30
    // minutes gives 20:20, which is outside the hours; the check is marked as missed then and made
    // at the first allowed tick, such as 6:00 the next morning.
    if (!allowed && !cycle_.working() && hour == next_hour && minute >= next_minute &&
        !daily_waits(today))
        missed_ = true;

    // A short interval that crosses midnight is planned in hour 24: 23:50 plus 20 minutes gives
    // 24:10. In the first minute of the new day the hour becomes 0, and the clock can then reach
    // 0:10.
    const int minute_of_day = hour * 60 + minute;
    // A "Daily" plan names tomorrow's hour: midnight leaves it alone.
    if (minute_of_day == 0 && !daily_not_before_.isValid()) next_hour = 0;

    int minutes = next_hour * 60 + next_minute - minute_of_day;
    // If Daily is chosen at 15:00, the planned hour and minute equal the present ones and the
    // difference is 0; the one day to wait adds 1440 minutes.
    if (daily_waits(today)) minutes += 1440 * int(today.daysTo(daily_not_before_));
    if (minutes < 0) minutes = 1;
    if (day && displays_.status_mode == Displays::Mode::Countdown) {
        // In the last minute the seconds left of it are shown: at second 45 that is 60 - 45 = 15.
        const QString text = minutes > 1
                                 ? QStringLiteral("next check in %1 minutes").arg(minutes)
                                 : QStringLiteral("next check in %1 seconds").arg(60 - second);
        displays_.status_line = text + watch_note;
    }
    displays_.publish();
}

// Plans from the present time, not from the previous plan. The Daily date and missed_ are cleared
// first, so nothing of the old plan holds back or hastens the new one.
void Schedule::SCHK() {
    const Settings& s = core_.settings;
    core_.trace(QStringLiteral("SC [begin]"));
    const auto& table = interval_table();
    // A position outside the table gives 0 minutes, which plans the check for the present minute.
    const int minutes =
        s.Ctrl_combo >= 0 && s.Ctrl_combo < int(table.size()) ? table[s.Ctrl_combo].minutes : 0;
    const QDateTime now = clock::now();
    const int hour = now.time().hour(), minute = now.time().minute();
    daily_not_before_ = {};
    missed_ = false;
    if (minutes >= 60) {
        // Only the hour moves here. The 1460 minutes of Daily divide to 24 whole hours: from
        // 15:30, h is 39 and comes back to 15, so the plan reads 15:30 again and needs the date
        // set below.
        int h = hour + minutes / 60;
        if (h > 24)
            h -= 24;
        else if (h == 24)
            h = 0;
        next_hour = h;
        next_minute = minute;
        displays_.marker_minute = -1;
        // "Daily" comes back to the same hour and minute: the check is tomorrow's, not now.
        if (minutes >= 1440) daily_not_before_ = now.date().addDays(1);
        core_.trace(QStringLiteral("SC [end]"));
    } else {
        // At 10:50, 20 minutes make a sum of 70 and a plan of 11:10. After 23 the hour is left at
        // 24, not wrapped, because the countdown in tick subtracts the present time: 24:10 less
        // 23:50 is 20 minutes.
        const int sum = minute + minutes;
        if (sum >= 60) {
            next_minute = sum - 60;
            next_hour = hour + 1;
        } else {
            next_hour = hour;
            next_minute = sum;
        }
        core_.trace(QStringLiteral("SC [exit] (%1:%2)").arg(hour).arg(sum));
    }
    // An hour of 24 in the plan is shown as 00.
    displays_.next_check = two(next_hour % 24) + u':' + two(next_minute);
    displays_.publish();
}

// Does not ask about the monitor switch, weekday, hours or setup data as tick does; only disabled
// processing or a running cycle stops it. The clock panel and the pressed mark change even then,
// and the plan for the next check is not altered here.
void Schedule::read_now(bool from_clock) {
    const Settings& s = core_.settings;
    displays_.readnow_pressed = true;
    if (from_clock) displays_.clock_panel_shown = !displays_.clock_panel_shown;
    displays_.publish();
    if (s.Ctrl_noprocessing) return;
    if (cycle_.working()) {
        core_.ui->show_message(
            UiPort::Box::Info,
            QStringLiteral("Sorry - ") + s.agent_name +
                QStringLiteral(" is currently reading the mail, try again later."));
        return;
    }
    displays_.set_status(Displays::Mode::Cycle, QStringLiteral("...Starting..."));
    cycle_.working_mark = QStringLiteral("working");
    displays_.publish();
    connection_.SInet();
}

// The setting is stored first because SCHK reads the interval from it. A position outside the
// table is ignored, which leaves the present plan in force.
void Schedule::choose_interval(int index) {
    if (index < 0 || index >= int(interval_table().size())) return;
    core_.store.change([index](Settings& s) { s.Ctrl_combo = index; });
    shown_interval = index;
    SCHK();
}

} // namespace orv
