// The 100 user tasks of the task directory, each in its own protected (enciphered) file, and the
// table of them in memory that every CmdMsg's read keeps current.
#pragma once

#include "core/core.h"
#include "core/files.h"
#include "lang/busy_note.h"
#include "lang/task_list.h"

#include <QObject>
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

// The lock field of a task secured for every installation: it is read-only and never written back.
extern const QString kLockAll; // "[lock]"

class TaskStore : public QObject {
    Q_OBJECT
public:
    // Task files go through `files`; reads and saves end with `list` rebuilt from the slots.
    TaskStore(Core& core, ProtectedFiles& files, TaskList& list, BusyNotes& busy);

    // The task directory: task_path when set, else the local "tasks/" of the data home; ends "/".
    QString task_directory() const;
    // "tasks/user" + n + ".ovc" in the data home: where a task lives when the task directory
    // does not have it.
    QString local_task_file(int n) const;

    // Creates a blank task at local_path when the task directory does not have the file and the
    // local file does not exist either. True when it created one.
    bool ensure_user_task_file(const QString& local_path, QString& problems);
    // Fills the table from the 100 task files, creating blank ones where missing, then rebuilds
    // the task list. Returns at once when neither folder nor the passphrase changed since the
    // last read, and deciphers only the files that changed. A file that cannot be read or made
    // is a problem of the CmdMsg whose Assistant is being loaded (`problems`).
    void read_user_tasks(QString& problems);
    // The same outside a CmdMsg: the warning log and the box tell the owner of a bad file.
    void read_user_tasks();
    // Slot n (1..100); a blank task for any other n.
    const Xtasks& user_task(int n) const;
    // Slot n (1..100) takes the owner's accepted edit; its file is the truth again at the next
    // read.
    void set_user_task(int n, const Xtasks& task);
    // Slot n (1..100) takes what its file holds, just read for the editor.
    void take_file_copy(int n, const Xtasks& task);
    // Deciphers the task file at `path`; false when it cannot be opened or read (GTO1).
    bool read_task_file(const QString& path, Xtasks& into, QString& problems);
    // Stores the slots, all 100 but those left as they were read from that same file, then
    // rebuilds the task list. False when a locked enterprise path stopped the save.
    bool save_user_tasks();
    // The task list from the labels of the slots.
    void rebuild_task_list();

    QStringList task_file_labels; // label "=" "user" + n from the task files

Q_SIGNALS:
    // A read found the files of these slots changed and read them anew (a slot whose file could
    // not be read is blank now).
    void user_tasks_reread(const QList<int>& reread);

private:
    // What a slot was last read from, so an unchanged file is not deciphered again, nor written
    // back over a newer one.
    struct Source {
        QString path;
        FileStamp stamp;
        Xtasks read;
    };

    bool store_task(const QString& destination, const Xtasks& task, QString& problems);
    bool read_working_copy(Xtasks& into) const;
    bool unchanged_since_read(int n, const QString& path) const;
    QByteArray key_digest() const;

    Core& core_;
    ProtectedFiles& files_;
    TaskList& list_;
    BusyNotes& busy_;
    std::array<Xtasks, kUserTasks + 1> table_; // slot 0 unused
    std::array<Source, kUserTasks + 1> sources_;
    QString read_dir_;
    FileStamp read_stamp_, local_stamp_;
    QByteArray read_key_;
    bool read_once_ = false;
};

} // namespace orv
