#include "app/display_guard.h"
#include "app/guarded_app.h"
#include "app/installation.h"
#include "app/modes.h"
#include "app/options.h"
#include "app/setup_modes.h"
#include "app/single_instance.h"
#include "assist/engine.h"
#include "setup/installer.h"
#include "ui/main_window.h"
#include "ui/qt_ui_port.h"
#include "ui/screenshot.h"
#include "ui/splash.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>

using namespace orv;

namespace {

int run_window(const Options& o, int argc, char** argv) {
    DisplayGuard display;
    GuardedApp<QApplication> app(argc, argv);
    display.release();
    QString home;
    if (!open_home(o, home)) return 2;

    // 1. One copy per data home.
    SingleInstance guard(home);
    if (guard.CheckPrevious()) {
        if (!guard.error().isEmpty()) {
            QApplication::beep();
            std::fprintf(stderr, "orvane: %s\n", qPrintable(guard.error()));
            return 2;
        }
        return 0;
    }

    // 2. The splash, painted before the engine builds itself.
    ui::Tsplashscreen splash;
    splash.show();
    QCoreApplication::processEvents();

    // 3. The application title, and the icon and launcher the desktop shows it by.
    QApplication::setApplicationName(QStringLiteral("Orvane Assist"));
    // No display name: the desktop would add it to every caption ("Orvane [working...] -
    // Orvane Assist").
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/org.orvane.Assist.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvane.Assist"));

    // 4. The main form.
    ui::QtUiPort port;
    SetupState setup_state;
    Engine engine{DataHome(home), port, setup_state.ports()};
    Installer installer(engine.doors(), setup_state);
    // Pictures for the docs, and a build tree's program, leave the start at logon alone.
    engine.apply_system_changes = o.screenshots.isEmpty() && running_installed_program();
    ui::Tagentpnl window(engine, installer);
    port.attach(&window, &splash);
    QObject::connect(&guard, &SingleInstance::raise_requested, &window,
                     [&port] { port.raise_window(); });
    window.show();
    engine.FormCreate();

    // 5. The program-wide handler, only now that the form exists.
    app.handler = &engine.run().error_handler();
    engine.run().error_handler().installed = true;

    if (!o.screenshots.isEmpty()) {
        // quit() would close the window and ask the close questions.
        QTimer::singleShot(1500, &window, [&] {
            QCoreApplication::exit(ui::save_window_pictures(window, installer, o.screenshots) ? 0
                                                                                              : 1);
        });
    }

    // 6. The message loop.
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    // Every folder and file the program makes is the owner's alone: the data home holds mail,
    // addresses and passwords.
    ::umask(077);
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const Options o = parse_options(args);
    if (!o.error.isEmpty()) {
        std::fprintf(stderr, "orvane: %s\n%s", qPrintable(o.error), qPrintable(usage_text()));
        return 2;
    }
    if (o.help) {
        std::fputs(qPrintable(usage_text()), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("Orvane Assist %s\n", ORVANE_VERSION);
        return 0;
    }
    if (o.try_mode) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        return run_try(o, out, err);
    }
    if (!o.set.isEmpty() || !o.get.isEmpty() || o.check_servers) {
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        if (!o.set.isEmpty()) return run_set(o, out, err);
        if (!o.get.isEmpty()) return run_get(o, out, err);
        return run_check_servers(o, out, err);
    }
    if (o.headless) return run_headless(o, argc, argv);
    return run_window(o, argc, argv);
}
