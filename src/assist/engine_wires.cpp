/*
 * Answers the interfaces of lower layers by handing each call to the engine part that owns the
 * data. The part is reached through the stored engine reference at the time of the call, so these
 * bodies need a fully built engine even though the wires exist before the parts. Most bodies are
 * plain forwards without state; the start-at-logon wire alone branches on an outcome, reports it
 * and remembers something between calls.
 */
#include "assist/engine_wires.h"

#include "assist/autostart.h"
#include "assist/engine.h"

#include <QCoreApplication>

namespace orv {

void SettingsWire::SCFG() {
    engine_.data_file.SCFG();
}

void SettingsWire::RCFG() {
    engine_.data_file.RCFG();
}

void SettingsWire::keep_message_id() {
    engine_.data_file.keep_message_id();
}

void SettingsWire::write_back_message_ids() {
    engine_.data_file.write_back_message_ids();
}

Settings& SettingsWire::writable() {
    return engine_.settings;
}

void RecoveryWire::reset_mail_cycle() {
    // False leaves out the shut-down question, so recovery resets the cycle and restarts its timer
    // without asking anything.
    engine_.cycle.RECK(false);
}

void RecoveryWire::set_last_check_minute(int minute) {
    engine_.schedule.next_minute = minute;
}

void ProtectedFilesWire::rebuild_attachment_index() {
    engine_.attachments.rebuild_attachment_index();
}

QString ProtectedFilesWire::find_attachment(const QString& name) {
    return engine_.attachments.find_attachment(name);
}

QByteArray ProtectedFilesWire::passphrase() {
    return Engine::file_passphrase();
}

QString KeySourcesWire::CVM(WorkState& ws, const QString& text) {
    return engine_.executor.CVM(ws, text);
}

QString KeySourcesWire::GCV(WorkState& ws) {
    return engine_.counters.GCV(ws);
}

bool RosterWire::IVA(const QString& name, const QString& code, QString& problems) {
    return engine_.roster.IVA(name, code, problems);
}

void RosterWire::GAL() {
    engine_.roster.GAL();
}

QStringList DialupWire::dialup_entries() const {
    return engine_.connectivity.entries;
}

void TaskFilesWire::save_task_files() {
    engine_.tasks.store.save_user_tasks();
}

void StartAtLogonWire::set_start_at_logon(bool on) {
    // With the flag off the call ends here: no entry is written or removed, and nothing is traced
    // or warned.
    if (!engine_.apply_system_changes) return;
    Core& core = engine_.core;
    const AutostartResult r =
        apply_autostart(on, QCoreApplication::applicationFilePath(), core.home.path());
    switch (r.change) {
    case AutostartChange::Written:
        core.trace(QStringLiteral("start at logon: ") + autostart_file());
        return;
    case AutostartChange::Removed:
        core.trace(QStringLiteral("start at logon removed: ") + autostart_file());
        return;
    case AutostartChange::Unchanged:
        return;
    case AutostartChange::OtherHome: {
        // Every read applies the switch; the owner hears of it once a run.
        if (!on || told_other_home_ == r.detail) return;
        // Just the last home told is kept: a repeat with the same r.detail stays silent, a
        // different one is reported.
        told_other_home_ = r.detail;
        const QString line = QStringLiteral("Note: The program already starts at logon with the "
                                            "data home %1; turn \"Enable Autorun at Windows "
                                            "Startup\" off there to start with this one [AUTO2]")
                                 .arg(r.detail);
        core.warn(line);
        core.trace(line);
        return;
    }
    // Unlike the other-home note, a failure is not remembered, so each failing call warns and
    // traces again.
    case AutostartChange::Failed: {
        const QString line =
            QStringLiteral("Warning: Could not change the start at logon: %1 [AUTO1]")
                .arg(r.detail);
        core.warn(line);
        core.trace(line);
        return;
    }
    }
}

} // namespace orv
