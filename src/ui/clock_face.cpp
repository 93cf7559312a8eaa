/*
 * Paints a small analogue clock with schedule and connection marks, and reports clicks on it.
 * show_state() copies the displayed values out of a Displays and asks for a repaint if one of them
 * changed; paintEvent() draws from those copies alone. Positions on the dial are fractions of a
 * full turn, which on_dial() converts to points.
 */
#include "ui/clock_face.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace orv::ui {
namespace {

// A point on a circle of radius r around the centre, at `turn` of a full turn from twelve.
QPointF on_dial(const QPointF& centre, qreal r, qreal turn) {
    // Widget y grows downwards, hence the minus before the cosine. A turn of 0.25 gives a quarter
    // circle and the point (r, 0) from the centre, which is three o'clock.
    const qreal a = turn * 2 * M_PI;
    return centre + QPointF(r * qSin(a), -r * qCos(a));
}

// Silver shares the final return, which also covers a value outside the enum's names.
QColor light_colour(Displays::Light l) {
    switch (l) {
    case Displays::Light::Orange:
        return QColor(0xf5, 0x9e, 0x0b);
    case Displays::Light::Aqua:
        return QColor(0x22, 0xd3, 0xee);
    case Displays::Light::Silver:
        break;
    }
    return QColor(0xb8, 0xc2, 0xcc);
}

} // namespace

ClockFace::ClockFace(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("status_clock"));
    setFixedSize(64, 64);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Next check; click to read the mail now"));
}

void ClockFace::show_state(const Displays& d) {
    // Compared before the members are overwritten; afterwards the two sides would always match and
    // the clock would never repaint.
    const bool same = time_ == d.clock && marker_ == d.marker_minute &&
                      next_check_ == d.next_check && dot_ == d.dot_visible && circle_ == d.circle &&
                      light_ == d.light;
    time_ = d.clock;
    marker_ = d.marker_minute;
    next_check_ = d.next_check;
    dot_ = d.dot_visible;
    circle_ = d.circle;
    light_ = d.light;
    setToolTip(
        next_check_.isEmpty()
            ? QStringLiteral("Next check; click to read the mail now")
            : QStringLiteral("Next check at %1; click to read the mail now").arg(next_check_));
    if (!same) update();
}

// Counts as a click only if the left button comes up inside the widget, so dragging off the face
// before letting go cancels it.
void ClockFace::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit released();
    QWidget::mouseReleaseEvent(event);
}

void ClockFace::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 3 pixel margin leaves room for the rim and the corner light: a 64 pixel widget gives a
    // 58 pixel box and a radius of 29.
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    const QPointF c = box.center();
    const qreal r = box.width() / 2;

    // The connection circle: open, waiting for a dial-up, or no service (hatched grey).
    QPen rim(QColor(0x3b, 0x82, 0xf6), 2);
    QBrush face(QColor(0x1d, 0x27, 0x33));
    if (circle_ == Displays::Circle::Waiting) rim = QPen(QColor(0xf5, 0x9e, 0x0b), 2, Qt::DashLine);
    if (circle_ == Displays::Circle::NoService) {
        rim = QPen(QColor(0x7b, 0x87, 0x94), 2);
        face = QBrush(QColor(0x3a, 0x45, 0x52), Qt::BDiagPattern);
    }
    p.setPen(rim);
    // A hatched brush leaves gaps between its lines, so a solid disc goes underneath first.
    p.setBrush(QColor(0x1d, 0x27, 0x33));
    p.drawEllipse(box);
    p.setBrush(face);
    p.drawEllipse(box);

    p.setPen(QPen(QColor(0x52, 0x60, 0x6d), 1));
    for (int i = 0; i < 12; ++i)
        p.drawLine(on_dial(c, r - 2, i / 12.0), on_dial(c, r - 5, i / 12.0));

    // A marker of -1 means none. Minute 15 becomes 15 / 60 = 0.25 of a turn, at the right of the
    // dial.
    if (marker_ >= 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x6e, 0xe7, 0xa8));
        p.drawEllipse(on_dial(c, r - 3.5, marker_ / 60.0), 2.5, 2.5);
    }
    if (dot_) {
        // Once round the circle a minute while a dial-up wait is counted.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xf5, 0x9e, 0x0b));
        p.drawEllipse(on_dial(c, r - 9, time_.second() / 60.0), 2, 2);
    }

    // An invalid time draws no hands. At 15:30 the hour hand stands at (3 + 0.5) / 12, about 0.29
    // of a turn, halfway between three and four.
    if (time_.isValid()) {
        const qreal h = (time_.hour() % 12 + time_.minute() / 60.0) / 12.0;
        const qreal m = (time_.minute() + time_.second() / 60.0) / 60.0;
        p.setPen(QPen(QColor(0xdf, 0xe6, 0xee), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, on_dial(c, r * 0.45, h));
        p.setPen(QPen(QColor(0xdf, 0xe6, 0xee), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c, on_dial(c, r * 0.7, m));
        p.setPen(QPen(QColor(0xff, 0x8a, 0x80), 1));
        p.drawLine(c, on_dial(c, r * 0.78, time_.second() / 60.0));
    }

    // The light sits in the top right corner, outside the rim.
    p.setPen(QPen(QColor(0x1d, 0x27, 0x33), 1));
    p.setBrush(light_colour(light_));
    p.drawEllipse(QPointF(box.right() - 3, box.top() + 3), 3.5, 3.5);
}

} // namespace orv::ui
