#include "ui/screenshot.h"

#include "assist/doors/doors.h"
#include "setup/installer.h"
#include "ui/main_window.h"
#include "ui/test_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QWidget>

namespace orv::ui {

namespace {

void settle() {
    // Layouts settle in rounds: each round's geometry posts the next round's requests.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

} // namespace

bool save_screenshot(QWidget* widget, const QString& png_path) {
    if (!widget) return false;
    // Pending layout and paint work first, or a window just switched shows its old shape.
    settle();
    const QPixmap picture = widget->grab();
    return !picture.isNull() && picture.save(png_path, "PNG");
}

bool save_window_pictures(Tagentpnl& window, Installer& installer, const QString& dir) {
    QDir().mkpath(dir);
    const QDir out(dir);
    bool ok = true;
    window.set_docked(false);
    window.open_panel(Panel::None);
    ok &= save_screenshot(&window, out.filePath(QStringLiteral("window-undocked.png")));
    const struct {
        Panel panel;
        const char* file;
    } panels[] = {
        {Panel::Me, "panel-personal.png"},       {Panel::Agent, "panel-assistant.png"},
        {Panel::Server, "panel-server.png"},     {Panel::Commands, "panel-cmds.png"},
        {Panel::Tasks, "panel-tasks.png"},       {Panel::Item, "panel-items.png"},
        {Panel::Controls, "panel-controls.png"}, {Panel::Test, "panel-test.png"},
        {Panel::Support, "panel-runtime.png"},   {Panel::Watch, "panel-watch.png"},
        {Panel::Company, "panel-company.png"},
    };
    for (const auto& p : panels) {
        window.open_panel(p.panel);
        ok &= save_screenshot(&window, out.filePath(QLatin1String(p.file)));
    }
    // The test panel once more, with a CmdMsg to the home's own Assistant tried.
    if (auto* test = qobject_cast<TestPanel*>(window.panel(Panel::Test))) {
        const Settings& s = window.doors().agent.settings();
        window.open_panel(Panel::Test);
        test->editor()->setPlainText(s.agent_name + u'\n' + s.agent_code +
                                     QStringLiteral("\nemail Ann Smith <ann@example.com>\n"
                                                    "about your quote\nreply\nmsg Thank you for "
                                                    "calling, here is the information you asked "
                                                    "for.\nend"));
        test->test_testClick();
        ok &= save_screenshot(&window, out.filePath(QStringLiteral("panel-test-reply.png")));
        test->test_clearClick();
    }
    window.open_support(true);
    ok &= save_screenshot(&window, out.filePath(QStringLiteral("panel-outmsg.png")));
    window.open_log_panel();
    ok &= save_screenshot(&window, out.filePath(QStringLiteral("panel-logs.png")));
    window.open_panel(Panel::None);
    window.set_docked(true);
    ok &= save_screenshot(&window, out.filePath(QStringLiteral("window-docked.png")));
    // Last: on a new home the wizard is open already, and it would stand in front of the rest.
    window.set_docked(false);
    if (!installer.wizard.open()) installer.wizard.reopen();
    window.open_panel(Panel::None);
    ok &= save_screenshot(&window, out.filePath(QStringLiteral("wizard-welcome.png")));
    return ok;
}

} // namespace orv::ui
