// The status area at the top of the sidebar: the status clock, the connection word, the dial-up
// lines, the status note and the scrolling status text.
#pragma once

#include "assist/displays.h"
#include "core/ui_port.h"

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

signals:
    // The clock was clicked.
    void clock_released();

private:
    QLabel* Sys_scroll_ = nullptr;
    QLabel* clk_note_ = nullptr;
    QLabel* clk_statenote_ = nullptr;
    QLabel* clk_stateerr_ = nullptr;
    ClockFace* status_clock_ = nullptr;
    QLabel* clk_dialstate_ = nullptr;
    QLabel* clk_count_ = nullptr;
    QString shown_status_;
};

} // namespace orv::ui
