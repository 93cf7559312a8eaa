// The task list `do` looks names up in: the seven system tasks, then user1..user100, each as
// label "=" id, with the owner's labels as "UC5.ovc" of the Assistant's task folder keeps them.
#pragma once

#include "core/core.h"
#include "lang/system_texts.h"

#include <optional>

namespace orv {

inline constexpr int kUserTasks = 100;

class TaskList {
public:
    static constexpr int kSystemTasks = 7;

    // `texts` decides the order of the system tasks a list without the owner's labels takes.
    TaskList(Core& core, const SystemTexts& texts) : core_(core), texts_(texts) {}

    // "user7" for 7.
    static QString user_id(int n);
    // 7 for "user7" (any letter case), 0 for anything that is not user1..user100.
    static int user_task_number(const QString& id);
    // The system text a system task id shows ("attach" -> "attachment"); empty for any other id.
    static QString system_text_name(const QString& id);

    // The system tasks as id "=" id: in the order the texts are read once they were read.
    const QStringList& default_tasklist() const;

    // Task_Combo from user_tasklist (loaded from "UC5.ovc" when empty), the labels of the user
    // task slots (slot n at n - 1) and default_tasklist.
    void rebuild_task_list(const QStringList& slot_labels);
    // The task list as label "=" id lines: the seven system tasks, then user1..user100.
    const QStringList& Task_Combo() const { return combo_; }

    struct Entry {
        QString label, id;
    };
    // Line `index` of the list; an empty entry outside it.
    Entry entry(int index) const { return entries_.value(index); }
    int size() const { return int(entries_.size()); }
    // The id of the task a `do` argument names, as a label, else as an id; none when the
    // argument is neither. Never touches a file: the argument only ever selects a line.
    std::optional<QString> find_task_id(const QString& arg) const;
    // Line `index` takes the label (its id when the label is empty), and so does user_tasklist.
    void set_label(int index, const QString& label);
    // user_tasklist into "UC5.ovc" of the Assistant's task folder. Throws FileError.
    void write_tasklist();

    QStringList user_tasklist; // the owner's labels, as in "UC5.ovc"

private:
    Core& core_;
    const SystemTexts& texts_;
    QList<Entry> entries_;
    QStringList combo_;
};

} // namespace orv
