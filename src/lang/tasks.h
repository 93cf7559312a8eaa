// The stored texts replies are built from, as the one TextStore the command language reads: the
// eleven system and card texts of the Assistant's task folder, the 100 user tasks of the task
// directory, and the task list `do` looks names up in.
#pragma once

#include "core/core.h"
#include "lang/busy_note.h"
#include "lang/stores.h"
#include "lang/system_texts.h"
#include "lang/task_list.h"
#include "lang/task_store.h"

namespace orv {

class ProtectedFiles;

class Tasks : public TextStore {
public:
    // User task files go through `files`, under the installation's passphrase.
    Tasks(Core& core, ProtectedFiles& files);

    // Another Assistant was loaded: its texts, and the task list carried over as its labels. A
    // task file that cannot be read is a problem of the CmdMsg that named the Assistant.
    void assistant_loaded(QString& problems);
    // The same outside a CmdMsg.
    void assistant_loaded();

    // The in-memory text, unexpanded; empty for an unknown name. Names match in any case.
    QString system_text(const QString& name) override;
    // The text of the task a `do` argument names, unexpanded; "error" when the argument is
    // neither a label nor an id of the task list. A user task comes from the table, which every
    // CmdMsg's read keeps current: no file is deciphered per `do`.
    QString find_task_text(const QString& arg) override;

    BusyNotes busy; // shared by the steps of the texts, the tasks and their editor
    SystemTexts texts;
    TaskList list;
    TaskStore store;
};

} // namespace orv
