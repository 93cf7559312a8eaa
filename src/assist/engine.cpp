#include "assist/engine.h"

#include "core/text.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>

namespace orv {

Connections system_connections() {
    return Connections{make_system_dialer(), std::make_unique<InterfaceWatcher>()};
}

Engine::Engine(const DataHome& home, UiPort& ui, SetupPorts setup, Connections c)
    : wires_(*this), core(home, ui, wires_.settings, settings), outbox(core),
      error_handler(core, wires_.recovery), protected_files(core, wires_.files), labels(core),
      reactions(wires_.start_at_logon), tasks(core, protected_files), items(core, disk_writer()),
      attachments(core), variables(core),
      keys(core, tasks, items, variables, wires_.key_sources, wires_.key_sources),
      listings(core, outbox, labels, variables, tasks, attachments, protected_files),
      admin(core, reactions, mail), system_commands(core, outbox, listings, admin, setup.etest),
      executor(core, keys, variables, tasks, items, attachments, system_commands),
      decoder(core, labels, executor, variables, keys, outbox, tasks, wires_.roster),
      clones(settings, core, roster_state, tasks),
      data_file(settings, core, labels, roster_state, reactions, secrets, wires_.roster,
                wires_.dialup, clones),
      first_run_files(settings, core, labels, data_file, tasks, variables),
      roster(core, roster_state, data_file, labels, tasks), counters(core),
      mail_wiring(core, setup), mail(core, outbox, decoder, mail_wiring.ports()),
      connections(std::move(c)), schedule(core, labels, attachments, roster_state, cycle_state,
                                          displays, connectivity, setup.screens),
      connectivity(core, *connections.dialer, *connections.watcher, displays, cycle_state,
                   reactions, cycle),
      cycle(core, cycle_state, displays, connectivity, schedule, roster, roster_state, mail, outbox,
            reactions, mail_wiring.counter),
      task_file_saver(&wires_.task_files) {
    attachments.use_templates(protected_files, keys, executor);
    data_file.fingerprint_id = installation_id(home);
    task_timer.setInterval(1000);
    connect(&task_timer, &QTimer::timeout, this, &Engine::task_tick);
}

QString Engine::installation_id(const DataHome& home) {
    // Fixed per installation: this machine and this data home.
    const QByteArray seed = QSysInfo::machineUniqueId() + '/' + home.path().toUtf8();
    return QStringLiteral("OV-") +
           QString::fromLatin1(
               QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(12))
               .toUpper();
}

QByteArray Engine::file_passphrase() {
    const QString path = SecretStore::default_key_dir() + QStringLiteral("/file-passphrase");
    // Asked for every CmdMsg's tasks: read again only when the file changed.
    static QString read_path;
    static FileStamp read_stamp;
    static QByteArray read_value;
    const FileStamp stamp = file_stamp(path);
    if (!stamp.exists) return {};
    if (path == read_path && stamp == read_stamp) return read_value;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray p = f.readAll();
    while (p.endsWith('\n') || p.endsWith('\r'))
        p.chop(1);
    read_path = path;
    read_stamp = stamp;
    read_value = p;
    return p;
}

void Engine::progress(int steps) {
    for (int i = 0; i < steps; ++i)
        emit core.window.progress_stepped();
}

void Engine::FormCreate() {
    // 1. Flags; each CmdMsg makes its own work state.
    core.flags.starting = true;
    core.flags.first_tick = true;
    core.flags.closing = false;
    progress(2);
    // 2. Gateway fields.
    progress(2);
    // 3. A fresh trace log; the data home is fixed at construction.
    core.logs.testmemo.clear();
    progress(2);
    // 4. The default action list.
    core.trace(QStringLiteral("[SU --> SDA]"));
    labels.SDA();
    core.trace(QStringLiteral("[SU <-- SDA]"));
    progress(2);
    // 5. The outbox as the last run left it on disk.
    outbox.clear();
    outbox.load_journal();
    progress(2);
    // 6. The dial-up entries.
    connectivity.DRAS();
    progress(2);
    // 7. The Assistant's file set; a missing data file marks a first run.
    first_run_files.AS();
    progress(2);
    // 8. System texts, 9. variables, 10. settings.
    tasks.texts.load_system_texts();
    progress(2);
    variables.load_variables();
    progress(2);
    data_file.RCFG();
    connectivity.DRAS();
    progress(2);
    // 11. Tasks.
    emit core.window.wait_shown(QStringLiteral("processing..."));
    tasks.texts.load_system_texts();
    tasks.store.read_user_tasks();
    emit core.window.wait_hidden();
    progress(2);
    // 12. The window.
    emit core.window.layout_requested();
    progress(2);
    // 13. Item catalogue and attachment list.
    items.load_catalogue();
    attachments.rebuild_attachment_index();
    progress(2);
    // 14. Docked or in front.
    emit core.window.docked_changed(core.settings.support_docked);
    progress(2);
    // 15. A checking interval is always chosen: the second entry, "5 minutes".
    if (core.settings.Ctrl_combo < 0) core.store.change([](Settings& s) { s.Ctrl_combo = 1; });
    schedule.shown_interval = core.settings.Ctrl_combo;
    schedule.SCHK();
    progress(2);
    // 16. The install wizard on a first run (a window opens it; a run without one has none).
    if (first_run()) emit window_door_.wizard_requested();
    progress(2);
    // 17. Connection state, 18. status displays.
    connectivity.refresh_online();
    progress(2);
    progress(2);
    // 19. The chosen label set becomes the action list.
    labels.load_set(false);
    progress(2);
    mail.test_gateways();
    // 20. The roster, the main account, the sub-assistants.
    roster.GAL();
    clones.take_main_account_copy();
    roster.list_sub_assistants();
    progress(2);
    // 21. Large fonts.
    UiPort& ui = *core.ui;
    if (ui.screen_dpi() == 120) {
        ui.beep();
        ui.show_message(
            UiPort::Box::Warning,
            QStringLiteral("Warning - You have Window`s large fonts enabled or Screen "
                           "resolution set to higher than 96 PPI, Orvane Assist may not "
                           "display correctly!"));
    }
    progress(2);
    // 22. Running.
    core.flags.starting = false;
    progress(1);
    task_timer.start();
}

void Engine::task_tick() {
    schedule.tick();
}

bool Engine::FormClose() {
    UiPort& ui = *core.ui;
    core.flags.closing = true;
    // The whole pass over the Assistants counts: between two mailboxes the engine is still
    // on the stack of the pass, and the window must not go from under it.
    if (core.flags.busy || cycle.in_pass()) {
        ui.show_message(
            UiPort::Box::Info,
            QStringLiteral("Orvane is currently processing mail - please try again later."));
        core.flags.closing = false;
        return false;
    }
    if (ui.ask_yes_no(QStringLiteral("Save Current Orvane Settings before exiting?"))) {
        int top = 0, left = 0;
        ui.window_position(top, left);
        core.store.change([top, left](Settings& s) {
            s.window_top = QString::number(top);
            s.window_left = QString::number(left);
        });
        core.trace(QStringLiteral("AX --> SCFG"));
        emit core.window.wait_shown(QStringLiteral("saving"));
        data_file.SCFG();
        emit core.window.wait_hidden();
        core.trace(QStringLiteral("AX <-- SCFG"));
        const QString path =
            core.home.file(QStringLiteral("create/") + core.settings.agent_name + u'_' +
                           decoder.last_counter_value() + QStringLiteral(".log"));
        try {
            write_lines(path, core.logs.Agent_log.lines());
        } catch (const FileError&) {
            // Errors while closing reach no handler; say it here so the owner is not misled.
            core.warn(QStringLiteral("Error: Could not save the master log [%1] [AX1]").arg(path));
            ui.show_message(
                UiPort::Box::Error,
                QStringLiteral("Error: Could not save the master log [%1] [AX1]").arg(path));
        }
    }
    // The outbox is on disk: only what could not be kept there is lost by exiting.
    if (const int lost = outbox.unsaved(); lost > 0) {
        if (!ui.ask_yes_no(
                QStringLiteral("Caution! %1 message(s) in the outbox could not be saved to disk "
                               "and will be lost. Do you want to continue?")
                    .arg(lost))) {
            core.flags.closing = false;
            return false;
        }
    } else if (const int waiting = outbox.pending(); waiting > 0) {
        ui.show_message(
            UiPort::Box::Info,
            QStringLiteral("%1 message(s) stay in the outbox and go out at the next start.")
                .arg(waiting));
    }
    task_timer.stop();
    return true;
}

void Engine::shutdown() {
    task_timer.stop();
    // A cycle that was still waiting for its dial-up leaves no line up behind it.
    if (cycle.conntimer.isActive() && core.settings.dialup_mode &&
        !connectivity.ras_state_text.isEmpty() &&
        connectivity.ras_state_text != QLatin1String("Disconnected")) {
        QString word;
        connectivity.Rdconn(word);
    }
    cycle.conntimer.stop();
    mail.close_connections();
    core.store.write_back_message_ids();
    core.trace(QStringLiteral("orvane [end]"));
    core.logs.write_all();
}

QString Engine::mail_pass_once() {
    mail.clear_last_code();
    cycle.DMT();
    return mail.last_code();
}

TryResult Engine::try_message(const QString& text) {
    const Decoder::TestResult r = decoder.test(text);
    // One test is a pass of its own: the data file holds the ID it took.
    core.store.write_back_message_ids();
    return TryResult{r.reply, r.status, r.errors};
}

} // namespace orv
