/*
 * Lists the tasks for the panel and makes a new editor model on each call.
 */
#include "assist/doors/tasks_door.h"

namespace orv {

QStringList EngineTasksDoor::task_list() const {
    return tasks_.list.Task_Combo();
}

std::unique_ptr<TaskEditorModel> EngineTasksDoor::new_editor() {
    return std::make_unique<TaskEditorModel>(common_.core, tasks_);
}

} // namespace orv
