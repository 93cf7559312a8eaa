#include "app/modes.h"

#include "app/guarded_app.h"
#include "app/single_instance.h"
#include "app/switch_notes.h"
#include "assist/engine.h"
#include "core/clock.h"
#include "core/text.h"
#include "setup/setup_state.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace orv {

bool open_home(const Options& o, QString& home_path) {
    const DataHome home(DataHome::resolve(o.home));
    QString why;
    if (!home.ensure(&why)) {
        std::fprintf(stderr, "orvane: %s\n", qPrintable(why));
        return false;
    }
    home_path = home.path();
    return true;
}

QString try_output(const QStringList& reply, const QString& status, const QString& errors) {
    QString out;
    for (const QString& l : split_lines(reply.join(QStringLiteral("\r\n"))))
        out += l + u'\n';
    out += QStringLiteral("Status: ") + status + u'\n';
    for (const QString& l : split_lines(QStringLiteral("Errors:") + errors))
        out += l + u'\n';
    return out;
}

namespace {

// Nonzero when this run may not use the home: another copy runs on it (kExitAnotherCopy) or its
// guard cannot be set up (2); `why` is then the line for standard error.
int claim_home(SingleInstance& guard, const QString& home, QString& why) {
    if (!guard.CheckPrevious(SingleInstance::Raise::No)) return 0;
    if (!guard.error().isEmpty()) {
        why = guard.error();
        return 2;
    }
    const qint64 pid = guard.holder_pid();
    why = QStringLiteral("another copy is running on %1").arg(home) +
          (pid > 0 ? QStringLiteral(" (process %1)").arg(pid) : QString());
    return kExitAnotherCopy;
}

} // namespace

int run_try(const Options& o, QTextStream& out, QTextStream& err) {
    QByteArray bytes;
    if (o.try_file == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            err << "orvane: cannot read standard input\n";
            return 2;
        }
        bytes = in.readAll();
    } else {
        QFile in(o.try_file);
        if (!in.open(QIODevice::ReadOnly)) {
            err << "orvane: cannot read " << o.try_file << ": " << in.errorString() << "\n";
            return 2;
        }
        bytes = in.readAll();
    }
    QString home;
    if (!open_home(o, home)) return 2;
    // A system command tried here changes the home (msgsend, fwd_on ...): never behind the back
    // of the copy that runs on it.
    SingleInstance guard(home);
    QString why;
    if (const int refused = claim_home(guard, home, why)) {
        err << "orvane: " << why << "\n";
        return refused;
    }
    RecordingUi ui;
    // No wizard runs without a window.
    SetupState screens;
    Engine engine{DataHome(home), ui, screens.ports()};
    engine.apply_system_changes = false;
    engine.FormCreate();
    engine.run().stop_checking();
    const TryResult r = engine.try_message(QString::fromUtf8(bytes));
    out << try_output(r.reply, r.status, r.errors);
    out.flush();
    return 0;
}

namespace {
int g_signal_pipe[2] = {-1, -1};

void on_signal(int signal) {
    const char c = char(signal);
    [[maybe_unused]] auto n = ::write(g_signal_pipe[1], &c, 1);
}

void say(const QString& line) {
    std::fprintf(stderr, "orvane: %s %s\n",
                 qPrintable(clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
                 qPrintable(line));
    std::fflush(stderr);
}

// One line on standard error for each change of the status line; the countdown is told once, as
// the time of the next check.
class StatusLog {
public:
    explicit StatusLog(const Displays& d) : d_(d) {}
    void changed() {
        const QString line = d_.status_mode == Displays::Mode::Countdown
                                 ? QStringLiteral("next check at ") + d_.next_check
                                 : d_.status_line;
        if (line == last_) return;
        last_ = line;
        say(line);
    }

private:
    const Displays& d_;
    QString last_;
};
// A run that will read or answer nothing says why, instead of ending or waiting in silence.
void tell_idle_switches(const Engine& engine, const Options& o) {
    for (const QString& line : idle_switch_notes(engine.doors().controls.settings(), o)) {
        if (o.once) {
            std::fprintf(stderr, "orvane: %s\n", qPrintable(line));
            std::fflush(stderr);
        } else {
            say(line);
        }
    }
}
} // namespace

// One mail pass, then the end of the run. Nothing may leave silently: what is still in the
// outbox is listed with its ID and status.
int run_once(Engine& engine) {
    RunDoor& run = engine.run();
    run.stop_checking();
    QString code;
    try {
        code = engine.mail_pass_once();
    } catch (const std::exception& e) {
        run.error_handler().handle(QString::fromLocal8Bit(e.what()));
        std::fprintf(stderr, "orvane: the mail pass failed: %s\n", e.what());
        code = QStringLiteral("EAP1");
    }
    int left = 0;
    for (const OutMsg& m : run.outbox()) {
        if (m.status == OutStatus::None) continue; // a removed entry
        ++left;
        std::fprintf(stderr, "orvane: left in the outbox: ID %d, status %s, to %s, subject %s\n",
                     m.msgID, qPrintable(out_status_word(m.status)), qPrintable(m.msgto),
                     qPrintable(m.subj));
    }
    if (left > 0) std::fprintf(stderr, "orvane: %d message(s) left in the outbox\n", left);
    // Settings that the pass changed (counters, checking turned off) are kept.
    run.save_settings(QStringLiteral("orvane --once --> SCFG"));
    try {
        engine.shutdown();
    } catch (const FileError& e) {
        std::fprintf(stderr, "orvane: %s\n", e.what());
    }
    if (!code.isEmpty()) {
        std::fprintf(stderr, "orvane: the mail pass stopped: [%s]\n", qPrintable(code));
        if (!run.last_reason().isEmpty())
            std::fprintf(stderr, "orvane: reason: %s\n", qPrintable(run.last_reason()));
        for (const QString& line : run.warning_lines())
            std::fprintf(stderr, "orvane: %s\n", qPrintable(line));
        std::fprintf(stderr,
                     "orvane: the logs are in %s (log_server.txt, log_warn.txt, debug.txt)\n",
                     qPrintable(run.home_path()));
        return 1;
    }
    return 0;
}

int run_headless(const Options& o, int argc, char** argv) {
    GuardedApp<QCoreApplication> app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Orvane Assist"));
    QString home;
    if (!open_home(o, home)) return 2;

    SingleInstance guard(home);
    QString why;
    if (const int refused = claim_home(guard, home, why)) {
        std::fprintf(stderr, "orvane: %s\n", qPrintable(why));
        return refused;
    }

    RecordingUi ui;
    ui.echo = true;
    ui.keep_record = false;
    SetupState screens;
    Engine engine{DataHome(home), ui, screens.ports()};
    // Only the window's first start and the owner's switch set up the start at logon: a cron job
    // or a service must not point the desktop at whatever build it ran from.
    engine.apply_system_changes = false;
    RunDoor& run = engine.run();
    QObject::connect(&guard, &SingleInstance::raise_requested, &app, [&run] {
        run.trace(QStringLiteral("another copy asked for the window; running headless"));
    });

    if (::pipe(g_signal_pipe) != 0) {
        std::perror("orvane: pipe");
        return 2;
    }
    // A pass in progress is finished before the run ends: its replies go out and its mailbox
    // deletions are committed, so nothing it took from the mailbox is lost.
    QTimer end_after_pass;
    end_after_pass.setInterval(200);
    QObject::connect(&end_after_pass, &QTimer::timeout, &app, [&run] {
        if (!run.in_pass()) QCoreApplication::quit();
    });
    QSocketNotifier notifier(g_signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&run, &end_after_pass] {
        char c = 0;
        [[maybe_unused]] auto n = ::read(g_signal_pipe[0], &c, 1);
        if (c == SIGUSR1) {
            say(QStringLiteral("read now"));
            run.read_now();
            return;
        }
        run.stop_checking();
        if (!run.in_pass()) {
            QCoreApplication::quit();
            return;
        }
        if (end_after_pass.isActive()) return;
        say(QStringLiteral("ending once the mail pass in progress is done"));
        run.request_stop();
        end_after_pass.start();
    });
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    if (!o.once) sigaction(SIGUSR1, &sa, nullptr);

    StatusLog status(run.displays());
    if (!o.once)
        QObject::connect(&run.displays(), &Displays::changed, &app,
                         [&status] { status.changed(); });

    if (!o.once) say(QStringLiteral("running: ") + home);
    engine.FormCreate();
    app.handler = &run.error_handler();
    run.error_handler().installed = true;
    tell_idle_switches(engine, o);

    if (o.once) return run_once(engine);

    app.exec();
    try {
        engine.shutdown();
    } catch (const FileError& e) {
        std::fprintf(stderr, "orvane: %s\n", e.what());
    }
    say(QStringLiteral("stopped"));
    return 0;
}

} // namespace orv
