/*
 * Indexes the files of the attachment directories in memory and fills a message's slots from that
 * index. rebuild_attachment_index builds two lists and a hash that share positions; lookup turns a
 * typed name into such a position, and attach_file copies the path found there into the WorkState.
 * create_from_template then works on the slot attach_file has just chosen and swaps the template
 * for a filled HTML file under "create/", or empties the slot. Names find nothing before the first
 * rebuild, and no template is filled before use_templates has been called.
 */
#include "lang/attachments.h"

#include "core/protected_file.h"
#include "core/text.h"
#include "lang/executor.h"
#include "lang/keys.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace orv {
namespace {

// The form names are compared in: as typed, trimmed, lower case, with blanks as the index's "^".
QString key_of(const QString& name) {
    // The tail goes first: a trailing blank turned into "^" would stay in the key and match
    // nothing. "Price List.PDF, " becomes "price^list.pdf".
    QString k = StripTail(name).toLower();
    k.replace(u' ', u'^');
    return k;
}

QString with_template_extension(QString key) {
    // A dot anywhere counts as an extension, so "offer" becomes "offer.ovc" and "offer.v2" stays.
    // An empty key stays empty instead of turning into the name ".ovc".
    if (!key.isEmpty() && !key.contains(u'.')) key += QStringLiteral(".ovc");
    return key;
}

QString caret(QString path) {
    path.replace(u' ', u'^');
    return path;
}

// What QDir::entryList(QDir::Files, QDir::Name) gives (plain files and links to them, no hidden
// ones, by name), from the directory's own entry types: no file is asked about unless its type is
// not known from the listing, which keeps folders of thousands of files quick.
QStringList plain_files(const QString& dir) {
    QStringList names;
    const QByteArray native = QFile::encodeName(dir);
    DIR* d = ::opendir(native.constData());
    // A directory that cannot be opened counts as one without files, so the other directories are
    // still indexed.
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        // Skips "." and ".." along with the hidden files.
        if (e->d_name[0] == '.') continue;
        bool file = e->d_type == DT_REG;
        // stat follows links, so a link to a folder and a link whose target is gone are both left
        // out.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            file = ::stat((native + '/' + e->d_name).constData(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (file) names << QFile::decodeName(e->d_name);
    }
    ::closedir(d);
    // readdir promises no order. Sorting makes the index the same on each rebuild, and with it the
    // choice between names that differ only in case.
    std::sort(names.begin(), names.end());
    return names;
}

// Holds a flag on for a scope, as it was before afterwards.
class FlagOn {
public:
    explicit FlagOn(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    // Puts back the earlier value rather than false, so an inner scope does not switch the flag
    // off for the one around it. It also runs when an exception leaves the scope.
    ~FlagOn() { flag_ = was_; }
    FlagOn(const FlagOn&) = delete;
    FlagOn& operator=(const FlagOn&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace

Attachments::Attachments(Core& core) : core_(core) {}

// Only the addresses are kept, so all three objects must live as long as templates may be filled.
void Attachments::use_templates(ProtectedFiles& files, Keys& keys, Executor& executor) {
    files_ = &files;
    keys_ = &keys;
    executor_ = &executor;
}

QString Attachments::local_directory() const {
    return core_.home.file(QStringLiteral("attach/"));
}

QStringList Attachments::directories() const {
    QStringList dirs;
    // Each entry is a copy: the added "/" does not get into the settings. Callers rely on that
    // slash, as they join directory and file name directly.
    for (QString d : core_.settings.attach_path) {
        if (d.isEmpty()) continue;
        if (!d.endsWith(u'/')) d += u'/';
        dirs << d;
    }
    if (dirs.isEmpty()) dirs << local_directory();
    return dirs;
}

void Attachments::rebuild_attachment_index() {
    withpaths_.clear();
    names_.clear();
    by_name_.clear();
    for (const QString& dir : directories()) {
        for (const QString& file : plain_files(dir)) {
            const QString name = caret(file.toLower());
            // The size before the append is the position the file is about to get in both lists.
            // When two directories hold "a.pdf", both are listed but the hash keeps the first, so
            // the order of attach_path decides which one is sent.
            if (!by_name_.contains(name)) by_name_.insert(name, withpaths_.size());
            withpaths_ << caret(dir + file);
            names_ << name;
        }
    }
    // Written last: if this throws, the index in memory is already complete.
    write_lines(core_.home.file(QStringLiteral("attach/attach.txt")), names_);
}

qsizetype Attachments::lookup(const QString& name) const {
    const auto it = by_name_.constFind(key_of(name));
    return it == by_name_.constEnd() ? -1 : *it;
}

bool Attachments::in_index(const QString& name) {
    return lookup(name) >= 0;
}

QString Attachments::find_attachment(const QString& name) {
    // The extension is added to the key, after trimming: "Offer, " gives "offer" and then
    // "offer.ovc". lookup puts it through key_of again, which leaves a finished key as it is.
    const qsizetype i = lookup(with_template_extension(key_of(name)));
    if (i >= 0) return withpaths_[i];
    if (core_.settings.support_popupmsgs)
        core_.ui->show_message(UiPort::Box::Warning,
                               QStringLiteral("Warning - Unknown attachment [") + name +
                                   QStringLiteral("], file could not be found!"));
    return {};
}

QString Attachments::attach_file(WorkState& ws, const QString& name) {
    // A rebuild renumbers the entries, so it has to come before the lookup whose position is used
    // below.
    if (core_.settings.set_autoupdate) rebuild_attachment_index();
    // The slot takes the very entry that passed the check: looking it up again with ".ovc"
    // added would leave a file without extension attached as an empty slot.
    const qsizetype i = lookup(name);
    if (i < 0) return QStringLiteral("error");
    // The array counts from 0 and attach_slot from 1. With slots 1 and 3 filled, the file goes to
    // index 1 and attach_slot becomes 2.
    for (size_t slot = 0; slot < ws.attach_files.size(); ++slot) {
        if (!ws.attach_files[slot].isEmpty()) continue;
        ws.attach_files[slot] = withpaths_[i];
        ws.attach_slot = int(slot) + 1;
        if (!ws.attach_names.isEmpty()) ws.attach_names += QStringLiteral(", ");
        ws.attach_names += StripTail(name) + u' ';
        return {};
    }
    // Zero means no slot; create_from_template and drop_slot both refuse it.
    ws.attach_slot = 0;
    return QStringLiteral("toomanyattach");
}

QString Attachments::created_name(int msg_id, int slot, const QString& template_name) {
    // Only the last extension is replaced: for message 12 and slot 3, "a.b.ovc" gives
    // "12_3_a.b.html".
    const qsizetype dot = template_name.lastIndexOf(u'.');
    const QString html = dot < 0 ? template_name + QStringLiteral(".html")
                                 : template_name.left(dot + 1) + QStringLiteral("html");
    return QString::number(msg_id) + u'_' + QString::number(slot) + u'_' + html;
}

void Attachments::drop_slot(WorkState& ws, int slot) {
    if (slot >= 1 && slot <= int(ws.attach_files.size())) ws.attach_files[size_t(slot - 1)].clear();
}

void Attachments::rebuild_attach_names(WorkState& ws) {
    // Names, not paths: the list goes into the reply, and paths would show the owner's folders.
    ws.attach_names.clear();
    for (const QString& slot : ws.attach_files) {
        if (slot.isEmpty()) continue;
        if (!ws.attach_names.isEmpty()) ws.attach_names += QStringLiteral(", ");
        // Without a "/" lastIndexOf gives -1, and the name then starts at 0.
        QString file = slot.mid(slot.lastIndexOf(u'/') + 1);
        file.replace(u'^', u' ');
        ws.attach_names += file + u' ';
    }
}

// Expects attach_file to have put the template into slot attach_slot of the same WorkState. The
// slot keeps the template's path until the new file is written, which is why each failure has to
// end in drop_slot.
bool Attachments::create_from_template(WorkState& ws, const QString& name) {
    const int slot = ws.attach_slot;
    const QString wanted = StripTail(name).toLower();
    bool created = false;
    if (files_ && keys_ && executor_ && slot >= 1 && slot <= int(ws.attach_files.size()) &&
        files_->open_html_template(wanted, ws.errors)) {
        const qsizetype i = lookup(with_template_extension(wanted));
        QString text;
        // The working copy is read only after open_html_template has succeeded and only for a name
        // the index knows.
        const bool read = i >= 0 && read_text_file(files_->template_working_copy(), text);
        if (!read || text.isEmpty()) {
            QString source = i >= 0 ? withpaths_[i] : wanted;
            source.replace(u'^', u' ');
            const QString what = QStringLiteral("Could not find ovHTML template [") + source +
                                 QStringLiteral("] [DC1]");
            core_.trace(QStringLiteral("File error: ") + what);
            report_problem(ws.errors, QStringLiteral("File error"), what);
            if (core_.settings.support_popupmsgs)
                core_.ui->show_message(UiPort::Box::Warning, QStringLiteral("File error: ") + what);
        } else {
            // Each created file may take its own counter value, and starts at the first used item.
            ws.counter_value.clear();
            ws.used_item_index = 0;
            QStringList lines = split_lines(text);
            {
                // Lines without "[" hold no key and are written unchanged. The flag covers just
                // this loop, so text expanded later gets ordinary line breaks again.
                const FlagOn html(executor_->html_template_mode);
                for (QString& line : lines)
                    if (line.contains(u'[')) line = keys_->expand_template_keys(ws, line);
            }
            // A successful read implies i >= 0, so the position is valid here.
            QString indexed = names_[i];
            indexed.replace(u'^', u' ');
            const QString path =
                core_.home.file(QStringLiteral("create/")) + created_name(ws.msg_id, slot, indexed);
            try {
                write_lines(path, lines);
                ws.attach_files[size_t(slot - 1)] = caret(path);
                created = true;
            } catch (const FileError&) {
                const QString line =
                    QStringLiteral("File Error: Could not create ovHTML file from [") + wanted +
                    QStringLiteral("] [DC2]");
                report_problem(ws.errors, QStringLiteral("Create File"),
                               QStringLiteral("Could not create ov_HTML file from [") + wanted +
                                   QStringLiteral("] [DC2]"));
                core_.handled_failure(line, line, line);
            }
        }
    }
    // Only this message's chosen slot is emptied; files attached earlier stay and are listed again
    // below.
    if (!created) drop_slot(ws, slot);
    rebuild_attach_names(ws);
    return created;
}

QStringList Attachments::list_templates() {
    QStringList names;
    // Reads the directories afresh and leaves the index alone, so a template added since the last
    // rebuild is listed here before lookup can find it.
    for (const QString& dir : directories())
        for (const QString& file : plain_files(dir))
            if (file.endsWith(QLatin1String(".ovc"), Qt::CaseInsensitive)) names << file.toLower();
    write_lines(core_.home.file(QStringLiteral("tasks/templates.txt")), names);
    return names;
}

} // namespace orv
