/*
 * Turns a state into a picture, a colour and a word. All drawing goes through draw(), which works
 * in a box of 16 by 16 units, so its callers scale the painter first: state_icon() for a set of
 * pixmaps, StateIcon::paintEvent() for the widget's own size. state_of() maps the mail activity to
 * a state but yields neither Connected, Held nor Failed; a caller that knows of a connection, a
 * hold or a failure has to choose those itself.
 */
#include "ui/state_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orv::ui {

namespace {

const QColor kGreen(0x6e, 0xe7, 0xa8), kBlue(0x60, 0xa5, 0xfa), kAmber(0xf5, 0xb9, 0x42),
    kRed(0xff, 0x6b, 0x6b), kWhite(0xdf, 0xe6, 0xee);

// The five working states, Get, Find, Process, Attach and Send, share blue through the default. A
// new state would turn blue too until it gets a case here.
QColor colour_of(State s) {
    switch (s) {
    case State::Ready:
    case State::Connected:
        return kGreen;
    case State::Held:
        return kAmber;
    case State::Failed:
        return kRed;
    default:
        return kBlue;
    }
}

// Draws into the unit box 0..16.
void draw(QPainter& p, State s) {
    const QColor c = colour_of(s);
    p.setRenderHint(QPainter::Antialiasing);
    // The width is in box units and scales with the picture: 1.8 becomes 3.6 pixels in a 32 pixel
    // icon.
    QPen pen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (s) {
    case State::Ready:
        p.drawEllipse(QPointF(8, 8), 6, 6);
        // Set only after the outer ring is drawn, so that the ring stays hollow and just the
        // centre dot is filled.
        p.setBrush(c);
        p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        break;
    case State::Connected: // two links of a chain
        p.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
        p.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
        break;
    case State::Get: // an arrow down into a tray
        p.drawLine(QPointF(8, 1.5), QPointF(8, 10));
        p.drawPolyline(QPolygonF({QPointF(4.5, 6.5), QPointF(8, 10), QPointF(11.5, 6.5)}));
        p.drawPolyline(
            QPolygonF({QPointF(2, 11), QPointF(2, 14.5), QPointF(14, 14.5), QPointF(14, 11)}));
        break;
    case State::Find: // a magnifier
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        break;
    case State::Process: { // a cog
        p.drawEllipse(QPointF(8, 8), 4, 4);
        // Eight teeth, 45 degrees apart, each the same short line drawn after turning the axes
        // about the centre. For i = 2 the turn is 90 degrees and the tooth points right. Without
        // save() and restore() the shifts and turns would add up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(8, 8);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, -4.5), QPointF(0, -7));
            p.restore();
        }
        break;
    }
    case State::Attach: { // a paper clip
        QPainterPath clip;
        clip.moveTo(10.5, 5);
        clip.lineTo(10.5, 11.5);
        // Qt counts angles counter-clockwise, so this arc starts on the right at (10.5, 11.5),
        // where the line ended, and runs underneath to (5.5, 11.5). The second arc goes over the
        // top in the same way. arcTo() joins any gap to the current point with a straight line.
        clip.arcTo(QRectF(5.5, 9, 5, 5), 0, -180);
        clip.lineTo(5.5, 3.5);
        clip.arcTo(QRectF(5.5, 1.5, 3.5, 3.5), 180, -180);
        clip.lineTo(9, 10.5);
        p.drawPath(clip);
        break;
    }
    case State::Send: // a paper plane
        p.drawPolygon(
            QPolygonF({QPointF(1.5, 7.5), QPointF(14.5, 2), QPointF(10, 14.5), QPointF(7.5, 9)}));
        p.drawLine(QPointF(7.5, 9), QPointF(14.5, 2));
        break;
    case State::Held: // pause bars
        p.setBrush(c);
        // With no outline the bars keep their exact width of 3 units.
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(3.5, 2.5, 3, 11), 1, 1);
        p.drawRoundedRect(QRectF(9.5, 2.5, 3, 11), 1, 1);
        break;
    case State::Failed: { // a warning triangle
        p.setBrush(c);
        p.setPen(QPen(c, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(15, 14.5), QPointF(1, 14.5)}));
        // A dark pen, since the mark lies on the filled triangle and would vanish in the same
        // colour. The round cap turns the single point below into a dot.
        p.setPen(QPen(QColor(0x1d, 0x27, 0x33), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 6), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
        break;
    }
    }
}

} // namespace

State state_of(MailIcon icon) {
    switch (icon) {
    case MailIcon::Get:
        return State::Get;
    case MailIcon::Process:
        return State::Process;
    case MailIcon::Send:
        return State::Send;
    case MailIcon::Attach:
        return State::Attach;
    case MailIcon::Find:
        return State::Find;
    // No activity ends up as Ready; StatusArea::show_state() looks at this case more closely
    // before it settles on a state.
    case MailIcon::NotConnected:
        break;
    }
    return State::Ready;
}

QString state_word(State state) {
    switch (state) {
    case State::Ready:
        return QStringLiteral("Ready");
    case State::Connected:
        return QStringLiteral("Connected");
    case State::Get:
        return QStringLiteral("Receiving");
    case State::Find:
        return QStringLiteral("Searching");
    case State::Process:
        return QStringLiteral("Processing");
    case State::Attach:
        return QStringLiteral("Attaching");
    case State::Send:
        return QStringLiteral("Sending");
    case State::Held:
        return QStringLiteral("Held");
    case State::Failed:
        return QStringLiteral("Failed");
    }
    return {};
}

QIcon state_icon(State state) {
    QIcon icon;
    // One pixmap per size lets QIcon pick a close match instead of stretching a single one. At 22
    // pixels the scale is 22 / 16 = 1.375.
    for (int size : {16, 22, 32, 48, 64}) {
        QPixmap pm(size, size);
        // A new pixmap's content is undefined, so it has to be cleared before drawing.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.scale(size / 16.0, size / 16.0);
        draw(p, state);
        // Painting must be over before the pixmap is handed to the icon, as it may not be copied
        // cleanly while a painter is active on it.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

StateIcon::StateIcon(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("clk_stateicon"));
    setFixedSize(18, 18);
    // Set here because set_state(State::Ready) on a new widget returns early and would leave the
    // hint empty.
    setToolTip(state_word(state_));
}

void StateIcon::set_state(State state) {
    if (state == state_) return;
    state_ = state;
    setToolTip(state_word(state));
    update();
}

void StateIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.scale(width() / 16.0, height() / 16.0);
    draw(p, state_);
}

} // namespace orv::ui
