/*
 * Carries out the --set, --get and --check-servers runs and returns their exit status. Each run
 * opens the data home, loads an engine on it through LoadedHome with checking stopped, and then
 * works through the engine's setup side; results go to `out` and complaints to `err`. run_set is
 * the one that calls save_settings, and it alone takes the SingleInstance guard. It checks names
 * first, then the guard, then reads passwords, and saves only when no value was refused.
 */
#include "app/setup_modes.h"

#include "app/installation.h"
#include "app/modes.h"
#include "app/single_instance.h"
#include "assist/engine.h"
#include "setup/server_check.h"
#include "setup/settings_by_name.h"
#include "setup/setup_state.h"

#include <QFile>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace orv {
namespace {

// A password given as "-": typed without echo on a terminal, else one line of standard input.
bool read_password(const QString& name, QString& into, QTextStream& err) {
    // Piped input gets no prompt, and its settings are not touched.
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        err << name << ": " << Qt::flush;
        ::tcgetattr(STDIN_FILENO, &saved);
        // Only ECHO is cleared in the copy, so line editing still works and Enter still ends the
        // line; `saved` stays as it was, to be put back afterwards.
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    bool got = false;
    // Stops after one line, so several passwords given as - take successive lines of the same
    // input. `got` tells an empty line, which is accepted as an empty password, from input that
    // has already ended.
    for (int c; (c = std::getchar()) != EOF;) {
        got = true;
        if (c == '\n') break;
        line += char(c);
    }
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so the cursor is still on the prompt's line.
        err << "\n" << Qt::flush;
    }
    // Input with CR LF line ends would otherwise leave a CR at the end of the password.
    if (line.endsWith('\r')) line.chop(1);
    if (!got) {
        err << "orvane: " << name << "=-: no password on standard input\n";
        return false;
    }
    into = QString::fromUtf8(line);
    return true;
}

// An engine on the home as --try has one: no timer, no changes to the desktop.
struct LoadedHome {
    // The engine is built from `ui` and `screens`, so it has to stay the last member: members are
    // constructed in declaration order and destroyed in reverse.
    explicit LoadedHome(const QString& home) : engine(DataHome(home), ui, screens.ports()) {}
    // Kept apart from the constructor so that a caller can set engine fields first, as run_set
    // does with apply_system_changes.
    void start() {
        engine.FormCreate();
        engine.run().stop_checking();
    }
    RecordingUi ui;
    // No wizard runs without a window.
    SetupState screens;
    Engine engine;
};

} // namespace

int run_set(const Options& o, QTextStream& out, QTextStream& err) {
    QList<SettingChange> changes;
    bool understood = true;
    for (const QString& text : o.set) {
        // The first = splits, so a value may hold more of them: A.B=x=y gives the name A.B and the
        // value x=y. A.B= gives an empty value.
        const qsizetype eq = text.indexOf(u'=');
        QString why;
        const SettingsKey* key = SettingsByName::find(eq < 0 ? text : text.left(eq), &why);
        if (!key) {
            err << "orvane: " << why << "\n";
            understood = false;
        } else if (eq < 0) {
            err << "orvane: --set " << text << ": give the value as " << text << "=VALUE\n";
            understood = false;
        } else {
            changes.append({key, text.mid(eq + 1)});
        }
    }
    // The loop goes on after a mistake so that one run reports them all. Leaving here, before
    // open_home, means a mistyped name creates no data home.
    if (!understood) return 2;

    QString home;
    if (!open_home(o, home)) return 2;
    // A running copy would write its own settings over these at its next save.
    SingleInstance guard(home);
    // True covers two cases: an error text means the guard could not be set up (status 2), no text
    // means another copy holds the home (status 3). On success `guard` keeps the lock until the
    // function returns, so it also covers the save.
    if (guard.CheckPrevious(SingleInstance::Raise::No)) {
        if (!guard.error().isEmpty()) {
            err << "orvane: " << guard.error() << "\n";
            return 2;
        }
        const qint64 pid = guard.holder_pid();
        err << "orvane: another copy is running on " << home
            << (pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString())
            << "; end it first, or change the settings in its window\n";
        return kExitAnotherCopy;
    }

    // Passwords are asked for only once the home is known to be free, and the typed text replaces
    // the "-" in the change itself.
    for (SettingChange& c : changes) {
        if (SettingsByName::is_password(*c.key) && c.value == QLatin1String("-")) {
            if (!read_password(SettingsByName::name_of(*c.key), c.value, err)) return 2;
        } else if (SettingsByName::is_password(*c.key) && !c.value.isEmpty()) {
            err << "orvane: note: other users of this computer can see a password given on the "
                   "command line; give "
                << SettingsByName::name_of(*c.key) << "=- to type it or pipe it in\n";
        }
    }

    LoadedHome h(home);
    // The start at logon follows the switch at once, from an installed program only.
    bool autostart = false;
    for (const SettingChange& c : changes)
        autostart = autostart || c.key->flag == &Settings::support_startup;
    h.engine.apply_system_changes = autostart && running_installed_program();
    h.start();

    SettingsByName names(h.engine.setup().core(), h.engine.setup().reactions(),
                         h.engine.setup().dialup_entries());
    // A refusal returns before save_settings, so whatever was changed in memory goes away with
    // `h`.
    const QStringList refused = names.apply(changes);
    if (!refused.isEmpty()) {
        for (const QString& line : refused)
            err << "orvane: " << line << "\n";
        err << "orvane: nothing was saved\n";
        return 2;
    }
    // Loading may already have added warnings. With 2 before the save and 3 after it, mid(2) below
    // leaves just the new one.
    const qsizetype warned = h.engine.run().warning_lines().size();
    try {
        h.engine.setup().core().save_settings(QStringLiteral("SET"));
    } catch (const std::exception& e) {
        err << "orvane: the settings could not be saved: " << e.what() << "\n";
        return 2;
    }
    const QStringList warnings = h.engine.run().warning_lines().mid(warned);
    for (const QString& line : warnings) {
        // A password that could not be stored shows up as a warning, not as an exception, so it
        // needs this second check.
        if (!line.contains(QLatin1String("[SCFG_e2]"))) continue;
        err << "orvane: " << line << "\n";
        err << "orvane: the other settings were saved; the password was not\n";
        return 2;
    }
    // Prints the values as they stand after the save, not the text that was given.
    for (const SettingChange& c : changes)
        out << SettingsByName::name_of(*c.key) << '=' << names.value(*c.key) << "\n";
    return 0;
}

// Every name is looked up before anything is printed, so an unknown one gives no partial output.
// No guard is taken, so another running copy does not stop this run.
int run_get(const Options& o, QTextStream& out, QTextStream& err) {
    QList<const SettingsKey*> keys;
    for (const QString& name : o.get) {
        QString why;
        const SettingsKey* key = SettingsByName::find(name, &why);
        if (!key) {
            err << "orvane: " << why << "\n";
            return 2;
        }
        keys << key;
    }
    QString home;
    if (!open_home(o, home)) return 2;
    LoadedHome h(home);
    h.start();
    const SettingsByName names(h.engine.setup().core(), h.engine.setup().reactions(),
                               h.engine.setup().dialup_entries());
    for (const SettingsKey* key : keys)
        out << names.value(*key) << "\n";
    return 0;
}

int run_check_servers(const Options& o, QTextStream& out, QTextStream& err) {
    QString home;
    if (!open_home(o, home)) return 2;
    LoadedHome h(home);
    h.start();
    // The signals are connected before run(), and each line is flushed so that it shows while the
    // check goes on.
    ServerCheck check(h.engine.setup().streams());
    QObject::connect(&check, &ServerCheck::trying, &check, [&out](const QString& server) {
        out << "Checking " << server << "...\n" << Qt::flush;
    });
    QObject::connect(&check, &ServerCheck::found, &check, [&out](const ServerFinding& f) {
        out << "  " << finding_line(f) << "\n" << Qt::flush;
    });
    const ServerCheckReport report = check.run(h.engine.setup().core().settings);
    if (report.passed()) {
        out << "Both servers work with these settings; nothing was sent.\n";
        return 0;
    }
    int failed = 0;
    // The comparison adds 1 for a failed finding and 0 for any other.
    for (const ServerFinding& f : report.findings)
        failed += f.outcome == ServerFinding::Outcome::Failed;
    err << "orvane: " << failed << (failed == 1 ? " step failed" : " steps failed")
        << " (FAILED above): a mail pass would stop there; nothing was sent\n";
    return 1;
}

} // namespace orv
