// The stored texts replies are built from: the eleven system and card texts of the Assistant's
// task folder, the 100 user tasks of the task directory, and the task list `do` looks names up in.
#pragma once

#include "core/core.h"
#include "core/files.h"
#include "lang/stores.h"

#include <QHash>
#include <array>

namespace orv {

// One user task slot.
struct Xtasks {
    QString label; // the owner's name for it; "user" + n when the file gave none
    QString text;  // lines joined with CR LF
    QString lock = QStringLiteral("[]"); // "[]", "[lock]^" + fingerprint, or "[lock]"
};

class Tasks : public TextStore {
public:
    static constexpr int kUserTasks = 100;

    explicit Tasks(Core& core);

    // The eleven texts by name, in the order their files are read.
    static const QStringList& system_text_names();
    // "URL" -> "URL.txt"; empty for a name that is none of the eleven.
    static QString system_file_name(const QString& name);
    // The built-in text of a system text; agentintro carries the owner's address as it is now.
    QString default_text(const QString& name) const;

    // Writes the eleven default files into core.home.file(folder) with CR LF line ends, creating
    // the folder. Throws FileError.
    void write_default_texts(const QString& folder = QStringLiteral("tasks/"));
    // Reads the eleven texts from core.home.file(folder); a file that cannot be read gives its
    // default text. The first overload reads the Assistant's own task folder.
    void load_system_texts();
    void load_system_texts(const QString& folder);

    // The in-memory text, unexpanded; empty for an unknown name. Names match in any case.
    QString system_text(const QString& name) override;

    // The task directory: task_path when set, else the local "tasks/" of the data home; ends "/".
    QString task_directory() const;
    // Fills the task table from "user" + n + ".ovc" in the task directory (a missing or
    // unreadable file is a blank task), then rebuilds the task list.
    void read_user_tasks();
    // Slot n (1..100); a blank task for any other n.
    const Xtasks& user_task(int n) const;

    // Task_Combo from user_tasklist (loaded from "UC5.ovc" when empty), the task table and
    // default_tasklist.
    void rebuild_task_list();
    // The task list as label "=" id lines: the seven system tasks, then user1..user100.
    const QStringList& Task_Combo() const { return combo_; }

    // The text of the task a `do` argument names, unexpanded; "error" when the argument is
    // neither a label nor an id of the task list. Never touches a file: the argument only ever
    // selects a line of the task list.
    QString find_task_text(const QString& arg) override;

    QStringList default_tasklist; // "header=header" .. "url=url"
    QStringList user_tasklist;    // the owner's labels, as in "UC5.ovc"

private:
    struct Entry {
        QString label, id;
    };

    QString text_for_id(const QString& id) const;

    Core& core_;
    QHash<QString, QString> texts_;            // system text name -> text
    std::array<Xtasks, kUserTasks + 1> table_; // slot 0 unused
    QList<Entry> entries_;
    QStringList combo_;
    QString read_dir_, texts_dir_;
    FileStamp read_stamp_, texts_stamp_;
};

} // namespace orv
