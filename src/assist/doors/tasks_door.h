// The "Tasks" panel's door: the task list and the task editor; the enterprise paths and the HTML
// templates behind the panel's tools have a door of their own.
#pragma once

#include "assist/doors/panel_door.h"
#include "assist/task_editor.h"

#include <memory>

namespace orv {

class TasksDoor : public PanelDoor {
public:
    virtual QStringList task_list() const = 0;
    // The editor works on a model of its own, against the task store.
    virtual std::unique_ptr<TaskEditorModel> new_editor() = 0;
};

class EngineTasksDoor final : public TasksDoor {
public:
    EngineTasksDoor(DoorCommon& common, Tasks& tasks) : common_(common), tasks_(tasks) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    QStringList task_list() const override;
    std::unique_ptr<TaskEditorModel> new_editor() override;

private:
    DoorCommon& common_;
    Tasks& tasks_;
};

} // namespace orv
