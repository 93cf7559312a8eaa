/*
 * Builds and searches the list that turns a task's label or id into its id. rebuild_task_list
 * merges the owner's lines, the default system tasks and the slot labels into entries_, and
 * derives combo_ from it line by line, so an index means the same task in both. user_tasklist is
 * the editable source behind them: set_label changes all three together, and write_tasklist stores
 * user_tasklist alone. Lookups work on entries_ and find nothing until the list has been rebuilt.
 */
#include "lang/task_list.h"

#include "core/text.h"
#include "lang/labels.h"

#include <QDir>

#include <utility>

namespace orv {
namespace {

// Names the same seven tasks as loaded_tasklist in another order. Ids are compared without regard
// to case, so "url" here and "URL" there are one task.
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

} // namespace

QString TaskList::user_id(int n) {
    return QStringLiteral("user") + QString::number(n);
}

// "user" takes four characters, so a valid id has at least five. A number too large for int
// converts to 0 and is refused by the range check.
int TaskList::user_task_number(const QString& id) {
    if (id.size() < 5 || !id.startsWith(QLatin1String("user"), Qt::CaseInsensitive)) return 0;
    const QStringView digits = QStringView(id).mid(4);
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return 0;
    const int n = digits.toInt();
    // "user07" is no task id.
    if (n < 1 || n > kUserTasks || QString::number(n) != digits) return 0;
    return n;
}

QString TaskList::system_text_name(const QString& id) {
    for (const auto& [task_id, name] : kSystemIds)
        if (id.compare(QLatin1String(task_id), Qt::CaseInsensitive) == 0)
            return QLatin1String(name);
    return {};
}

const QStringList& TaskList::default_tasklist() const {
    return texts_.loaded() ? loaded_tasklist() : fallback_tasklist();
}

// Reads the file just when user_tasklist is empty, so a caller who wants it read again must clear
// that list first. The label of a user task comes from the owner's line, else from its slot, else
// it is the id.
void TaskList::rebuild_task_list(const QStringList& slot_labels) {
    core_.trace(QStringLiteral("#--> MT [begin]"));
    if (user_tasklist.isEmpty()) {
        const QString file =
            core_.home.file(Labels::task_folder(core_.settings) + QStringLiteral("UC5.ovc"));
        if (!read_lines(file, user_tasklist)) {
            user_tasklist.clear();
            const QString line =
                QStringLiteral("Warning: Could not load file [") + file + QStringLiteral("] [MT1]");
            core_.handled_failure(QStringLiteral("File error - could not load ") + file +
                                      QStringLiteral("] [MT1]"),
                                  line, line);
        }
        if (user_tasklist.isEmpty()) user_tasklist = default_tasklist();
    }
    while (!user_tasklist.isEmpty() && user_tasklist.last().isEmpty())
        user_tasklist.removeLast();

    entries_.clear();
    const QStringList& defaults = default_tasklist();
    // A short or damaged list keeps every system task reachable under its own id: the lines it
    // lacks are the system tasks it does not name.
    QStringList unnamed = defaults.size() == kSystemTasks ? defaults : fallback_tasklist();
    for (int i = 0; i < kSystemTasks; ++i) {
        const QString id = GR(user_tasklist.value(i));
        unnamed.removeIf(
            [&](const QString& l) { return GR(l).compare(id, Qt::CaseInsensitive) == 0; });
    }
    for (int i = 0; i < kSystemTasks; ++i) {
        QString line = user_tasklist.value(i);
        if (!line.contains(u'='))
            line = unnamed.isEmpty() ? fallback_tasklist()[i] : unnamed.takeFirst();
        const QString id = GR(line);
        const QString label = GL(line);
        entries_.append({label.isEmpty() ? id : label, id});
    }
    for (int n = 1; n <= kUserTasks; ++n) {
        const QString id = user_id(n);
        // User tasks follow the seven system lines: user1 is at index 7 and user100 at 106. Past
        // the end, value gives an empty string.
        QString label = GL(user_tasklist.value(kSystemTasks - 1 + n));
        // A label that merely repeats the id counts as unset, so the slot's own label can show.
        if (label.isEmpty() || label.toLower() == id) label = slot_labels.value(n - 1);
        if (label.isEmpty()) label = id;
        entries_.append({label, id});
    }
    combo_.clear();
    combo_.reserve(entries_.size());
    for (const Entry& e : entries_)
        combo_ << e.label + u'=' + e.id;
    core_.trace(QStringLiteral("MT [end]"));
}

// Labels are searched through the whole list before ids, so a label that equals another task's id
// wins. Among equal labels the first line is taken.
std::optional<QString> TaskList::find_task_id(const QString& arg) const {
    const QString key = StripTail(arg).toLower();
    if (key.isEmpty()) return std::nullopt;
    for (const Entry& e : entries_)
        if (e.label.compare(key, Qt::CaseInsensitive) == 0) return e.id;
    for (const Entry& e : entries_)
        if (e.id.compare(key, Qt::CaseInsensitive) == 0) return e.id;
    return std::nullopt;
}

void TaskList::set_label(int index, const QString& label) {
    if (index < 0 || index >= entries_.size()) return;
    Entry& e = entries_[index];
    // A line break in the label would split the entry into two lines of the file and shift the
    // tasks after it.
    const QString line = one_line(label).trimmed();
    e.label = line.isEmpty() ? e.id : line;
    combo_[index] = e.label + u'=' + e.id;
    while (user_tasklist.size() <= index)
        user_tasklist << combo_.value(user_tasklist.size());
    user_tasklist[index] = combo_[index];
}

void TaskList::write_tasklist() {
    const QString dir = with_slash(core_.home.file(Labels::task_folder(core_.settings)));
    if (!QDir().mkpath(dir)) throw FileError(dir, QStringLiteral("cannot create the folder"));
    write_lines(dir + QStringLiteral("UC5.ovc"), user_tasklist);
}

} // namespace orv
