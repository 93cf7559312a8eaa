/*
 * Installs a Qt message handler that queues start-up messages, then restores the earlier handler
 * and replays them in order. A fatal message is never queued. The saved handler, flag and queue
 * are shared by every guard, so only one may live at a time.
 */
#include "app/display_guard.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orv {
namespace {

struct Held {
    QtMsgType type;
    // Copied, since the context's pointer may not outlive the handler call; null becomes empty.
    QByteArray category;
    QString text;
};

QtMessageHandler g_previous = nullptr;
bool g_holding = false;
QList<Held>& held() {
    static QList<Held> messages;
    return messages;
}

void on_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && !text.contains(QLatin1String("platform plugin"))) {
        // Any other fatal start-up fault is Qt's to tell.
        g_holding = false;
        qInstallMessageHandler(g_previous);
        qt_message_output(type, context, text);
        return;
    }
    if (type == QtFatalMsg && text.contains(QLatin1String("platform plugin"))) {
        std::fprintf(stderr, "%s\n", no_display_line());
        std::fflush(stderr);
        // Qt is half made: nothing may run its destructors now.
        std::_Exit(kExitNoDisplay);
    }
    if (g_holding)
        held().append({type, QByteArray(context.category ? context.category : ""), text});
}

} // namespace

const char* no_display_line() {
    return "orvane: the window needs a desktop session and none was found (no display); without "
           "one use --headless, --try FILE or --set SECTION.KEY=VALUE (see orvane --help)";
}

DisplayGuard::DisplayGuard() {
    g_holding = true;
    g_previous = qInstallMessageHandler(on_message);
}

DisplayGuard::~DisplayGuard() {
    release();
}

void DisplayGuard::release() {
    // An explicit release is followed by the destructor's, which must not reinstall g_previous a
    // second time.
    if (released_) return;
    released_ = true;
    g_holding = false;
    // Must precede the replay: qt_message_output calls the installed handler, and on_message would
    // now drop the messages.
    qInstallMessageHandler(g_previous);
    const QList<Held> messages = std::exchange(held(), {});
    for (const Held& h : messages)
        qt_message_output(h.type, QMessageLogContext(nullptr, 0, nullptr, h.category.constData()),
                          h.text);
}

} // namespace orv
