#include "ui/screenshot.h"

#include "assist/doors/doors.h"
#include "setup/installer.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace orv::ui {

bool save_screenshot(QWidget* widget, const QString& png_path) {
    if (!widget) return false;
    // Pending layout and paint work first, or a window just switched shows its old shape.
    QCoreApplication::processEvents();
    const QPixmap picture = widget->grab();
    return !picture.isNull() && picture.save(png_path, "PNG");
}

namespace {

// A CmdMsg of the loaded Assistant, as an owner would try one.
QString sample_cmdmsg(const Settings& s) {
    return s.agent_name + QStringLiteral("\n") + s.agent_code +
           QStringLiteral("\nemail bob.jones@example.com\nname bob jones\ncompany jones "
                          "hardware\nabout the W-100 you asked about\nasme\nuse W-100\nnewprice "
                          "99.50\nnewdelivery two weeks\ndo quote\ndo terms\nattach "
                          "brochure.pdf\nmsg Best regards, [me]\nend\n");
}

void click(QWidget& in, const char* name) {
    if (auto* b = in.findChild<QAbstractButton*>(QLatin1String(name))) b->click();
}

} // namespace

void take_screenshots(Tagentpnl& window, Installer& installer, const QString& dir) {
    QDir().mkpath(dir);
    // Each step waits for the one before to be painted.
    struct Run {
        std::vector<std::function<void()>> steps;
        size_t next = 0;
        bool ok = true;
    };
    auto run = std::make_shared<Run>();
    auto shot = [run, &window, dir](const char* file) {
        const bool saved = save_screenshot(&window, dir + u'/' + QLatin1String(file));
        if (!saved) std::fprintf(stderr, "orvane: could not save %s/%s\n", qPrintable(dir), file);
        run->ok = run->ok && saved;
    };
    Wizard& wizard = installer.wizard;
    run->steps = {
        [&window] {
            window.open_panel(Panel::Me);
            click(window, "show_ctrl_panel");
        },
        [shot] { shot("window-undocked.png"); },
        [&window] { window.set_docked(true); },
        [shot] { shot("window-docked.png"); },
        [&window] {
            window.set_docked(false);
            window.open_panel(Panel::Test);
            if (auto* memo = window.findChild<QPlainTextEdit*>(QStringLiteral("test_memo")))
                memo->setPlainText(sample_cmdmsg(window.doors().me.settings()));
            click(window, "test_test");
        },
        [shot] { shot("test-panel.png"); },
        [&window, &wizard] {
            if (!wizard.open()) wizard.reopen();
            window.open_panel(Panel::None);
        },
        [shot] { shot("wizard-welcome.png"); },
        [run] {
            // quit() would close the window and ask the closing questions.
            QCoreApplication::exit(run->ok ? 0 : 2);
        },
    };
    auto step = std::make_shared<std::function<void()>>();
    *step = [run, step, &window] {
        if (run->next >= run->steps.size()) return;
        run->steps[run->next++]();
        QTimer::singleShot(400, &window, *step);
    };
    // Start-up's own painting first.
    QTimer::singleShot(1500, &window, *step);
}

} // namespace orv::ui
