// The stored texts replies are built from: the eleven system and card texts of the Assistant's
// task folder, the 100 user tasks of the task directory, and the task list `do` looks names up in.
#pragma once

#include "core/core.h"
#include "core/files.h"
#include "lang/stores.h"

#include <QHash>
#include <array>

namespace orv {

class ProtectedFiles;

// One user task slot.
struct Xtasks {
    QString label; // the owner's name for it; "user" + n when the file gave none
    QString text;  // lines joined with CR LF
    QString lock = QStringLiteral("[]"); // "[]", "[lock]^" + fingerprint, or "[lock]"
    bool operator==(const Xtasks&) const = default;
};

// What the task editor shows. The panel mirrors it; the operations below read and change it, so
// the editor's rules hold with or without a window.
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

class Tasks : public TextStore {
public:
    static constexpr int kUserTasks = 100;

    // User task files go through `files`, under the installation's passphrase.
    Tasks(Core& core, ProtectedFiles& files);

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
    // default text in memory and nothing is written, so the owner's other texts stay as they are.
    // The first overload reads the Assistant's own task folder. Rebuilds default_tasklist.
    void load_system_texts();
    void load_system_texts(const QString& folder);
    // Another Assistant was loaded: its texts, and the task list carried over as its labels.
    void assistant_loaded();

    // The in-memory text, unexpanded; empty for an unknown name. Names match in any case.
    QString system_text(const QString& name) override;
    // Replaces one of the eleven texts in memory (the card editors); false for an unknown name.
    bool set_system_text(const QString& name, const QString& text);
    // All eleven texts into the Assistant's task folder. Throws FileError.
    void write_system_texts();

    // The task directory: task_path when set, else the local "tasks/" of the data home; ends "/".
    QString task_directory() const;
    // "tasks/user" + n + ".ovc" in the data home: where a task lives when the task directory
    // does not have it.
    QString local_task_file(int n) const;
    // 7 for "user7" (any letter case), 0 for anything that is not user1..user100.
    static int user_task_number(const QString& id);

    // Creates a blank task at local_path when the task directory does not have the file and the
    // local file does not exist either. True when it created one.
    bool ensure_user_task_file(const QString& local_path);
    // Fills the task table from the 100 task files, creating blank ones where missing, then
    // rebuilds the task list. Returns at once when neither folder nor the passphrase changed
    // since the last read, and deciphers only the files that changed.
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

    // --- the task editor ---
    TaskEditor editor;
    // Picks line `index` of the task list into the editor; out of range empties it.
    void select_task(int index);
    // The editor takes user task n from its file (the table's copy when it cannot be read).
    void edit_user_task(int n);
    // The editor's text, label and lock box go into slot n, which must be the editor's task.
    // Nothing changes for a task secured with "[lock]" or in a locked or unreachable directory.
    void update_user_task(int n);
    // Stores the slots, all 100 but those left as they were read from that same file.
    void save_user_tasks();
    // The editor's "Save" and "Save label". Throw FileError when the Assistant's task folder
    // cannot be written.
    void save_system_texts();
    void save_label();
    void clear_editor();
    // The editor's text as lines, for a store in "gui" mode.
    QStringList editor_lines() const;

    QStringList default_tasklist; // the system tasks as id "=" id
    QStringList user_tasklist;    // the owner's labels, as in "UC5.ovc"
    QStringList task_file_labels; // label "=" "user" + n from the task files

private:
    struct Entry {
        QString label, id;
    };
    // What a slot was last read from, so an unchanged file is not deciphered again, nor written
    // back over a newer one.
    struct Source {
        QString path;
        FileStamp stamp;
        Xtasks read;
    };

    QString text_for_id(const QString& id) const;
    bool store_task(const QString& destination, const Xtasks& task);
    bool read_working_copy(Xtasks& into) const;
    bool unchanged_since_read(int n, const QString& path) const;
    void put_editor_label();
    void write_tasklist();
    QString assistant_folder() const;
    QByteArray key_digest() const;

    Core& core_;
    ProtectedFiles& files_;
    QHash<QString, QString> texts_;            // system text name -> text
    std::array<Xtasks, kUserTasks + 1> table_; // slot 0 unused
    std::array<Source, kUserTasks + 1> sources_;
    QList<Entry> entries_;
    QStringList combo_;
    QString read_dir_, texts_dir_;
    FileStamp read_stamp_, local_stamp_, texts_stamp_;
    QByteArray read_key_;
    bool read_once_ = false;
    QStringList busy_; // busy notes shown, innermost last
};

} // namespace orv
