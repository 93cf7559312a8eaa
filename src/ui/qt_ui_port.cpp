/*
 * Turns the engine's requests into message boxes, notifications and calls on the main window and
 * the splash. attach() supplies the two windows and listen() links the engine's signals to the
 * private handlers, which test their window before they use it. Both windows are held by QPointer,
 * so a destroyed one reads as null and its handlers do nothing. Questions and messages are modal
 * and hold the caller until they are answered, except a message the notifier takes.
 */
#include "ui/qt_ui_port.h"

#include "assist/doors/doors.h"
#include "ui/main_window.h"
#include "ui/splash.h"
#include "ui/tray.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

namespace orv::ui {

namespace {
const QString kTitle = QStringLiteral("Orvane Assist");
}

// Sets notifier_ anew each time, so a notifier given through use_notifier() has to be put in after
// this call. A null window clears it.
void QtUiPort::attach(Tagentpnl* window, Tsplashscreen* splash) {
    window_ = window;
    splash_ = splash;
    notifier_ = window ? &window->notifier() : nullptr;
    dialogs_.set_fallback_parent(window);
}

// May run before attach(): each handler looks at window_ or splash_ when its signal arrives, and a
// signal that comes too early is dropped, not kept for later. A second call with the same object
// would link every signal twice.
void QtUiPort::listen(WindowSignals& w) {
    // Either end going away ends the links.
    QObject::connect(&w, &WindowSignals::wait_shown, &links_,
                     [this](const QString& a) { show_wait(a); });
    QObject::connect(&w, &WindowSignals::wait_hidden, &links_, [this] { hide_wait(); });
    QObject::connect(&w, &WindowSignals::status_text_changed, &links_,
                     [this](const QString& t) { set_status_text(t); });
    QObject::connect(&w, &WindowSignals::error_icon_shown, &links_,
                     [this](const QString& h) { show_error_icon(h); });
    QObject::connect(&w, &WindowSignals::mail_icon_shown, &links_,
                     [this](MailIcon i) { show_mail_icon(i); });
    QObject::connect(&w, &WindowSignals::status_note_changed, &links_,
                     [this](const QString& n) { set_status_note(n); });
    QObject::connect(&w, &WindowSignals::progress_stepped, &links_, [this] { progress_step(); });
    QObject::connect(&w, &WindowSignals::panel_requested, &links_,
                     [this](Panel p) { open_panel(p); });
    QObject::connect(&w, &WindowSignals::layout_requested, &links_,
                     [this] { layout_main_window(); });
    QObject::connect(&w, &WindowSignals::docked_changed, &links_,
                     [this](bool d) { set_docked(d); });
    QObject::connect(&w, &WindowSignals::splash_hide_requested, &links_, [this] { hide_splash(); });
    QObject::connect(&w, &WindowSignals::move_requested, &links_,
                     [this](int top, int left) { move_window(top, left); });
}

// With neither window visible the hidden main window is still the parent, or nullptr before
// attach(), which gives a box without a parent.
QWidget* QtUiPort::box_parent() const {
    if (window_ && window_->isVisible()) return window_;
    if (splash_ && splash_->isVisible()) return splash_;
    return window_;
}

// The notification needs all of it: a visible main window, no active window of the program, a
// notifier, and notify() returning true. If one fails, the modal box appears, so the text is shown
// either way. During start-up, with the main window still hidden, messages are therefore boxes
// over the splash.
void QtUiPort::show_message(Box kind, const QString& text) {
    // Nobody in front to click a box away, and a modal box would hold the pass until someone
    // does: the desktop's notification tells the owner instead.
    if (window_ && window_->isVisible() && !QApplication::activeWindow() && notifier_ &&
        notifier_->notify(kind, text))
        return;
    QWidget* parent = box_parent();
    switch (kind) {
    case Box::Info:
        QMessageBox::information(parent, kTitle, text);
        break;
    case Box::Warning:
        QMessageBox::warning(parent, kTitle, text);
        break;
    case Box::Error:
        QMessageBox::critical(parent, kTitle, text);
        break;
    }
}

bool QtUiPort::ask_yes_no(const QString& question) {
    // Every Yes of the program loses, writes or ends something: a key pressed by mistake must
    // not say it.
    return QMessageBox::question(box_parent(), kTitle, question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void QtUiPort::beep() {
    QApplication::beep();
}

void QtUiPort::show_wait(const QString& activity) {
    if (window_) window_->show_wait(activity);
}

void QtUiPort::hide_wait() {
    if (window_) window_->hide_wait();
}

void QtUiPort::set_status_text(const QString& text) {
    if (window_) window_->set_status_text(text);
}

void QtUiPort::show_mail_icon(MailIcon icon) {
    if (window_) window_->show_mail_activity(icon);
}

void QtUiPort::set_status_note(const QString& note) {
    if (window_) window_->set_status_note(note);
}

void QtUiPort::show_error_icon(const QString& hint) {
    if (window_) window_->show_error_icon(hint);
}

// Handlers of pending clicks, timers and other events run inside this call, so a caller must
// expect state to have changed when it returns.
void QtUiPort::process_events() {
    QCoreApplication::processEvents();
}

void QtUiPort::progress_step() {
    if (!splash_) return;
    // Asked again at each step, because the connection may come up while the splash is showing.
    // Nothing here sets it back to false.
    if (window_ && window_->doors().window.online()) splash_->set_online(true);
    splash_->progress_step();
}

void QtUiPort::raise_window() {
    if (window_) window_->bring_to_front();
}

void QtUiPort::open_panel(Panel panel) {
    if (window_) window_->open_panel(panel);
}

void QtUiPort::layout_main_window() {
    if (window_) window_->layout_main_window();
}

void QtUiPort::set_docked(bool docked) {
    if (!window_) return;
    window_->set_docked(docked);
    // Either way the window comes to the front once it is laid out.
    raise_window();
}

void QtUiPort::hide_splash() {
    if (!splash_) return;
    splash_->stop_timer();
    // The splash is hidden, not destroyed, so splash_ stays set and box_parent() has to ask
    // whether it is visible.
    splash_->hide();
}

void QtUiPort::move_window(int top, int left) {
    if (!window_ || window_->docked()) return;
    // A place never saved (a fresh home) reads as 0, 0: the window stays centred.
    if (top == 0 && left == 0) return;
    // A saved place from a screen that is no longer there would leave the window out of reach.
    const QRect place(QPoint(left, top), window_->frameGeometry().size());
    // Only the top left corner must lie on a screen; the rest may hang over its edge. With one
    // 1920 by 1080 screen, left 2000 and top 100 match nothing and the window stays where it is.
    // With a second screen starting at x 1920, the same place is found there and the window moves.
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(place.topLeft()) &&
            s->availableGeometry().intersects(place)) {
            window_->move(left, top);
            return;
        }
}

// The values suit move_window(): pos() and move() both count from the window frame's corner.
// Without a window the result is 0, 0, which move_window() takes as no saved place.
void QtUiPort::window_position(int& top, int& left) const {
    top = left = 0;
    if (!window_) return;
    const QPoint p = window_->pos();
    top = p.y();
    left = p.x();
}

int QtUiPort::screen_dpi() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    // 96 stands in when there is no primary screen.
    return s ? qRound(s->logicalDotsPerInch()) : 96;
}

} // namespace orv::ui
