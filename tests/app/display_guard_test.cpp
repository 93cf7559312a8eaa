// Without a desktop session the window says so in one line and ends with status 2, however the
// session is missing, instead of Qt's abort.
#include "app/display_guard.h"

#include "program.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

// Starts the program under several environments that lack a usable display and expects the same
// ending from each: the no-display status, nothing on standard output, and exactly the guard's own
// line on standard error. Comparing the whole of standard error means that an extra message from
// Qt fails the test too.
TEST(DisplayGuard, NoDisplayIsOneLineAndStatusTwo) {
    QTemporaryDir home, config;
    const QStringList no_session{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "XDG_SESSION_TYPE", "XDG_CONFIG_HOME=" + config.path()};
    struct Row {
        const char* name;
        QStringList env;
        QStringList args;
    } rows[] = {
        {"no display at all", no_session, {}},
        {"a display that is not there", no_session + QStringList{"DISPLAY=:97"}, {}},
        {"pictures for the docs", no_session, {"--screenshots", home.path() + "/shots"}},
    };
    for (const Row& r : rows) {
        const Ran ran = run_program(QStringList{"--home", home.path()} + r.args, {}, r.env);
        EXPECT_EQ(ran.code, kExitNoDisplay) << r.name << ": " << ran.err.constData();
        EXPECT_EQ(ran.err, QByteArray(no_display_line()) + '\n') << r.name;
        EXPECT_EQ(ran.out, "") << r.name;
    }
    // The line must also name the ways to use the program without a window.
    EXPECT_TRUE(QByteArray(no_display_line()).contains("--headless"));
    EXPECT_TRUE(QByteArray(no_display_line()).contains("--try"));
    EXPECT_TRUE(QByteArray(no_display_line()).contains("--set"));
}
