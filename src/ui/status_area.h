// The status area at the top of the sidebar: the status clock, the state picture and word, the
// dial-up lines, the status note, the pass's progress, the next check, the last failure (kept
// until a pass runs through) and the scrolling status text.
#pragma once

#include "assist/displays.h"
#include "core/ui_port.h"
#include "ui/state_icons.h"

#include <QFrame>

class QLabel;

namespace orv::ui {

class ClockFace;

class StatusArea : public QFrame {
    Q_OBJECT
public:
    explicit StatusArea(QWidget* parent = nullptr);

    // The clock, the status text and the dial-up lines as the schedule and the cycle left them;
    // the dial-up lines only while dial-up is in use.
    void show_displays(const Displays& d, bool dialup);
    void set_status_text(const QString& text);
    void set_status_note(const QString& text);
    void show_mail_activity(MailIcon icon);
    State state() const { return state_; }

signals:
    // The clock was clicked.
    void clock_released();
    // The failure line was clicked: the owner wants the logs.
    void failure_clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_state();

    QLabel* Sys_scroll_ = nullptr;
    QLabel* clk_note_ = nullptr;
    StateIcon* state_icon_ = nullptr;
    QLabel* clk_statenote_ = nullptr;
    QLabel* clk_stateerr_ = nullptr;
    ClockFace* status_clock_ = nullptr;
    QLabel* clk_dialstate_ = nullptr;
    QLabel* clk_count_ = nullptr;
    QLabel* clk_progress_ = nullptr;
    QLabel* clk_nextcheck_ = nullptr;
    QLabel* clk_failure_ = nullptr;
    QString shown_status_;
    MailIcon activity_ = MailIcon::NotConnected;
    Displays::Pass pass_;
    Displays::Hold hold_ = Displays::Hold::Disabled;
    bool connected_ = false;
    State state_ = State::Ready;
};

} // namespace orv::ui
