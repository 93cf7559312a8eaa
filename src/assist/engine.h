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
#include "assist/doors/doors.h"
#include "assist/doors/run_door.h"
#include "assist/doors/setup_door.h"
#include "assist/engine_wires.h"
#include "assist/first_run.h"
#include "assist/mail_cycle.h"
#include "assist/mail_wiring.h"
#include "assist/pass_watch.h"
#include "assist/roster.h"
#include "assist/schedule.h"
#include "assist/settings_edit.h"
#include "assist/setup_ports.h"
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

// How the computer reaches the Internet: its phone book and its connection watcher.
struct Connections {
    std::unique_ptr<Dialer> dialer;
    std::unique_ptr<ConnectionWatcher> watcher;
};
// NetworkManager or the pppd peers, and the network interfaces.
Connections system_connections();

namespace test {
class TestEngine;
}

// Its parts are its own: the window goes through the doors, a run without a window through
// run(), and the tests through TestEngine (tests/test_engine.h).
class Engine : public QObject {
    Q_OBJECT
public:
    // The set-up layer's ports are built before the engine, above it: the wizard and its
    // self-test.
    Engine(const DataHome& home, UiPort& ui, SetupPorts setup,
           Connections connections = system_connections());

    // On only for the window of an installed program: every other run (a test, a build-tree run,
    // --screenshots, --try, --headless) leaves the desktop's start at logon alone.
    bool apply_system_changes = false;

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

    bool first_run() const { return first_run_files.first_run; }

    // What the window's panels go through.
    const Doors& doors() const { return doors_; }
    RunDoor& run() { return run_door_; }
    SetupDoor& setup() { return setup_door_; }

    static QString installation_id(const DataHome& home);
    // The passphrase of protected files: the owner's file in the per-user settings folder, else
    // the empty passphrase that every installation shares.
    static QByteArray file_passphrase();

private:
    friend class test::TestEngine;
    friend class SettingsWire;
    friend class RecoveryWire;
    friend class ProtectedFilesWire;
    friend class KeySourcesWire;
    friend class RosterWire;
    friend class StartAtLogonWire;
    friend class DialupWire;
    friend class TaskFilesWire;

    void progress(int steps = 1);

    // First: the parts below are handed these wires as they are built.
    EngineWires wires_;

    // The loaded Assistant's settings: written only by the data file and SettingsEdit (and the
    // program's own changes through the data file's wire); every other part reads core.settings.
    Settings settings = DataFile::start_values();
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
    PassWatch pass_watch{core.window, displays};
    CycleState cycle_state;
    Schedule schedule;
    Connectivity connectivity;
    MailCycle cycle;
    // Every change the window makes to the settings goes through here.
    SettingsEdit settings_edit{settings, core, cycle};

    // Saves the task files for the panel saves that include them; a test may count them instead.
    TaskFileSaver* task_file_saver;

    QTimer task_timer;

    // Last: the doors, over the parts above.
    DoorCommon door_common_{core, settings_edit, error_handler, data_file, task_file_saver};
    EngineMeDoor me_door_{door_common_};
    EngineAgentDoor agent_door_{door_common_, roster_state};
    EngineServerDoor server_door_{door_common_, roster_state, connectivity, mail.socket_streams()};
    EngineCommandsDoor commands_door_{door_common_, labels, variables};
    EngineTasksDoor tasks_door_{door_common_, tasks};
    EngineTemplatesDoor templates_door_{door_common_, attachments, tasks, items};
    EngineItemsDoor items_door_{door_common_, items};
    EngineControlsDoor controls_door_{door_common_, schedule, reactions};
    EngineTestDoor test_door_{door_common_, decoder, mail.events, displays};
    EngineSupportDoor support_door_{door_common_, counters};
    EngineGatewaysDoor gateways_door_{door_common_, mail};
    EngineWatchDoor watch_door_{door_common_};
    EngineCompanyDoor company_door_{door_common_};
    EngineRosterDoor roster_door_{door_common_, roster, roster_state, reactions, mail};
    EngineLogsDoor logs_door_{door_common_, outbox};
    EngineHelpDoor help_door_{variables};
    EngineWindowDoor window_door_{door_common_, displays, reactions, schedule, cycle, connectivity};
    EngineRunDoor run_door_{core,  error_handler, displays, task_timer, schedule,
                            cycle, data_file,     outbox,   mail};
    EngineSetupDoor setup_door_{core, reactions, connectivity.entries, mail.socket_streams()};
    EngineWizardDoor wizard_door_{door_common_, labels, clones, connectivity, displays, task_timer};
    EngineSelfTestDoor self_test_door_{door_common_, connectivity,          schedule,  reactions,
                                       labels,       mail.socket_streams(), task_timer};
    Doors doors_{me_door_,        agent_door_,  server_door_,   commands_door_,  tasks_door_,
                 templates_door_, items_door_,  controls_door_, test_door_,      support_door_,
                 gateways_door_,  watch_door_,  company_door_,  roster_door_,    logs_door_,
                 help_door_,      window_door_, wizard_door_,   self_test_door_, *core.ui};
};

} // namespace orv
