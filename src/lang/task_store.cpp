#include "lang/task_store.h"

#include "core/protected_file.h"
#include "core/text.h"
#include "lang/resources.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace orv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString task_file_name(int n) {
    return TaskList::user_id(n) + QStringLiteral(".ovc");
}

// The plain content of a task file: label, lock field, then the text.
QString working_copy_text(const Xtasks& t) {
    return t.label + kCrLf + (t.lock.isEmpty() ? QStringLiteral("[]") : t.lock) + kCrLf +
           file_text(t.text);
}

} // namespace

const QString kLockAll = QStringLiteral("[lock]");

TaskStore::TaskStore(Core& core, ProtectedFiles& files, TaskList& list, BusyNotes& busy)
    : core_(core), files_(files), list_(list), busy_(busy) {
    for (int n = 1; n <= kUserTasks; ++n)
        table_[n].label = TaskList::user_id(n);
}

QString TaskStore::task_directory() const {
    return resource_directory(core_, QStringLiteral("task"));
}

QString TaskStore::local_task_file(int n) const {
    return core_.home.file(QStringLiteral("tasks/") + task_file_name(n));
}

QByteArray TaskStore::key_digest() const {
    return QCryptographicHash::hash(files_.passphrase(), QCryptographicHash::Sha256);
}

bool TaskStore::store_task(const QString& destination, const Xtasks& task, QString& problems) {
    try {
        const QString working = files_.task_working_copy();
        const QString content = working_copy_text(task);
        // The hundred blank tasks of a first start are one content: the working copy is only
        // written (and synced to disk) when it holds another.
        QFile held(working);
        if (!held.open(QIODevice::ReadOnly) || held.readAll() != content.toUtf8()) {
            held.close();
            write_text(working, content);
        }
    } catch (const FileError&) {
        // Enciphering a stale working copy would store another task under this name.
        report_problem(
            problems, QStringLiteral("Import"),
            QStringLiteral("Global Error: Cannot access drive, Please check your computer and "
                           "call tech support [STO1]"));
        const QString line = QStringLiteral("Global Error: Drive access error [STO1]");
        core_.warn(line);
        core_.trace(line);
        if (core_.settings.support_popupmsgs)
            core_.ui->show_message(
                UiPort::Box::Error,
                QStringLiteral("Task Output Error [STO1] - please contact tech tech support"));
        return false;
    }
    files_.store_task_file(destination, QStringLiteral("direct"), problems);
    return true;
}

bool TaskStore::read_working_copy(Xtasks& into) const {
    QString plain;
    if (!read_text_file(files_.task_working_copy(), plain)) return false;
    const QStringList lines = split_lines(plain);
    into.label = lines.value(0);
    into.lock = lines.value(1).startsWith(u'[') ? lines[1] : QStringLiteral("[]");
    into.text = lines.mid(2).join(kCrLf);
    return true;
}

bool TaskStore::unchanged_since_read(int n, const QString& path) const {
    const Source& source = sources_[n];
    return !source.path.isEmpty() && source.path == path && source.read == table_[n];
}

bool TaskStore::ensure_user_task_file(const QString& local_path, QString& problems) {
    const Resource r =
        locate_resource(core_, QStringLiteral("task"), QFileInfo(local_path).fileName());
    // A task directory that cannot be reached must not cost the owner the local copy.
    if (r.found || QFileInfo::exists(local_path)) return false;
    if (!store_task(local_path, Xtasks{QString(), QString(), QStringLiteral("[]")}, problems))
        return false;
    return QFileInfo::exists(local_path);
}

void TaskStore::read_user_tasks() {
    QString problems;
    read_user_tasks(problems);
}

void TaskStore::read_user_tasks(QString& problems) {
    const QString dir = task_directory();
    const QString local = core_.home.file(QStringLiteral("tasks/"));
    const QByteArray key = key_digest();
    // Every Assistant loaded for a CmdMsg reads its tasks again: skip the hundred files when
    // neither folder changed since (task files are replaced whole, which changes the folder).
    // The stamps are taken before the loop, so a change made while it runs is seen next time.
    const FileStamp dir_stamp = file_stamp(dir);
    const FileStamp local_stamp = dir == local ? dir_stamp : file_stamp(local);
    if (read_once_ && dir == read_dir_ && dir_stamp == read_stamp_ && local_stamp == local_stamp_ &&
        key == read_key_)
        return;
    if (dir != read_dir_ || key != read_key_) sources_ = {};
    read_once_ = true;
    read_dir_ = dir;
    read_stamp_ = dir_stamp;
    local_stamp_ = local_stamp;
    read_key_ = key;

    const BusyNotes::Note busy(busy_, QStringLiteral("reading..."));
    QList<int> reread;
    task_file_labels.clear();
    for (int n = 1; n <= kUserTasks; ++n) {
        const QString id = TaskList::user_id(n);
        const QString local_path = local + task_file_name(n);
        ensure_user_task_file(local_path, problems);
        const Resource r = locate_resource(core_, QStringLiteral("task"), task_file_name(n));
        const QString path = r.found ? r.path : local_path;
        const FileStamp stamp = file_stamp(path);
        Xtasks& slot = table_[n];
        Source& source = sources_[n];
        if (!stamp.exists || source.path != path || source.stamp != stamp) {
            reread << n;
            source = {};
            Xtasks t;
            if (read_task_file(path, t, problems)) {
                if (t.label.isEmpty()) t.label = id;
                slot = t;
                source = {path, stamp, t};
            } else {
                slot = Xtasks{id, {}, QStringLiteral("[]")};
                if (core_.settings.support_popupmsgs)
                    core_.ui->show_message(
                        UiPort::Box::Warning,
                        QStringLiteral("Warning - Could not find a copy of task [") + id +
                            QStringLiteral("] in any working directory - task will be left "
                                           "blank!"));
            }
        }
        task_file_labels << slot.label + u'=' + id;
    }
    rebuild_task_list();
    if (!reread.isEmpty()) Q_EMIT user_tasks_reread(reread);
}

const Xtasks& TaskStore::user_task(int n) const {
    static const Xtasks blank;
    return n >= 1 && n <= kUserTasks ? table_[n] : blank;
}

bool TaskStore::save_user_tasks() {
    const BusyNotes::Note busy(busy_, QStringLiteral("saving..."));
    // The owner's save: a file that cannot be written is told in the warning log and the box.
    QString problems;
    bool locked = false;
    for (int n = 1; n <= kUserTasks; ++n) {
        const Resource r = locate_resource(core_, QStringLiteral("task"), task_file_name(n));
        if (r.found && r.locked) {
            if (core_.settings.support_popupmsgs)
                core_.ui->show_message(
                    UiPort::Box::Warning,
                    QStringLiteral("Writing to data to an enterprise path is currently disabled."));
            locked = true;
            break;
        }
        // A task the owner did not change since it was read is not written: on a shared
        // directory that would put this installation's old copy over another's newer one.
        if (unchanged_since_read(n, r.found ? r.path : local_task_file(n))) continue;
        Xtasks t = table_[n];
        if (t.lock.isEmpty()) t.lock = QStringLiteral("[]");
        if (r.found) {
            if (t.lock != kLockAll) store_task(r.path, t, problems);
            continue;
        }
        if (core_.settings.support_popupmsgs)
            core_.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Warning - could not read from enterprice path, task [") + r.path +
                    QStringLiteral("] will be created in the local task directory."));
        // The slot itself, not a blank: the local copy is what the owner just saved.
        if (t.lock != kLockAll) store_task(local_task_file(n), t, problems);
    }
    rebuild_task_list();
    return !locked;
}

void TaskStore::set_user_task(int n, const Xtasks& task) {
    if (n < 1 || n > kUserTasks) return;
    table_[n] = task;
    sources_[n] = {};
}

void TaskStore::take_file_copy(int n, const Xtasks& task) {
    if (n < 1 || n > kUserTasks) return;
    table_[n] = task;
}

bool TaskStore::read_task_file(const QString& path, Xtasks& into, QString& problems) {
    return files_.open_task_file(path, problems) && read_working_copy(into);
}

void TaskStore::rebuild_task_list() {
    QStringList labels;
    labels.reserve(kUserTasks);
    for (int n = 1; n <= kUserTasks; ++n)
        labels << table_[n].label;
    list_.rebuild_task_list(labels);
}

} // namespace orv
