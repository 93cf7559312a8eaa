// The engine's wires: each class answers one interface that a part of a lower layer (or a part
// built earlier) asks through, by handing the call to the engine part that owns the answer. They
// are built before every part they serve, so a part may keep the reference from its constructor
// on; they only call through once the engine is built.
#pragma once

#include "assist/settings_keys.h"
#include "assist/switch_reactions.h"
#include "core/error_handler.h"
#include "core/protected_file.h"
#include "core/settings.h"
#include "lang/roster_port.h"
#include "lang/stores.h"

namespace orv {

class Engine;

// The settings store of the shared state: the data file.
class SettingsWire : public SettingsStore {
public:
    explicit SettingsWire(Engine& engine) : engine_(engine) {}
    // Saves the settings through the data file.
    void SCFG() override;
    // Reads the settings through the data file.
    void RCFG() override;
    void keep_message_id() override;
    void write_back_message_ids() override;

protected:
    // The engine's settings, which the data file fills.
    Settings& writable() override;

private:
    Engine& engine_;
};

// After a failure no stage caught: the mail cycle and the schedule.
class RecoveryWire : public ErrorRecovery {
public:
    explicit RecoveryWire(Engine& engine) : engine_(engine) {}
    void reset_mail_cycle() override;
    void set_last_check_minute(int minute) override;

private:
    Engine& engine_;
};

// The protected files' attachment index and the installation's passphrase.
class ProtectedFilesWire : public ProtectedFileNeeds {
public:
    explicit ProtectedFilesWire(Engine& engine) : engine_(engine) {}
    void rebuild_attachment_index() override;
    QString find_attachment(const QString& name) override;
    QByteArray passphrase() override;

private:
    Engine& engine_;
};

// The keys' text expansion (the executor) and the message counter (the counters).
class KeySourcesWire : public TextExpander, public CounterStore {
public:
    explicit KeySourcesWire(Engine& engine) : engine_(engine) {}
    // Text expansion, by the executor.
    QString CVM(WorkState& ws, const QString& text) override;
    // The CmdMsg's counter value, by the counters.
    QString GCV(WorkState& ws) override;

private:
    Engine& engine_;
};

// The roster, for the decoder's identification and the data file's rebuild after a save.
class RosterWire : public RosterPort {
public:
    explicit RosterWire(Engine& engine) : engine_(engine) {}
    // Identifies the Assistant a CmdMsg names, by the roster.
    bool IVA(const QString& name, const QString& code, QString& problems) override;
    // Rebuilds the roster lists, by the roster.
    void GAL() override;

private:
    Engine& engine_;
};

// The autostart entry of the desktop, unless the run must leave the desktop alone.
class StartAtLogonWire : public StartAtLogon {
public:
    explicit StartAtLogonWire(Engine& engine) : engine_(engine) {}
    void set_start_at_logon(bool on) override;

private:
    Engine& engine_;
    QString told_other_home_;
};

// The phone book as the connectivity last read it.
class DialupWire : public DialupEntries {
public:
    explicit DialupWire(Engine& engine) : engine_(engine) {}
    QStringList dialup_entries() const override;

private:
    Engine& engine_;
};

// What the owner's and the Assistant's panel saves include: the task files.
class TaskFileSaver {
public:
    virtual ~TaskFileSaver() = default;
    virtual void save_task_files() = 0;
};

class TaskFilesWire : public TaskFileSaver {
public:
    explicit TaskFilesWire(Engine& engine) : engine_(engine) {}
    void save_task_files() override;

private:
    Engine& engine_;
};

struct EngineWires {
    explicit EngineWires(Engine& engine)
        : settings(engine), recovery(engine), files(engine), key_sources(engine), roster(engine),
          start_at_logon(engine), dialup(engine), task_files(engine) {}

    SettingsWire settings;
    RecoveryWire recovery;
    ProtectedFilesWire files;
    KeySourcesWire key_sources;
    RosterWire roster;
    StartAtLogonWire start_at_logon;
    DialupWire dialup;
    TaskFilesWire task_files;
};

} // namespace orv
