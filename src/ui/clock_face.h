// The status clock of the Assistant panel: the time, the next-check marker on its dial, the
// connection circle with the moving dot of a dial-up wait, the active light, and the time of the
// next check. Clicking it reads the mail now.
#pragma once

#include "assist/displays.h"

#include <QWidget>

namespace orv::ui {

class ClockFace : public QWidget {
    Q_OBJECT
public:
    explicit ClockFace(QWidget* parent = nullptr);

    // Takes what the schedule and the cycle show now.
    void show_state(const Displays& d);
    QString next_check() const { return next_check_; }
    QTime time() const { return time_; }
    int marker_minute() const { return marker_; }
    bool dot_visible() const { return dot_; }

    QSize sizeHint() const override { return {64, 64}; }

signals:
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTime time_;
    int marker_ = -1;
    QString next_check_;
    bool dot_ = false;
    Displays::Circle circle_ = Displays::Circle::Open;
    Displays::Light light_ = Displays::Light::Silver;
};

} // namespace orv::ui
