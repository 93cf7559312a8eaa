#include "lang/attachments.h"

#include "core/text.h"

#include <QDir>

namespace orv {
namespace {

// The form names are compared in: as typed, trimmed, lower case, with blanks as the index's "^".
QString key_of(const QString& name) {
    QString k = StripTail(name).toLower();
    k.replace(u' ', u'^');
    return k;
}

} // namespace

Attachments::Attachments(Core& core) : core_(core) {}

QStringList Attachments::directories() const {
    QStringList dirs;
    for (QString d : core_.settings.attach_path) {
        if (d.isEmpty()) continue;
        if (!d.endsWith(u'/')) d += u'/';
        dirs << d;
    }
    if (dirs.isEmpty()) dirs << core_.home.file(QStringLiteral("attach/"));
    return dirs;
}

void Attachments::rebuild_attachment_index() {
    withpaths_.clear();
    names_.clear();
    by_name_.clear();
    for (const QString& dir : directories()) {
        // Names only: no per-file information is needed, which keeps large folders quick.
        const QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
        for (const QString& file : files) {
            QString path = dir + file;
            path.replace(u' ', u'^');
            QString name = file.toLower();
            name.replace(u' ', u'^');
            if (!by_name_.contains(name)) by_name_.insert(name, withpaths_.size());
            withpaths_ << path;
            names_ << name;
        }
    }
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
    QString key = key_of(name);
    if (!key.isEmpty() && !key.contains(u'.')) key += QStringLiteral(".ovc");
    const qsizetype i = lookup(key);
    if (i >= 0) return withpaths_[i];
    if (core_.settings.support_popupmsgs)
        core_.ui->show_message(UiPort::Box::Warning,
                               QStringLiteral("Warning - Unknown attachment [") + name +
                                   QStringLiteral("], file could not be found!"));
    return {};
}

QString Attachments::attach_file(const QString& name) {
    if (core_.settings.set_autoupdate) rebuild_attachment_index();
    // The slot takes the very entry that passed the check: looking it up again with ".ovc"
    // added would leave a file without extension attached as an empty slot.
    const qsizetype i = lookup(name);
    if (i < 0) return QStringLiteral("error");
    WorkState& ws = core_.ws;
    for (size_t slot = 0; slot < ws.attach_files.size(); ++slot) {
        if (!ws.attach_files[slot].isEmpty()) continue;
        ws.attach_files[slot] = withpaths_[i];
        ws.attach_slot = int(slot) + 1;
        if (!ws.attach_names.isEmpty()) ws.attach_names += QStringLiteral(", ");
        ws.attach_names += StripTail(name) + u' ';
        return {};
    }
    ws.attach_slot = 0;
    return QStringLiteral("toomanyattach");
}

bool Attachments::create_from_template(const QString& name) {
    // Template creation comes with the protected templates; until then no slot is filled.
    Q_UNUSED(name);
    return false;
}

} // namespace orv
