#include "lang/tasks.h"

#include "core/protected_file.h"
#include "core/text.h"
#include "lang/labels.h"
#include "lang/resources.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace orv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct DefaultText {
    const char* name;
    const char* text; // lines joined with CR LF; "\n\r" inside a line is part of that line
};

// In the order the texts are read. agentintro's address is added when the text is made.
constexpr DefaultText kDefaults[] = {
    {"attachment", "For your reference please find [filenm] attached."},
    {"quote", "\r\n[item]\r\n[qty]\r\n[description]\r\nPrice is: [price] USD\r\n"
              "Full specifications at: [itemurl]"},
    {"terms", "\r\nTerms of sales are:\r\nAll prices in US dollars\r\nShipping and taxes extra\r\n"
              "FOB my location\r\nNet 30 OAC"},
    {"no_price", "Sorry, I do not have a price on hand for [item], I will get you a price as soon "
                 "as possible."},
    {"URL", "Here`s a web site with more information: [URL]"},
    {"header", "Thank you for your inquiry."},
    {"footer", "More information can be found at [homepage].\r\nIf you have any questions please "
               "feel free to contact me during regular business hours.\r\n\r\n[mycard]"},
    {"mycard", "[me]\n\r[co_name]\n\rPhone [co_phone]\n\rFax [co_fax]\n\rWebsite [co_website]"},
    {"myintro", "Dear [firstnm],"},
    {"agentcard", "[agent]\n\rE-mail Agent for [me]"},
    {"agentintro", "Dear [firstnm],\n\rI`m [agent], [me]`s assistant. He asked that I forward the "
                   "following on to you, if you have any question please contact [myfirstnm] by "
                   "email at: "},
};

const QStringList& fallback_tasklist() {
    static const QStringList l{"header=header",     "footer=footer", "attach=attach", "quote=quote",
                               "no_price=no_price", "terms=terms",   "url=url"};
    return l;
}

// The list as a load of the texts leaves it: in the order the texts are read.
const QStringList& loaded_tasklist() {
    static const QStringList l{"attach=attach",     "quote=quote", "terms=terms",
                               "no_price=no_price", "URL=URL",     "header=header",
                               "footer=footer"};
    return l;
}

// The system task ids and the texts they show.
constexpr std::pair<const char*, const char*> kSystemIds[] = {
    {"header", "header"},     {"footer", "footer"}, {"attach", "attachment"}, {"quote", "quote"},
    {"no_price", "no_price"}, {"terms", "terms"},   {"url", "URL"},
};

// The text name of a system task id ("attach" -> "attachment"); empty for any other id.
QString system_name_of(const QString& id) {
    for (const auto& [task_id, name] : kSystemIds)
        if (id.compare(QLatin1String(task_id), Qt::CaseInsensitive) == 0)
            return QLatin1String(name);
    return {};
}

QString with_slash(QString dir) {
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir;
}

// The whole file as the text in memory: its last line end is not part of the text, and every
// other character, a "\n\r" inside a card line included, stays as written.
bool read_text(const QString& path, QString& out) {
    QString text;
    if (!read_text_file(path, text)) return false;
    if (text.endsWith(kCrLf))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    out = text;
    return true;
}

QString user_id(int n) {
    return QStringLiteral("user") + QString::number(n);
}

QString task_file_name(int n) {
    return user_id(n) + QStringLiteral(".ovc");
}

// A text as its file holds it: the last line ends too.
QString file_text(const QString& text) {
    return text.isEmpty() ? text : text + kCrLf;
}

// The plain content of a task file: label, lock field, then the text.
QString working_copy_text(const Xtasks& t) {
    return t.label + kCrLf + (t.lock.isEmpty() ? QStringLiteral("[]") : t.lock) + kCrLf +
           file_text(t.text);
}

// Trailing blanks and the empty lines after the last written one.
QString trimmed_tail(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

const QString kLockAll = QStringLiteral("[lock]");

// The busy note of the window; an inner note gives the word back to the outer one.
class BusyNote {
public:
    BusyNote(UiPort& ui, QStringList& stack, const QString& word) : ui_(ui), stack_(stack) {
        stack_.append(word);
        ui_.show_wait(word);
    }
    ~BusyNote() {
        stack_.removeLast();
        if (stack_.isEmpty())
            ui_.hide_wait();
        else
            ui_.show_wait(stack_.last());
    }
    BusyNote(const BusyNote&) = delete;
    BusyNote& operator=(const BusyNote&) = delete;

private:
    UiPort& ui_;
    QStringList& stack_;
};

} // namespace

const QString kTaskLockedSign = QStringLiteral("Task is locked and cannot be edited");

Tasks::Tasks(Core& core, ProtectedFiles& files)
    : default_tasklist(fallback_tasklist()), core_(core), files_(files) {
    for (int n = 1; n <= kUserTasks; ++n)
        table_[n].label = user_id(n);
}

const QStringList& Tasks::system_text_names() {
    static const QStringList names = [] {
        QStringList l;
        for (const DefaultText& d : kDefaults)
            l << QLatin1String(d.name);
        return l;
    }();
    return names;
}

QString Tasks::system_file_name(const QString& name) {
    for (const QString& n : system_text_names())
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n + QStringLiteral(".txt");
    return {};
}

QString Tasks::default_text(const QString& name) const {
    for (const DefaultText& d : kDefaults) {
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) != 0) continue;
        QString text = QString::fromLatin1(d.text);
        if (name.compare(QLatin1String("agentintro"), Qt::CaseInsensitive) == 0)
            text += core_.settings.me_email + QStringLiteral(", or by phone: [co_phone].");
        return text;
    }
    return {};
}

void Tasks::write_default_texts(const QString& folder) {
    const QString dir = with_slash(core_.home.file(folder));
    if (!QDir().mkpath(dir)) throw FileError(dir, QStringLiteral("cannot create the folder"));
    for (const QString& name : system_text_names())
        write_text(dir + system_file_name(name), file_text(default_text(name)));
}

QString Tasks::assistant_folder() const {
    return Labels::task_folder(core_.settings);
}

void Tasks::load_system_texts() {
    load_system_texts(assistant_folder());
}

void Tasks::load_system_texts(const QString& folder) {
    const QString dir = with_slash(core_.home.file(folder));
    // Loaded for every CmdMsg's Assistant: the files are replaced whole when they change, which
    // changes their folder.
    const FileStamp stamp = file_stamp(dir);
    if (stamp.exists && dir == texts_dir_ && stamp == texts_stamp_ && !texts_.isEmpty()) return;
    texts_dir_ = dir;
    texts_stamp_ = stamp;
    // A missing file stands for its default here only: writing the defaults out would replace
    // the owner's other texts of the shared folder.
    for (const QString& name : system_text_names()) {
        QString text;
        if (!read_text(dir + system_file_name(name), text)) text = default_text(name);
        texts_.insert(name.toLower(), text);
    }
    default_tasklist = loaded_tasklist();
}

void Tasks::assistant_loaded() {
    load_system_texts();
    // The labels carry over; the Assistant's own list file is only read when there is none.
    if (!combo_.isEmpty()) user_tasklist = combo_;
    read_user_tasks();
}

QString Tasks::system_text(const QString& name) {
    return texts_.value(name.toLower());
}

bool Tasks::set_system_text(const QString& name, const QString& text) {
    if (system_file_name(name).isEmpty()) return false;
    if (texts_.isEmpty()) load_system_texts();
    texts_.insert(name.toLower(), text);
    return true;
}

void Tasks::write_system_texts() {
    // Never write texts that were not loaded: empty files would replace the owner's.
    if (texts_.isEmpty()) load_system_texts();
    const QString dir = with_slash(core_.home.file(assistant_folder()));
    if (!QDir().mkpath(dir)) throw FileError(dir, QStringLiteral("cannot create the folder"));
    for (const QString& name : system_text_names())
        write_text(dir + system_file_name(name), file_text(texts_.value(name.toLower())));
}

QString Tasks::task_directory() const {
    return resource_directory(core_, QStringLiteral("task"));
}

QString Tasks::local_task_file(int n) const {
    return core_.home.file(QStringLiteral("tasks/") + task_file_name(n));
}

int Tasks::user_task_number(const QString& id) {
    if (id.size() < 5 || !id.startsWith(QLatin1String("user"), Qt::CaseInsensitive)) return 0;
    const QStringView digits = QStringView(id).mid(4);
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return 0;
    const int n = digits.toInt();
    // "user07" is no task id.
    if (n < 1 || n > kUserTasks || QString::number(n) != digits) return 0;
    return n;
}

QByteArray Tasks::key_digest() const {
    return QCryptographicHash::hash(files_.passphrase(), QCryptographicHash::Sha256);
}

bool Tasks::store_task(const QString& destination, const Xtasks& task) {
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
            core_.ws.errors, QStringLiteral("Import"),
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
    files_.store_task_file(destination, QStringLiteral("direct"));
    return true;
}

bool Tasks::read_working_copy(Xtasks& into) const {
    QString plain;
    if (!read_text_file(files_.task_working_copy(), plain)) return false;
    const QStringList lines = split_lines(plain);
    into.label = lines.value(0);
    into.lock = lines.value(1).startsWith(u'[') ? lines[1] : QStringLiteral("[]");
    into.text = lines.mid(2).join(kCrLf);
    return true;
}

bool Tasks::unchanged_since_read(int n, const QString& path) const {
    const Source& source = sources_[n];
    return !source.path.isEmpty() && source.path == path && source.read == table_[n];
}

bool Tasks::ensure_user_task_file(const QString& local_path) {
    const Resource r =
        locate_resource(core_, QStringLiteral("task"), QFileInfo(local_path).fileName());
    // A task directory that cannot be reached must not cost the owner the local copy.
    if (r.found || QFileInfo::exists(local_path)) return false;
    if (!store_task(local_path, Xtasks{QString(), QString(), QStringLiteral("[]")})) return false;
    return QFileInfo::exists(local_path);
}

void Tasks::read_user_tasks() {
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

    const BusyNote busy(*core_.ui, busy_, QStringLiteral("reading..."));
    const int held = user_task_number(editor.id);
    bool held_reread = false;
    task_file_labels.clear();
    for (int n = 1; n <= kUserTasks; ++n) {
        const QString local_path = local + task_file_name(n);
        ensure_user_task_file(local_path);
        const Resource r = locate_resource(core_, QStringLiteral("task"), task_file_name(n));
        const QString path = r.found ? r.path : local_path;
        const FileStamp stamp = file_stamp(path);
        Xtasks& slot = table_[n];
        Source& source = sources_[n];
        if (!stamp.exists || source.path != path || source.stamp != stamp) {
            if (n == held) held_reread = true;
            source = {};
            Xtasks t;
            if (files_.open_task_file(path) && read_working_copy(t)) {
                if (t.label.isEmpty()) t.label = user_id(n);
                slot = t;
                source = {path, stamp, t};
            } else {
                slot = Xtasks{user_id(n), {}, QStringLiteral("[]")};
                if (core_.settings.support_popupmsgs)
                    core_.ui->show_message(
                        UiPort::Box::Warning,
                        QStringLiteral("Warning - Could not find a copy of task [") + user_id(n) +
                            QStringLiteral("] in any working directory - task will be left "
                                           "blank!"));
            }
        }
        task_file_labels << slot.label + u'=' + user_id(n);
    }
    rebuild_task_list();
    if (held_reread) editor.text = table_[held].text;
}

const Xtasks& Tasks::user_task(int n) const {
    static const Xtasks blank;
    return n >= 1 && n <= kUserTasks ? table_[n] : blank;
}

void Tasks::rebuild_task_list() {
    core_.trace(QStringLiteral("#--> MT [begin]"));
    if (user_tasklist.isEmpty()) {
        const QString file = core_.home.file(assistant_folder() + QStringLiteral("UC5.ovc"));
        if (!read_lines(file, user_tasklist)) {
            user_tasklist.clear();
            const QString line =
                QStringLiteral("Warning: Could not load file [") + file + QStringLiteral("] [MT1]");
            core_.handled_failure(QStringLiteral("File error - could not load ") + file +
                                      QStringLiteral("] [MT1]"),
                                  line, line);
        }
        if (user_tasklist.isEmpty()) user_tasklist = default_tasklist;
    }
    while (!user_tasklist.isEmpty() && user_tasklist.last().isEmpty())
        user_tasklist.removeLast();

    entries_.clear();
    const int system_count = int(fallback_tasklist().size());
    // A short or damaged list keeps every system task reachable under its own id: the lines it
    // lacks are the system tasks it does not name.
    QStringList unnamed =
        default_tasklist.size() == system_count ? default_tasklist : fallback_tasklist();
    for (int i = 0; i < system_count; ++i) {
        const QString id = GR(user_tasklist.value(i));
        unnamed.removeIf(
            [&](const QString& l) { return GR(l).compare(id, Qt::CaseInsensitive) == 0; });
    }
    for (int i = 0; i < system_count; ++i) {
        QString line = user_tasklist.value(i);
        if (!line.contains(u'='))
            line = unnamed.isEmpty() ? fallback_tasklist()[i] : unnamed.takeFirst();
        const QString id = GR(line);
        const QString label = GL(line);
        entries_.append({label.isEmpty() ? id : label, id});
    }
    for (int n = 1; n <= kUserTasks; ++n) {
        const QString id = user_id(n);
        QString label = GL(user_tasklist.value(system_count - 1 + n));
        if (label.isEmpty() || label.toLower() == id) label = table_[n].label;
        if (label.isEmpty()) label = id;
        entries_.append({label, id});
    }
    combo_.clear();
    combo_.reserve(entries_.size());
    for (const Entry& e : entries_)
        combo_ << e.label + u'=' + e.id;
    core_.trace(QStringLiteral("MT [end]"));
}

QString Tasks::find_task_text(const QString& arg) {
    const QString key = StripTail(arg).toLower();
    if (key.isEmpty()) return QStringLiteral("error");
    for (const Entry& e : entries_)
        if (e.label.compare(key, Qt::CaseInsensitive) == 0) return text_for_id(e.id);
    for (const Entry& e : entries_)
        if (e.id.compare(key, Qt::CaseInsensitive) == 0) return text_for_id(e.id);
    return QStringLiteral("error");
}

// A user task comes from the table, which every CmdMsg's read keeps current: no file is
// deciphered per `do`, and the owner's open editor is left alone.
QString Tasks::text_for_id(const QString& id) const {
    if (id.compare(QLatin1String("attach"), Qt::CaseInsensitive) == 0) return {};
    const QString name = system_name_of(id);
    if (!name.isEmpty()) return texts_.value(name.toLower());
    if (const int n = user_task_number(id)) return table_[n].text;
    return id;
}

// --- the task editor ------------------------------------------------------------------------

void Tasks::clear_editor() {
    const bool trim = editor.trim;
    editor = TaskEditor{};
    editor.trim = trim;
}

QStringList Tasks::editor_lines() const {
    return split_lines(editor.text);
}

void Tasks::select_task(int index) {
    clear_editor();
    if (index < 0 || index >= entries_.size()) return;
    const Entry e = entries_[index];
    editor.index = index;
    editor.label = e.label;
    editor.id = e.id;
    const Resource probe = locate_resource(core_, QStringLiteral("task"), task_file_name(1));
    if (!probe.found) {
        if (core_.settings.support_popupmsgs)
            core_.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Warning - Unable to access remote enterprise task directory [") +
                    task_directory() +
                    QStringLiteral("], using local task data in read only mode"));
        editor.read_only = true;
    } else if (probe.locked) {
        editor.read_only = editor.lock_sign = true;
    }
    const QString name = system_name_of(e.id);
    if (!name.isEmpty()) {
        editor.text = texts_.value(name.toLower());
    } else if (const int n = user_task_number(e.id)) {
        edit_user_task(n);
    } else {
        // An id that is its own text: `do` gives it as it stands, there is no file behind it.
        editor.text = e.id;
        editor.read_only = true;
    }
}

void Tasks::edit_user_task(int n) {
    if (n < 1 || n > kUserTasks) return;
    const BusyNote busy(*core_.ui, busy_, QStringLiteral("loading..."));
    if (user_task_number(editor.id) != n) {
        editor.index = int(fallback_tasklist().size()) - 1 + n;
        editor.id = user_id(n);
        editor.label = entries_.value(editor.index, Entry{user_id(n), user_id(n)}).label;
    }
    Xtasks& slot = table_[n];
    const Resource r = locate_resource(core_, QStringLiteral("usertask"), task_file_name(n));
    Xtasks t;
    if (r.found && files_.open_task_file(r.path) && read_working_copy(t)) {
        slot.label = t.label.isEmpty() ? user_id(n) : t.label;
        slot.lock = t.lock;
        slot.text = t.text;
    } else {
        editor.read_only = true; // the table's copy, as the list was read
    }
    editor.text = slot.text;

    const bool marker = r.found && r.locked;
    const QString& lock = slot.lock;
    editor.lock_shown = true;
    editor.lock_ticked = false;
    if (const qsizetype caret = lock.indexOf(u'^'); caret >= 0) {
        editor.lock_shown = lock.mid(caret + 1) == core_.settings.support_fingerprint;
        editor.lock_ticked = true;
    } else if (marker) {
        editor.lock_shown = false;
        editor.lock_ticked = true;
    }
    if (marker || lock == kLockAll) editor.read_only = editor.lock_sign = true;
}

void Tasks::update_user_task(int n) {
    // Only the task the editor holds takes the editor's text.
    if (n < 1 || n > kUserTasks || user_task_number(editor.id) != n) return;
    const BusyNote busy(*core_.ui, busy_, QStringLiteral("updating..."));
    const Resource r = locate_resource(core_, QStringLiteral("task"), task_file_name(n));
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
    Xtasks& slot = table_[n];
    // Secured for every installation: the box of such a task shows unticked, and taking it
    // would store the task unsecured.
    if (slot.lock == kLockAll) return;
    if (editor.trim) editor.text = trimmed_tail(editor.text);
    slot.lock = editor.lock_shown && editor.lock_ticked
                    ? QStringLiteral("[lock]^") + core_.settings.support_fingerprint
                    : QStringLiteral("[]");
    slot.text = editor.text;
    const QString label = one_line(editor.label).trimmed();
    slot.label = label.isEmpty() ? user_id(n) : label;
    // The file is the truth again at the next read.
    sources_[n] = {};
    rebuild_task_list();
}

void Tasks::save_user_tasks() {
    const BusyNote busy(*core_.ui, busy_, QStringLiteral("saving..."));
    for (int n = 1; n <= kUserTasks; ++n) {
        const Resource r = locate_resource(core_, QStringLiteral("task"), task_file_name(n));
        if (r.found && r.locked) {
            if (core_.settings.support_popupmsgs)
                core_.ui->show_message(
                    UiPort::Box::Warning,
                    QStringLiteral("Writing to data to an enterprise path is currently disabled."));
            editor.read_only = true;
            break;
        }
        // A task the owner did not change since it was read is not written: on a shared
        // directory that would put this installation's old copy over another's newer one.
        if (unchanged_since_read(n, r.found ? r.path : local_task_file(n))) continue;
        Xtasks t = table_[n];
        if (t.lock.isEmpty()) t.lock = QStringLiteral("[]");
        if (r.found) {
            if (t.lock != kLockAll) store_task(r.path, t);
            continue;
        }
        if (core_.settings.support_popupmsgs)
            core_.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Warning - could not read from enterprice path, task [") + r.path +
                    QStringLiteral("] will be created in the local task directory."));
        // The slot itself, not a blank: the local copy is what the owner just saved.
        if (t.lock != kLockAll) store_task(local_task_file(n), t);
    }
    rebuild_task_list();
}

void Tasks::put_editor_label() {
    if (editor.index < 0 || editor.index >= entries_.size()) return;
    Entry& e = entries_[editor.index];
    const QString label = one_line(editor.label).trimmed();
    e.label = label.isEmpty() ? e.id : label;
    combo_[editor.index] = e.label + u'=' + e.id;
    while (user_tasklist.size() <= editor.index)
        user_tasklist << combo_.value(user_tasklist.size());
    user_tasklist[editor.index] = combo_[editor.index];
}

void Tasks::write_tasklist() {
    const QString dir = with_slash(core_.home.file(assistant_folder()));
    if (!QDir().mkpath(dir)) throw FileError(dir, QStringLiteral("cannot create the folder"));
    write_lines(dir + QStringLiteral("UC5.ovc"), user_tasklist);
}

void Tasks::save_system_texts() {
    const BusyNote busy(*core_.ui, busy_, QStringLiteral("processing..."));
    put_editor_label();
    if (editor.trim) editor.text = trimmed_tail(editor.text);

    if (editor.index >= 0) {
        const QString name = system_name_of(editor.id);
        const int n = user_task_number(editor.id);
        if (!name.isEmpty()) {
            if (!editor.read_only) texts_.insert(name.toLower(), editor.text);
        } else if (n > 0) {
            update_user_task(n);
            save_user_tasks();
            read_user_tasks();
        }
    }

    // The enterprise copy of the texts every installation of the shared directory uses.
    const QString st1 =
        QStringLiteral("Warning: Could not access the enterprise path for tasks [ST1])");
    const Resource shared =
        locate_resource(core_, QStringLiteral("task"), QStringLiteral("myintro.txt"));
    if (!shared.found) core_.handled_failure(st1, st1, st1);
    const QString dir = task_directory();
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
        try {
            for (const char* name : {"attachment", "quote", "terms", "no_price", "URL"})
                write_text(dir + system_file_name(QLatin1String(name)),
                           file_text(texts_.value(QString::fromLatin1(name).toLower())));
        } catch (const FileError&) {
            core_.handled_failure(st1, st1, st1);
        }
    }

    write_system_texts();
    rebuild_task_list();
    write_tasklist();
    clear_editor();
}

void Tasks::save_label() {
    const BusyNote busy(*core_.ui, busy_, QStringLiteral("saving..."));
    put_editor_label();
    write_tasklist();
    if (const int n = user_task_number(editor.id)) {
        update_user_task(n);
        save_user_tasks();
    }
}

} // namespace orv
