// The engine's wires: each class answers one interface that a part of a lower layer (or a part
// built earlier) asks through, by handing the call to the engine part that owns the answer. They
// are built before every part they serve, so a part may keep the reference from its constructor
// on; they only call through once the engine is built.
#pragma once

#include "core/error_handler.h"
#include "core/protected_file.h"
#include "core/settings.h"

namespace orv {

class Engine;

// The settings store of the shared state: the data file.
class SettingsWire : public SettingsStore {
public:
    explicit SettingsWire(Engine& engine) : engine_(engine) {}
    void SCFG() override;
    void RCFG() override;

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

struct EngineWires {
    explicit EngineWires(Engine& engine) : settings(engine), recovery(engine), files(engine) {}

    SettingsWire settings;
    RecoveryWire recovery;
    ProtectedFilesWire files;
};

} // namespace orv
