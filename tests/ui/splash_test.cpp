/*
 * Drives the splash screen by calling its step, timer, activation and click handlers directly, so
 * the results depend on the calls made and not on elapsed time. The parameterized cases check the
 * counter, percentage, status and bar after a single tick; the other tests cover blinking and
 * growth, activation and the exit click. The exit test is the one that runs an event loop, because
 * ending that loop is what it checks.
 */
#include "ui/splash.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace orv::ui {
namespace {

struct StepCase {
    int steps;
    const char* percent;
    const char* status;
    int bar;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the step count instead of
// the struct's raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << "steps_" << c.steps;
}

class SplashSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(SplashSteps, TickShowsCounterStatusAndCappedBar) {
    const StepCase& c = GetParam();
    Tsplashscreen splash;
    splash.show();
    for (int i = 0; i < c.steps; ++i)
        splash.progress_step();
    // The texts and the bar are read after this tick. A step counts 2, so 42 steps give 84% and 43
    // give 86%: the bar is held at 80 for both, while the status changes to "done" between them.
    splash.Timer1Timer();
    EXPECT_EQ(splash.counter(), 2 * c.steps);
    EXPECT_EQ(splash.percentage_text(), QLatin1String(c.percent));
    EXPECT_EQ(splash.status_text(), QLatin1String(c.status));
    EXPECT_EQ(splash.bar_width(), c.bar);
}

INSTANTIATE_TEST_SUITE_P(Startup, SplashSteps,
                         ::testing::Values(StepCase{0, "0%", "starting up...", 0},
                                           StepCase{10, "20%", "starting up...", 20},
                                           StepCase{40, "80%", "starting up...", 80},
                                           StepCase{42, "84%", "starting up...", 80},
                                           StepCase{43, "86%", "done", 80}),
                         [](const ::testing::TestParamInfo<StepCase>& i) {
                             return "steps_" + std::to_string(i.param.steps);
                         });

TEST(Splash, BlinksAndEnlargesOnceOnline) {
    Tsplashscreen splash;
    splash.show();
    EXPECT_EQ(splash.size(), QSize(Tsplashscreen::kSmallWidth, Tsplashscreen::kSmallHeight));

    splash.Timer1Timer();
    const QColor first = splash.status_color();
    splash.Timer1Timer();
    const QColor second = splash.status_color();
    EXPECT_NE(first, second);
    // Which of the two ticks shows black is left open; one of them must.
    EXPECT_TRUE(first == QColor(Qt::black) || second == QColor(Qt::black));
    EXPECT_EQ(splash.connection_text(), QStringLiteral("no connection"));
    EXPECT_EQ(splash.height(), Tsplashscreen::kSmallHeight);

    splash.set_online(true);
    splash.Timer1Timer();
    EXPECT_EQ(splash.connection_text(), QStringLiteral("on-line"));
    EXPECT_GT(splash.height(), Tsplashscreen::kSmallHeight);
    EXPECT_EQ(splash.width(), Tsplashscreen::kSmallWidth);
}

TEST(Splash, ActivateStartsSmallFromZero) {
    Tsplashscreen splash;
    splash.set_online(true);
    for (int i = 0; i < 20; ++i)
        splash.progress_step();
    splash.Timer1Timer();
    // Activation has to undo both the count of 40 and the enlarged on-line size.
    splash.FormActivate();
    EXPECT_EQ(splash.counter(), 0);
    EXPECT_EQ(splash.bar_width(), 0);
    EXPECT_EQ(splash.size(), QSize(Tsplashscreen::kSmallWidth, Tsplashscreen::kSmallHeight));
}

TEST(Splash, ExitClickedBeforeTheLoopRunsStillEndsIt) {
    Tsplashscreen splash;
    splash.start_exitClick();
    EXPECT_EQ(splash.status_text(), QStringLiteral("exiting..."));
    // A loop that is not ended by the click ends by this timer, with another code.
    QObject guard;
    // With guard as context, the timer dies with this test and cannot end a later loop.
    QTimer::singleShot(3000, &guard, [] { QCoreApplication::exit(7); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace
} // namespace orv::ui
