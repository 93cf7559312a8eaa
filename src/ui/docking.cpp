/*
 * Switches a main window between a fixed strip at the top right of its screen and a resizable
 * window in the centre. Both are worked out from the screen's available area, less the window's
 * frame.
 */
#include "ui/docking.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>

namespace orv::ui {

namespace {

QScreen* screen_of(const QWidget* w) {
    QScreen* s = w->screen();
    return s ? s : QGuiApplication::primaryScreen();
}

} // namespace

void dock_window(QMainWindow& window, bool docked, const WindowSize& size) {
    QStatusBar* bar = window.statusBar();
    // A style sheet rule that tests a property is not applied again when the property changes;
    // unpolish and polish make the style look at it anew.
    bar->setProperty("docked", docked);
    bar->style()->unpolish(bar);
    bar->style()->polish(bar);

    const QRect avail = screen_of(&window)->availableGeometry();
    // The frame around the client area, known once the window manager has framed the window.
    const QSize frame = window.frameGeometry().size() - window.geometry().size();
    if (docked) {
        // With 1040 available and a frame of 30, at most 1040 - 10 - 30 = 1000 is left for the
        // height.
        const int h = qMin(size.height, avail.height() - 2 * kDockMargin - frame.height());
        window.setFixedSize(size.sidebar_width, h);
        window.move(avail.x() + avail.width() - kDockMargin - (size.sidebar_width + frame.width()),
                    avail.y() + kDockMargin);
    } else {
        // setFixedSize() set both limits while docked, so both are replaced before the resize,
        // which they would otherwise hold back.
        window.setMinimumSize(size.sidebar_width + 420, 480);
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QSize client(
            qMin(size.sidebar_width + size.panel_width, avail.width() - frame.width()),
            qMin(size.height, avail.height() - frame.height()));
        window.resize(client);
        // move() places the frame, not the client area, so the framed size is what gets centred.
        QRect r(QPoint(0, 0), client + frame);
        r.moveCenter(avail.center());
        window.move(r.topLeft());
    }
}

} // namespace orv::ui
