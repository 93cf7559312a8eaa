// The window needs a desktop session. Without a display Qt's platform plugin aborts the program
// with a page of advice about reinstalling; this guard turns that into one line and exit status 2.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace orv {

// Exit status when the window cannot open for want of a display.
inline constexpr int kExitNoDisplay = 2;

// The one line said on standard error when no display can be opened.
const char* no_display_line();

// Lives while the window's application object is made: a fatal start-up message of Qt ends the
// program with no_display_line(); other messages of that moment are held and given on only once
// the application object is made, so nothing of Qt's own shows when it fails.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    // The application object is made: the held messages go on, the guard stands down.
    void release();

private:
    bool released_ = false;
};

} // namespace orv
