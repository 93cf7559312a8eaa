/*
 * Checks the port that turns signals from the engine side into steps of a real window, a splash
 * and message boxes. The tests emit on a WindowSignals object the port listens to, or call the
 * port directly, and then look at the widgets. They go from a port with no window, through a whole
 * start-up, to the rules for boxes. A box blocks its caller, so a test that expects one keeps a
 * BoxAnswerer alive around the call.
 */
#include "fixture.h"
#include "ui/qt_ui_port.h"
#include "ui/splash.h"
#include "ui/tray.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace orv::ui::test {
namespace {

// Real boxes would wait for a click that never comes: while this lives, each box that shows is
// handed to `answer`, which closes it.
class BoxAnswerer {
public:
    BoxAnswerer(int interval_ms, std::function<void(QMessageBox&)> answer) {
        timer_.setInterval(interval_ms);
        // A modal box runs its own event loop, which still delivers timeouts, so this handler runs
        // while the caller is blocked in the box. With no modal widget, or one that is not a
        // message box, the cast gives null and the tick passes.
        QObject::connect(&timer_, &QTimer::timeout, [answer = std::move(answer)] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) answer(*box);
        });
        timer_.start();
    }

private:
    // Destroying the timer drops its connection, so the answering ends with the scope. What the
    // answer captures by reference must be declared before the answerer.
    QTimer timer_;
};

TEST(QtUiPort, WithoutWindowWindowStepsDoNothing) {
    QtUiPort port;
    WindowSignals w;
    port.listen(w);
    emit w.progress_stepped();
    emit w.status_text_changed(QStringLiteral("x"));
    emit w.wait_shown(QStringLiteral("x"));
    emit w.panel_requested(Panel::Server);
    emit w.splash_hide_requested();
    // Starting from 1 lets the zeros below prove that the port wrote both values instead of
    // leaving them alone.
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

    // Set before the signal, because the splash picks up the online state when it is stepped.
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
    // The arguments are top, then left, not x and y. They are offsets from the usable screen area,
    // so the test holds wherever that area starts: for an area at 0,0 the port must report 7 and
    // 9.
    emit w.move_requested(avail.top() + 7, avail.left() + 9);
    int top = 0, left = 0;
    port.window_position(top, left);
    EXPECT_EQ(top, avail.top() + 7);
    EXPECT_EQ(left, avail.left() + 9);
    // A place off the screen is ignored rather than moved to the nearest edge: the top stays at
    // the earlier value.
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
    // A second engine with its own window is built here so that start-up talks to the user through
    // the port under test.
    orv::test::TestEngine real{home, port, setup_state.ports()};
    Installer installer(real.doors(), setup_state);
    Tagentpnl shown(real, installer);
    port.attach(&shown, &splash);
    shown.show();
    // Close any box and remember it.
    QStringList boxes;
    {
        // The list must stay empty, but answering No lets start-up run on if a box does appear, so
        // the test fails with the text of the box instead of hanging.
        const BoxAnswerer closer(50, [&boxes](QMessageBox& box) {
            boxes << box.text();
            box.done(QMessageBox::No);
        });
        real.FormCreate();
    }
    EXPECT_EQ(boxes, QStringList());
    // Stopped so that no tick comes by itself: the splash has to be seen in its final state before
    // the tick below hides it.
    real.task_timer.stop();
    splash.Timer1Timer();
    // The text is expected to end at 86% even though the bar has its full width, so the two are
    // checked separately.
    EXPECT_EQ(splash.percentage_text(), QStringLiteral("86%"));
    EXPECT_EQ(splash.status_text(), QStringLiteral("done"));
    EXPECT_EQ(splash.bar_width(), Tsplashscreen::kBarFull);
    EXPECT_FALSE(shown.docked());
    EXPECT_EQ(shown.open_tab(), Panel::None);

    real.task_tick(); // the first tick hides the splash
    EXPECT_FALSE(splash.isVisible());
}

// Each question whose Yes loses, writes or ends something: its default button, the one Enter
// presses, is No.
TEST_F(PortWithWindow, EveryQuestionDefaultsToNo) {
    QtUiPort port;
    port.attach(&window, nullptr);
    window.show();
    const char* const questions[] = {
        "Save Current Orvane Settings before exiting?",
        "Caution! 1 message(s) in the outbox could not be saved to disk and will be lost. Do you "
        "want to continue?",
        "Are you sure you want to delete this item?",
        "Are you sure you want to deleted the selected assistant?",
        "Warning - Loading a new Command Label Set will delete any user defined command labels "
        "you currently have assigned. Do you you want to continue?",
        "Exiting now will stop the template import procedure and all updates will be lost. Do "
        "you want to continue?",
        "Warning - Resetting the counter my cause archived files to be overwritten. Do you you "
        "want to continue?",
        "Do you want to shut down this copy of Orvane Assist?",
        "Do you want to save the current displayed data for Sally before loading the new "
        "Assistant?",
    };
    for (const char* question : questions) {
        QString default_text;
        const BoxAnswerer enter(10, [&default_text](QMessageBox& box) {
            // Copied before the key press, since Enter closes the box and the button must not be
            // used after that.
            default_text = box.defaultButton() ? box.defaultButton()->text() : QString();
            QTest::keyClick(&box, Qt::Key_Return);
            // Whatever Enter did, the box goes, so a wrong default fails the test, never hangs it.
            if (box.isVisible()) box.reject();
        });
        EXPECT_FALSE(port.ask_yes_no(QLatin1String(question))) << question;
        // Button texts can carry a mnemonic mark, so "&No" has to compare equal to "No". The name
        // is checked besides the answer because a box closed by reject() was not answered by its
        // default button.
        EXPECT_EQ(default_text.remove(u'&'), QStringLiteral("No")) << question;
    }
}

// A box while nobody is in front would hold the mail pass until someone came: it goes to the
// desktop's notifications then, and is a box again once the window is in front.
TEST_F(PortWithWindow, BoxesBecomeNotificationsWhileNoWindowIsInFront) {
    struct Recording : Notifier {
        bool notify(UiPort::Box, const QString& text) override {
            told << text;
            return true;
        }
        QStringList told;
    } notifier;
    QtUiPort port;
    port.attach(&window, nullptr);
    port.use_notifier(&notifier);
    window.show();
    // No answerer is alive here, so a real box would block the test at the next call.
    QApplication::setActiveWindow(nullptr);
    port.show_message(UiPort::Box::Warning, QStringLiteral("Failed POP connection"));
    EXPECT_EQ(notifier.told, QStringList{QStringLiteral("Failed POP connection")});

    QApplication::setActiveWindow(&window);
    // Activation can arrive late from the window system. Without the wait the next message could
    // still find no window in front.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bool boxed = false;
    const BoxAnswerer ok(10, [&boxed](QMessageBox& box) {
        boxed = true;
        box.accept();
    });
    port.show_message(UiPort::Box::Warning, QStringLiteral("Checking: Sally"));
    EXPECT_TRUE(boxed);
    // Still one entry: the second message went to the box alone, not to both places.
    EXPECT_EQ(notifier.told.size(), 1);
}

} // namespace
} // namespace orv::ui::test
