#include "lang/tasks.h"

#include "core/text.h"
#include "lang/labels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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

// "user" followed by digits only, 1..100; 0 for anything else.
int user_task_number(const QString& lower_id) {
    if (!lower_id.startsWith(QLatin1String("user")) || lower_id.size() == 4) return 0;
    const QStringView digits = QStringView(lower_id).mid(4);
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return 0;
    const int n = digits.toInt();
    return n >= 1 && n <= Tasks::kUserTasks ? n : 0;
}

QString user_id(int n) {
    return QStringLiteral("user") + QString::number(n);
}

} // namespace

Tasks::Tasks(Core& core) : default_tasklist(fallback_tasklist()), core_(core) {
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
    for (const QString& name : system_text_names()) {
        const QString text = default_text(name);
        write_text(dir + system_file_name(name), text.isEmpty() ? text : text + kCrLf);
    }
}

void Tasks::load_system_texts() {
    load_system_texts(Labels::task_folder(core_.settings));
}

void Tasks::load_system_texts(const QString& folder) {
    const QString dir = with_slash(core_.home.file(folder));
    // Loaded for every CmdMsg's Assistant: the files are replaced whole when they change, which
    // changes their folder.
    const FileStamp stamp = file_stamp(dir);
    if (stamp.exists && dir == texts_dir_ && stamp == texts_stamp_ && !texts_.isEmpty()) return;
    texts_dir_ = dir;
    texts_stamp_ = stamp;
    for (const QString& name : system_text_names()) {
        QString text;
        if (!read_text(dir + system_file_name(name), text)) text = default_text(name);
        texts_.insert(name.toLower(), text);
    }
    default_tasklist = fallback_tasklist();
}

QString Tasks::system_text(const QString& name) {
    return texts_.value(name.toLower());
}

QString Tasks::task_directory() const {
    const QString& p = core_.settings.task_path;
    return with_slash(p.isEmpty() ? core_.home.file(QStringLiteral("tasks/")) : p);
}

void Tasks::read_user_tasks() {
    const QString dir = task_directory();
    // Every Assistant loaded for a CmdMsg reads its tasks again: skip the hundred files when the
    // folder has not changed since (task files are replaced whole, which changes the folder).
    const FileStamp stamp = file_stamp(dir);
    if (stamp.exists && dir == read_dir_ && stamp == read_stamp_) return;
    read_dir_ = dir;
    read_stamp_ = stamp;
    for (int n = 1; n <= kUserTasks; ++n) {
        Xtasks& slot = table_[n];
        slot = Xtasks{user_id(n), {}, QStringLiteral("[]")};
        const QString path = dir + user_id(n) + QStringLiteral(".ovc");
        QStringList lines;
        if (!read_lines(path, lines)) {
            // A task that was never written is simply blank; one that is there but unreadable
            // is worth telling the owner about.
            if (QFileInfo::exists(path) && core_.settings.support_popupmsgs)
                core_.ui->show_message(UiPort::Box::Warning,
                                       QStringLiteral("Warning - Could not find a copy of task [") +
                                           user_id(n) +
                                           QStringLiteral("] in any working directory - task "
                                                          "will be left blank!"));
            continue;
        }
        if (!lines.value(0).isEmpty()) slot.label = lines[0];
        if (lines.value(1).startsWith(u'[')) slot.lock = lines[1];
        slot.text = lines.mid(2).join(kCrLf);
    }
    rebuild_task_list();
}

const Xtasks& Tasks::user_task(int n) const {
    static const Xtasks blank;
    return n >= 1 && n <= kUserTasks ? table_[n] : blank;
}

void Tasks::rebuild_task_list() {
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
        if (user_tasklist.isEmpty()) user_tasklist = default_tasklist;
    }
    while (!user_tasklist.isEmpty() && user_tasklist.last().isEmpty())
        user_tasklist.removeLast();

    entries_.clear();
    const int system_count = int(fallback_tasklist().size());
    for (int i = 0; i < system_count; ++i) {
        QString line = user_tasklist.value(i);
        // A damaged line keeps the system task reachable under its own id.
        if (!line.contains(u'=')) line = default_tasklist.value(i);
        if (!line.contains(u'=')) line = fallback_tasklist()[i];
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
        if (e.id.compare(key, Qt::CaseInsensitive) == 0) return text_for_id(key);
    return QStringLiteral("error");
}

QString Tasks::text_for_id(const QString& id) const {
    const QString low = id.toLower();
    static const QStringList system_ids{"header", "footer", "quote", "no_price", "terms"};
    if (system_ids.contains(low)) return texts_.value(low);
    if (low == QLatin1String("url")) return texts_.value(QStringLiteral("url"));
    if (low == QLatin1String("attach")) return {};
    if (low.startsWith(QLatin1String("user"))) return table_[user_task_number(low)].text;
    return id;
}

} // namespace orv
