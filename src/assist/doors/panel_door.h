// The doors the window's panels go through to the engine. Each panel is handed one small
// interface for what it reads and changes; the engine implements it. A change that must not
// happen while a mail pass runs is refused inside the door (the owner is told), so no panel has
// to remember it.
#pragma once

#include <QString>

namespace orv {

struct Core;
class DataFile;
class GlobalErrorHandler;
class SettingsEdit;
class TaskFileSaver;

class PanelDoor {
public:
    virtual ~PanelDoor() = default;
    // A failure the panel's own work did not handle: to the program-wide handler once it is
    // installed, shown to the owner before.
    virtual void unhandled(const QString& message) = 0;
};

// What every door of the engine shares: the settings gate, the failure handler and the saves.
class DoorCommon {
public:
    DoorCommon(Core& core, SettingsEdit& edit, GlobalErrorHandler& handler, DataFile& data_file,
               TaskFileSaver*& task_files)
        : core(core), edit(edit), handler(handler), data_file(data_file), task_files_(task_files) {}

    void unhandled(const QString& message);
    // A settings save between the caller's own trace lines (not every caller's pair is
    // symmetric).
    void save_between(const QString& before, const QString& after);
    // The task and template texts are stored with the owner's data when their store is there.
    void save_task_files();

    Core& core;
    SettingsEdit& edit;
    GlobalErrorHandler& handler;
    DataFile& data_file;

private:
    // A test may count the saves instead: read at each save.
    TaskFileSaver*& task_files_;
};

} // namespace orv
