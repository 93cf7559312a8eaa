// The task editor's model: the task picked from the task list, its label, text and lock box as
// the "Tasks" panel shows them, and the editor's rules for opening, securing and saving a task,
// which hold with or without a window.
#pragma once

#include "core/core.h"
#include "lang/tasks.h"

#include <QObject>

namespace orv {

// What the task editor shows. The panel mirrors it and writes the owner's edits back into it.
struct TaskEditor {
    int index = -1;           // position in the task list; -1 when no task is open
    QString label;            // task_label
    QString id;               // shown beside the label
    QString text;             // Task_text, lines joined with CR LF
    bool lock_shown = false;  // "Secure this task" is visible
    bool lock_ticked = false; // and ticked (a hidden box counts as ticked)
    bool trim = false;        // "Trim trailing spaces"
    bool read_only = false;
    bool lock_sign = false; // kTaskLockedSign is shown
};

extern const QString kTaskLockedSign; // "Task is locked and cannot be edited"

class TaskEditorModel : public QObject {
    Q_OBJECT
public:
    TaskEditorModel(Core& core, Tasks& tasks);

    TaskEditor editor;

    // Picks line `index` of the task list into the editor; out of range empties it.
    void select_task(int index);
    // The editor takes user task n from its file (the table's copy when it cannot be read).
    void edit_user_task(int n);
    // The editor's text, label and lock box go into slot n, which must be the editor's task.
    // Nothing changes for a task secured with "[lock]" or in a locked or unreachable directory.
    void update_user_task(int n);
    // The editor's "Save" and "Save label". Throw FileError when the Assistant's task folder
    // cannot be written.
    void save_system_texts();
    void save_label();
    void clear_editor();

private:
    // A read found the held task's file changed: the editor shows what it holds now.
    void user_tasks_reread(const QList<int>& reread);

    Core& core_;
    Tasks& tasks_;
};

} // namespace orv
