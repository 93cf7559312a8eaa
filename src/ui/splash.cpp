/*
 * Shows a small frameless window with a progress bar while the program starts. The start-up code
 * reports through progress_step(), which raises counter_ and lets pending events run; a timer set
 * to 100 ms turns counter_ and online_ into the bar, the texts and the window's height. Before the
 * main loop runs, the timer and the Exit button get their turn through that event processing. The
 * children are placed by fixed coordinates, without a layout.
 */
#include "ui/splash.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace orv::ui {

namespace {

const QColor kAccent(0x2f, 0x6f, 0xde);
const QColor kOrange(0xe6, 0x7e, 0x22);

// Leaves 4 pixels free on either side of the window. The caller must choose y and h so that the
// lines do not overlap.
QLabel* centred_label(QWidget* parent, const QString& text, int y, int h) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(4, y, Tsplashscreen::kSmallWidth - 8, h);
    return l;
}

// Replaces the label's whole style sheet, so a later call drops the earlier colour. The sheet
// names no font, so fonts given by setFont() stay.
void set_text_color(QLabel* l, const QColor& c) {
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(c.name()));
}

} // namespace

Tsplashscreen::Tsplashscreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("splashscreen"));
    // Still on screen when the main window closes early; it must not keep the program alive.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Orvane Assist"));

    title_ = centred_label(this, QStringLiteral("Hello"), 10, 24);
    QFont tf = title_->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.5);
    tf.setBold(true);
    title_->setFont(tf);
    set_text_color(title_, QColor(0x1f, 0x29, 0x33));

    const int bar_x = (kSmallWidth - kBarFull) / 2;
    // Created in stacking order: the track first, the fill over it, the end mark on top.
    bar_track_ = new QFrame(this);
    bar_track_->setGeometry(bar_x, 42, kBarFull, 8);
    bar_track_->setStyleSheet(QStringLiteral("background: #e3e7ee; border-radius: 3px;"));
    bar_ = new QFrame(this);
    bar_->setObjectName(QStringLiteral("splash_bar"));
    bar_->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(kAccent.name()));
    bar_end_ = new QFrame(this);
    bar_end_->setStyleSheet(QStringLiteral("background: #1f2933;"));

    percent_ = centred_label(this, QString(), 54, 16);
    set_text_color(percent_, QColor(0x52, 0x60, 0x6d));
    status_ = centred_label(this, QStringLiteral("starting up..."), 72, 16);
    set_text_color(status_, Qt::black);
    connection_ = centred_label(this, QString(), 90, 16);
    QFont small = connection_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    connection_->setFont(small);
    set_text_color(connection_, QColor(0x80, 0x80, 0x80));

    exit_ = new QPushButton(QStringLiteral("Exit"), this);
    exit_->setGeometry((kSmallWidth - 56) / 2, 112, 56, 24);
    exit_->setCursor(Qt::PointingHandCursor);
    exit_->setStyleSheet(QStringLiteral(
        "QPushButton { background: #f1f3f6; border: 1px solid #cfd6df; border-radius: 4px; }"
        "QPushButton:hover { background: #e3e7ee; }"));
    connect(exit_, &QPushButton::clicked, this, &Tsplashscreen::start_exitClick);

    // The lower information area, shown once the computer is known to be on-line.
    info_ = centred_label(this, QStringLiteral("Orvane Assist\n" ORVANE_VERSION), kSmallHeight + 4,
                          kLargeHeight - kSmallHeight - 12);
    info_->setFont(small);
    set_text_color(info_, QColor(0x52, 0x60, 0x6d));

    setFixedSize(kSmallWidth, kSmallHeight);
    set_bar(0);

    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, &Tsplashscreen::Timer1Timer);
    timer_.start();
}

// Needs all three bar frames to exist. The mark stays visible at width 0 and stands out 2 pixels
// above and below the track: with the track at y 42 and 8 high, it starts at 40 and is 12 high.
void Tsplashscreen::set_bar(int width) {
    const int x = bar_track_->x();
    bar_->setGeometry(x, bar_track_->y(), width, bar_track_->height());
    bar_->setVisible(width > 0);
    bar_end_->setGeometry(x + width, bar_track_->y() - 2, 2, bar_track_->height() + 4);
}

int Tsplashscreen::bar_width() const {
    // isVisibleTo() answers as if the window were on screen, so the width can be read before it is
    // shown.
    return bar_->isVisibleTo(this) ? bar_->width() : 0;
}
QString Tsplashscreen::status_text() const {
    return status_->text();
}
QString Tsplashscreen::percentage_text() const {
    return percent_->text();
}
QString Tsplashscreen::connection_text() const {
    return connection_->text();
}

// Uses the area left free by task bars and the like. Without a screen the window stays where it
// is.
void Tsplashscreen::centre() {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect avail = s->availableGeometry();
    move(avail.center() - QPoint(width() / 2, height() / 2));
}

// Does not touch the bar itself; the next timer tick draws it. Handlers, such as the one for Exit,
// can run inside this call, so the caller must be ready for that. From 0, 43 calls bring the
// counter to 86.
void Tsplashscreen::progress_step() {
    counter_ += 2;
    QCoreApplication::processEvents();
}

void Tsplashscreen::FormActivate() {
    setFixedSize(kSmallWidth, kSmallHeight);
    counter_ = 0;
    set_bar(0);
    // Comes after the size is set, because the position is worked out from it.
    centre();
}

void Tsplashscreen::Timer1Timer() {
    status_grey_ = !status_grey_;
    set_text_color(status_, status_color());

    percent_->setText(QString::number(counter_) + u'%');
    if (counter_ == 86) status_->setText(QStringLiteral("done"));

    // The counter serves directly as a width in pixels; the cap keeps the fill from running past
    // its track.
    set_bar(qMin(counter_, kBarFull));

    // The height test makes this a single resize instead of one on each tick.
    if (online_ && height() != kLargeHeight) setFixedSize(kSmallWidth, kLargeHeight);

    if (online_) {
        connection_->setText(QStringLiteral("on-line"));
        set_text_color(connection_, kOrange);
    } else {
        connection_->setText(QStringLiteral("no connection"));
        set_text_color(connection_, grey());
    }
}

void Tsplashscreen::start_exitClick() {
    exit_requested_ = true;
    // Queued: the click can come in while start-up processes events, before the main loop runs,
    // and a direct exit() would then be lost. exit(), not quit(): ending here must not ask the
    // main window's close questions.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    status_->setText(QStringLiteral("exiting..."));
}

void Tsplashscreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show resets the counter and centres the window; showing it again keeps the
    // progress. Qt sends this event just before the window appears, so it does not jump.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void Tsplashscreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, 0, width(), 3), kAccent);
    // The dividing line is needed only once the window has grown and the lower area is in view.
    if (height() > kSmallHeight) {
        p.setPen(QColor(0xe3, 0xe7, 0xee));
        p.drawLine(8, kSmallHeight, width() - 8, kSmallHeight);
    }
    p.setPen(QColor(0xcf, 0xd6, 0xdf));
    // Drawn last, so the border lies over the accent strip. A one-pixel outline reaches one pixel
    // beyond its rectangle on the right and at the bottom, hence the -1, without which those edges
    // would fall outside.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace orv::ui
