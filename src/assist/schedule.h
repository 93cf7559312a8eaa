// The checking schedule: the one-second tick that keeps the clock and the status line current,
// decides whether checking is allowed now, and starts a mail cycle when the next check time has
// come; the next-check computation; and the owner's "Read now".
#pragma once

#include "assist/displays.h"
#include "assist/roster_state.h"
#include "assist/setup_ports.h"
#include "core/core.h"
#include "lang/attachments.h"
#include "lang/labels.h"

#include <QDate>

#include <array>

namespace orv {

// One entry of the checking interval list.
struct Interval {
    const char* shown;
    int minutes;
};
const std::array<Interval, 21>& interval_table();

// What the schedule asks of the connectivity layer.
class ConnectionCheck {
public:
    virtual ~ConnectionCheck() = default;
    // Makes sure the computer is on-line, dialling if needed, and hands over to the cycle driver.
    virtual bool SInet() = 0;
    // The tick's look at the dial-up entry while dial-up is in use.
    virtual void watch_dialup() = 0;
};

// Which setup data is missing.
struct SetupGaps {
    bool owner = false, agent = false, pop = false, smtp = false;
    bool any() const { return owner || agent || pop || smtp; }
    // "Checking is currently disabled due to missing data in:" and the parts that apply.
    QString text() const;
};

class Schedule {
public:
    Schedule(Core& core, Labels& labels, Attachments& attachments, RosterState& roster,
             CycleState& cycle, Displays& displays, ConnectionCheck& connection,
             const SetupScreens& screens);

    // One tick of the checking timer.
    void tick();
    // Plans the next check time from the interval in force (traced SC).
    void SCHK();
    // The owner's "Read now"; `from_clock` when the status clock was clicked.
    void read_now(bool from_clock);
    // The owner picks an entry of the interval list.
    void choose_interval(int index);

    // The setup data the checking rules need, for the loaded Assistant.
    SetupGaps setup_gaps() const;
    bool company_complete() const;

    int next_hour = 0;   // 0..24; 24 matches no clock hour until midnight turns it to 0
    int next_minute = 0; // 0..59
    // The entry the interval list shows; apart from the index in force after a timeout or reset.
    int shown_interval = -1;

private:
    void check_command_lists();
    void command_list_empty(const QString& box, const QString& trace, const QString& warning);
    void idle(const QString& text);
    bool day_allowed(const QDateTime& now) const;
    bool daily_waits(const QDate& today) const;
    static QString two(int n);

    Core& core_;
    Labels& labels_;
    Attachments& attachments_;
    RosterState& roster_;
    CycleState& cycle_;
    Displays& displays_;
    ConnectionCheck& connection_;
    const SetupScreens& screens_;
    bool in_tick_ = false;
    QDate daily_update_done_;
    // "Daily" plans the same time on the next day: checks wait until then.
    QDate daily_not_before_;
    // The planned check came while checking was not allowed: it is made as soon as it is.
    bool missed_ = false;
};

} // namespace orv
