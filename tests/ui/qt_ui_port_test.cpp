#include "fixture.h"
#include "ui/qt_ui_port.h"
#include "ui/splash.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

namespace orv::ui::test {
namespace {

TEST(QtUiPort, WithoutWindowWindowStepsDoNothing) {
    QtUiPort port;
    WindowSignals w;
    port.listen(w);
    emit w.progress_stepped();
    emit w.status_text_changed(QStringLiteral("x"));
    emit w.wait_shown(QStringLiteral("x"));
    emit w.panel_requested(Panel::Server);
    emit w.splash_hide_requested();
    int top = 1, left = 1;
    port.window_position(top, left);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(left, 0);
}

using PortWithWindow = WindowFixture;

TEST_F(PortWithWindow, ForwardsWindowStepsToWindowAndSplash) {
    QtUiPort port;
    Tsplashscreen splash;
    splash.show();
    port.attach(&window, &splash);
    WindowSignals w;
    port.listen(w);

    engine.connectivity.online = false;
    emit w.progress_stepped();
    EXPECT_EQ(splash.counter(), 2);
    EXPECT_FALSE(splash.online());
    engine.connectivity.online = true;
    emit w.progress_stepped();
    EXPECT_TRUE(splash.online());

    emit w.status_text_changed(QStringLiteral("formatting reply"));
    EXPECT_EQ(child<QLabel>("Sys_scroll")->text(), QStringLiteral("formatting reply"));
    emit w.panel_requested(Panel::Watch);
    EXPECT_EQ(window.panel_caption(), QStringLiteral("Watch"));

    emit w.docked_changed(true);
    EXPECT_TRUE(window.docked());
    EXPECT_TRUE(window.isVisible());
    emit w.docked_changed(false);
    // The saved place applies in undocked mode only, and only on a screen.
    const QRect avail = window.screen()->availableGeometry();
    emit w.move_requested(avail.top() + 7, avail.left() + 9);
    int top = 0, left = 0;
    port.window_position(top, left);
    EXPECT_EQ(top, avail.top() + 7);
    EXPECT_EQ(left, avail.left() + 9);
    emit w.move_requested(-50000, -50000);
    port.window_position(top, left);
    EXPECT_EQ(top, avail.top() + 7);

    emit w.splash_hide_requested();
    EXPECT_FALSE(splash.isVisible());
    EXPECT_EQ(port.screen_dpi(), qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
}

TEST_F(PortWithWindow, StartUpThroughThePortEndsAtDoneWithTheWindowLaidOut) {
    QtUiPort port;
    Tsplashscreen splash;
    splash.show();
    SetupState setup_state;
    orv::test::TestEngine real{home, port, setup_state.ports()};
    Installer installer(real.doors(), setup_state);
    Tagentpnl shown(real, installer);
    port.attach(&shown, &splash);
    shown.show();
    // Real boxes would wait for a click that never comes: close any and remember it.
    QStringList boxes;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->done(QMessageBox::No);
        }
    });
    closer.start();
    real.FormCreate();
    closer.stop();
    EXPECT_EQ(boxes, QStringList());
    real.task_timer.stop();
    splash.Timer1Timer();
    EXPECT_EQ(splash.percentage_text(), QStringLiteral("86%"));
    EXPECT_EQ(splash.status_text(), QStringLiteral("done"));
    EXPECT_EQ(splash.bar_width(), Tsplashscreen::kBarFull);
    EXPECT_FALSE(shown.docked());
    EXPECT_EQ(shown.open_tab(), Panel::None);

    real.task_tick(); // the first tick hides the splash
    EXPECT_FALSE(splash.isVisible());
}

} // namespace
} // namespace orv::ui::test
