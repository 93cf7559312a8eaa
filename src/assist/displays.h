// What the schedule and the mail cycle show: the status line, the clock of the Assistant panel
// with its next-check marker and connection circle, the dial-up lines and the caption. The window
// paints it and the headless run logs it; both hear of a change through `changed`.
#pragma once

#include "core/window_signals.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

namespace orv {

class Displays : public QObject {
    Q_OBJECT
public:
    enum class Light { Silver, Orange, Aqua };      // the active light
    enum class Circle { Open, Waiting, NoService }; // the clock's connection circle
    enum class Picture { NotConnected, Connected }; // the connection icon

    // 0: a fixed idle or warning text; 1: the countdown to the next check; 2: the cycle's texts.
    enum class Mode { Fixed = 0, Countdown = 1, Cycle = 2 };
    // Why the schedule starts no check now; MissingData is a fault the owner must mend.
    enum class Hold { None, Disabled, NotToday, OutsideHours, MissingData };

    // A mail pass as it runs, and the last failure, kept in sight until a pass runs through.
    struct Pass {
        bool running = false;
        QString assistant;
        PassStep step = PassStep::Reading;
        int n = 0, of = 0; // item n of `of` of the step; 0 of 0 before the first
        QString failure;   // the failure's warning line; empty when none is kept
        QDateTime failed_at;
    };

    QString status_line = QStringLiteral("Idle");
    Mode status_mode = Mode::Fixed;
    Hold hold = Hold::Disabled;
    Pass pass;

    QTime clock;              // the hands
    int marker_minute = -1;   // the next-check marker on the dial; -1 puts it under the clock
    QString next_check;       // "hh:mm" of the next check, empty before the first is planned
    bool dot_visible = false; // the moving dot of a dial-up wait
    Circle circle = Circle::Open;
    Picture picture = Picture::NotConnected;
    Light light = Light::Silver;

    // The dial-up lines show while dial-up is in use.
    QString dial_state; // the entry's state name
    QString dial_error; // the last error number
    QString wait_count; // the count label of a dial-up wait

    bool working = false;           // "Orvane [working...]"
    bool readnow_pressed = false;   // the read-now button's pressed colour
    bool clock_panel_shown = false; // the clock status panel in front

    void set_status(Mode mode, const QString& text) {
        status_mode = mode;
        status_line = text;
    }
    // Tells the views.
    void publish() { emit changed(); }
    // The master log's tabs are set again at the start of every pass over the Assistants.
    void set_log_tabs(const QStringList& roster_names) { emit log_tabs_set(roster_names); }

signals:
    void changed();
    void log_tabs_set(const QStringList& roster_names);
};

// What the schedule and the cycle driver share about a cycle.
struct CycleState {
    QString working_mark; // "working" while a cycle runs
    int conn_state = 0;   // the connection timer's state
    bool working() const { return !working_mark.isEmpty(); }
};

} // namespace orv
