/*
 * Holds one task of the task list for editing and moves it between the editor, the table of user
 * tasks and the files. Picking a line empties the editor, probes the task directory for access and
 * locks, then loads the text by the kind of id. Saving goes the other way: the editor's fields go
 * into the table or the system texts first, and only then to disk. Once set, read_only stays until
 * the editor is cleared, so a full save has to end by clearing it.
 */
#include "assist/task_editor.h"

#include "core/text.h"
#include "lang/resources.h"

namespace orv {
namespace {

QString task_file_name(int n) {
    return TaskList::user_id(n) + QStringLiteral(".ovc");
}

// Trailing blanks and the empty lines after the last written one.
QString trimmed_tail(const QString& text) {
    // Line ends count as blanks too, while blanks at the end of earlier lines stay: "a  \r\nb
    // \r\n\r\n" becomes "a  \r\nb".
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

} // namespace

const QString kTaskLockedSign = QStringLiteral("Task is locked and cannot be edited");

TaskEditorModel::TaskEditorModel(Core& core, Tasks& tasks) : core_(core), tasks_(tasks) {
    connect(&tasks_.store, &TaskStore::user_tasks_reread, this,
            &TaskEditorModel::user_tasks_reread);
}

void TaskEditorModel::user_tasks_reread(const QList<int>& reread) {
    // The number is 0 when the held id is not a user task or no task is open. Only the text is
    // replaced; label and lock box keep their state.
    const int held = TaskList::user_task_number(editor.id);
    if (held && reread.contains(held)) editor.text = tasks_.store.user_task(held).text;
}

void TaskEditorModel::clear_editor() {
    // The trim choice belongs to the owner and not to the task, so it outlives the reset.
    const bool trim = editor.trim;
    editor = TaskEditor{};
    editor.trim = trim;
}

void TaskEditorModel::select_task(int index) {
    clear_editor();
    if (index < 0 || index >= tasks_.list.size()) return;
    const TaskList::Entry e = tasks_.list.entry(index);
    editor.index = index;
    editor.label = e.label;
    editor.id = e.id;
    // The file of user task 1 stands for the whole directory: not found means read only with a
    // warning, locked means read only with the sign. This holds for system texts as well.
    const Resource probe = locate_resource(core_, QStringLiteral("task"), task_file_name(1));
    if (!probe.found) {
        if (core_.settings.support_popupmsgs)
            core_.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Warning - Unable to access remote enterprise task directory [") +
                    tasks_.store.task_directory() +
                    QStringLiteral("], using local task data in read only mode"));
        editor.read_only = true;
    } else if (probe.locked) {
        editor.read_only = editor.lock_sign = true;
    }
    // The order of the tests decides the kind of id: a system text name first, then a user task
    // number, and what is left is shown as its own text.
    const QString name = TaskList::system_text_name(e.id);
    if (!name.isEmpty()) {
        editor.text = tasks_.texts.system_text(name);
    } else if (const int n = TaskList::user_task_number(e.id)) {
        edit_user_task(n);
    } else {
        // An id that is its own text: `do` gives it as it stands, there is no file behind it.
        editor.text = e.id;
        editor.read_only = true;
    }
}

void TaskEditorModel::edit_user_task(int n) {
    if (n < 1 || n > kUserTasks) return;
    const BusyNotes::Note busy(tasks_.busy, QStringLiteral("loading..."));
    const QString id = TaskList::user_id(n);
    // After select_task the id already matches and the label stays. On a direct call for another
    // task the place is worked out: user task 1 sits at index kSystemTasks, right behind the
    // system tasks.
    if (TaskList::user_task_number(editor.id) != n) {
        editor.index = TaskList::kSystemTasks - 1 + n;
        editor.id = id;
        editor.label =
            editor.index < tasks_.list.size() ? tasks_.list.entry(editor.index).label : id;
    }
    // Starts from the table's copy, so a file that cannot be read still leaves a text and a lock
    // to show.
    Xtasks slot = tasks_.store.user_task(n);
    const Resource r =
        locate_resource(core_, QStringLiteral("usertask"), id + QStringLiteral(".ovc"));
    Xtasks t;
    QString problems; // the owner is told in the warning log and the box
    // The file is read into a separate record and taken over only on success, so a read that fails
    // halfway cannot mix into the slot.
    if (r.found && tasks_.store.read_task_file(r.path, t, problems)) {
        slot.label = t.label.isEmpty() ? id : t.label;
        slot.lock = t.lock;
        slot.text = t.text;
        tasks_.store.take_file_copy(n, slot);
    } else {
        editor.read_only = true; // the table's copy, as the list was read
    }
    editor.text = slot.text;

    const bool marker = r.found && r.locked;
    const QString& lock = slot.lock;
    editor.lock_shown = true;
    editor.lock_ticked = false;
    // What follows the caret is the fingerprint of the installation that secured the task. With
    // "[lock]^abc" the caret is at 6 and "abc" is compared: the box shows ticked where the
    // fingerprint is "abc", and is hidden elsewhere. A lock of "[]" without a marker shows it
    // unticked.
    if (const qsizetype caret = lock.indexOf(u'^'); caret >= 0) {
        editor.lock_shown = lock.mid(caret + 1) == core_.settings.support_fingerprint;
        editor.lock_ticked = true;
    } else if (marker) {
        editor.lock_shown = false;
        editor.lock_ticked = true;
    }
    if (marker || lock == kLockAll) editor.read_only = editor.lock_sign = true;
}

void TaskEditorModel::update_user_task(int n) {
    // Only the task the editor holds takes the editor's text.
    if (n < 1 || n > kUserTasks || TaskList::user_task_number(editor.id) != n) return;
    const BusyNotes::Note busy(tasks_.busy, QStringLiteral("updating..."));
    const Resource r = locate_resource(core_, QStringLiteral("task"), task_file_name(n));
    // Asked again at saving, because the lock may have appeared since the task was opened. The
    // slot is still untouched here.
    if (r.locked) {
        editor.lock_shown = false;
        editor.lock_ticked = true;
        if (core_.settings.support_popupmsgs)
            core_.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Sorry - this task has been locked, Enterprise task locking is "
                               "enabled."));
        return;
    }
    // A copy is changed and put back whole, so fields not set below keep their values.
    Xtasks slot = tasks_.store.user_task(n);
    // Secured for every installation: the box of such a task shows unticked, and taking it
    // would store the task unsecured.
    if (slot.lock == kLockAll) return;
    if (editor.trim) editor.text = trimmed_tail(editor.text);
    // The fingerprint written here is the one edit_user_task compares when the task is opened
    // again.
    slot.lock = editor.lock_shown && editor.lock_ticked
                    ? QStringLiteral("[lock]^") + core_.settings.support_fingerprint
                    : QStringLiteral("[]");
    slot.text = editor.text;
    // A label of blanks alone falls back to the id, as it does when a file without a label is
    // read.
    const QString label = one_line(editor.label).trimmed();
    slot.label = label.isEmpty() ? TaskList::user_id(n) : label;
    tasks_.store.set_user_task(n, slot);
    tasks_.store.rebuild_task_list();
}

void TaskEditorModel::save_system_texts() {
    const BusyNotes::Note busy(tasks_.busy, QStringLiteral("processing..."));
    tasks_.list.set_label(editor.index, editor.label);
    if (editor.trim) editor.text = trimmed_tail(editor.text);

    if (editor.index >= 0) {
        const QString name = TaskList::system_text_name(editor.id);
        const int n = TaskList::user_task_number(editor.id);
        if (!name.isEmpty()) {
            // A read-only system text is skipped, but the rest of the save still runs.
            if (!editor.read_only) tasks_.texts.set_system_text(name, editor.text);
        } else if (n > 0) {
            // The table takes the edit first, then the files are written from it, and the read
            // brings back what they now hold.
            update_user_task(n);
            if (!tasks_.store.save_user_tasks()) editor.read_only = true;
            tasks_.store.read_user_tasks();
        }
    }

    // The enterprise copy of the texts every installation of the shared directory uses.
    const QString st1 =
        QStringLiteral("Warning: Could not access the enterprise path for tasks [ST1])");
    // This one text is the probe for the shared directory. If it is not found the failure is
    // reported and the local save goes on; if it is locked the shared copy is passed over without
    // a message.
    const Resource shared =
        locate_resource(core_, QStringLiteral("task"), QStringLiteral("myintro.txt"));
    if (!shared.found) core_.handled_failure(st1, st1, st1);
    const QString dir = tasks_.store.task_directory();
    if (dir.isEmpty()) {
        // Cannot happen while an empty setting stands for the local directory; kept as a stop.
        const QString st2 = QStringLiteral("Error: No Enterprise path set for tasks [ST2]");
        if (core_.settings.support_popupmsgs) core_.ui->show_message(UiPort::Box::Error, st2);
        core_.warn(st2);
        core_.trace(st2);
        core_.logs.save_debug_trace();
        return;
    }
    if (shared.found && !shared.locked) {
        // Caught here so that a failed shared copy does not keep the Assistant's own texts,
        // written further down, from being saved. A FileError from those reaches the caller.
        try {
            tasks_.texts.write_shared_texts(dir);
        } catch (const FileError&) {
            core_.handled_failure(st1, st1, st1);
        }
    }

    tasks_.texts.write_system_texts();
    // The list is rebuilt before it is written, so its file carries the new labels. Clearing comes
    // last because the steps above need the editor's index and id.
    tasks_.store.rebuild_task_list();
    tasks_.list.write_tasklist();
    clear_editor();
}

void TaskEditorModel::save_label() {
    const BusyNotes::Note busy(tasks_.busy, QStringLiteral("saving..."));
    tasks_.list.set_label(editor.index, editor.label);
    tasks_.list.write_tasklist();
    // For a user task the text and lock box are stored along with the label. The editor stays open
    // afterwards, unlike after a full save.
    if (const int n = TaskList::user_task_number(editor.id)) {
        update_user_task(n);
        if (!tasks_.store.save_user_tasks()) editor.read_only = true;
    }
}

} // namespace orv
