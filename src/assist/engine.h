// The engine: owns every setting, list and record of the running program and brings them up and
// down in order. It knows nothing of widgets; it talks to a person through the UiPort.
#pragma once

#include "assist/administration.h"
#include "assist/connection_watcher.h"
#include "assist/connectivity.h"
#include "assist/counters.h"
#include "assist/data_file.h"
#include "assist/dialer.h"
#include "assist/displays.h"
#include "assist/engine_wires.h"
#include "assist/first_run.h"
#include "assist/mail_cycle.h"
#include "assist/mail_wiring.h"
#include "assist/roster.h"
#include "assist/schedule.h"
#include "assist/self_test_rows.h"
#include "assist/settings_edit.h"
#include "assist/switch_reactions.h"
#include "core/core.h"
#include "core/error_handler.h"
#include "core/outbox.h"
#include "core/protected_file.h"
#include "core/secrets.h"
#include "lang/attachments.h"
#include "lang/decoder.h"
#include "lang/executor.h"
#include "lang/items.h"
#include "lang/keys.h"
#include "lang/labels.h"
#include "lang/listings.h"
#include "lang/system_commands.h"
#include "lang/tasks.h"
#include "lang/variables.h"
#include "mail/mail_engine.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace orv {

// What the test panel shows for one CmdMsg.
struct TryResult {
    QStringList reply;
    QString status;
    QString errors;
};

// How the computer reaches the Internet: its phone book and its connection watcher.
struct Connections {
    std::unique_ptr<Dialer> dialer;
    std::unique_ptr<ConnectionWatcher> watcher;
};
// NetworkManager or the pppd peers, and the network interfaces.
Connections system_connections();

class Engine : public QObject {
    Q_OBJECT
public:
    Engine(const DataHome& home, UiPort& ui, Connections connections = system_connections());

private:
    // First: the parts below are handed these wires as they are built.
    EngineWires wires_;

public:
    Core core;
    Outbox outbox;
    GlobalErrorHandler error_handler;
    ProtectedFiles protected_files;
    Labels labels;
    RosterState roster_state;
    SwitchReactions reactions;
    SecretStore secrets;
    Tasks tasks;
    Items items;
    Attachments attachments;
    Variables variables;
    Keys keys;
    Listings listings;
    Administration admin;
    SelfTestRows self_test;
    SystemCommands system_commands;
    Executor executor;
    Decoder decoder;
    CloneMapping clones;
    DataFile data_file;
    FirstRun first_run_files;
    Roster roster;
    Counters counters;
    MailWiring mail_wiring;
    MailEngine mail;
    Connections connections;
    Displays displays;
    CycleState cycle_state;
    Schedule schedule;
    Connectivity connectivity;
    MailCycle cycle;
    // Every change the window makes to the settings goes through here.
    SettingsEdit settings_edit{core, cycle};

    // On only for the window of an installed program: every other run (a test, a build-tree run,
    // --screenshots, --try, --headless) leaves the desktop's start at logon alone.
    bool apply_system_changes = false;
    // Saves the task files for the panel saves that include them; a test may count them instead.
    TaskFileSaver* task_file_saver;

    // The start-up sequence (traced SU): every step, each followed by the splash's progress step.
    void FormCreate();
    // The close request (traced AX): false when it is refused (busy, or the owner said No).
    bool FormClose();
    // One tick of the checking timer.
    void task_tick();
    // Ends a run without a window: the logs go to their files.
    void shutdown();
    // Runs a CmdMsg as the test panel does; nothing is queued or sent.
    TryResult try_message(const QString& text);
    // One pass over every Assistant's mailboxes, as a cycle runs it once on-line. The last coded
    // failure of the pass, empty when it ran through.
    QString mail_pass_once();

    QTimer task_timer;
    bool first_run() const { return first_run_files.first_run; }

    static QString installation_id(const DataHome& home);
    // The passphrase of protected files: the owner's file in the per-user settings folder, else
    // the empty passphrase that every installation shares.
    static QByteArray file_passphrase();

private:
    void progress(int steps = 1);
};

} // namespace orv
