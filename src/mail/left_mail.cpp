/*
 * Keeps one mark per message id for one mailbox and stores the marks as lines of id, tab and word.
 * open() picks the file from a hash of host, port and user and loads it. After that, changes stay
 * in memory behind `dirty_` until save(). Opening another mailbox drops unsaved marks, so save()
 * has to come first.
 */
#include "mail/left_mail.h"

#include <QCryptographicHash>
#include <QFile>

namespace orv {

namespace {
// open() and set() store no None, so in practice only DeletePending ends up at the final "delete".
QString word(LeftMail::Mark mark) {
    switch (mark) {
    case LeftMail::Mark::Left:
        return QStringLiteral("left");
    case LeftMail::Mark::Broken:
        return QStringLiteral("broken");
    case LeftMail::Mark::DeletePending:
    case LeftMail::Mark::None:
        break;
    }
    return QStringLiteral("delete");
}
} // namespace

void LeftMail::open(const DataHome& home, const QString& host, const QString& port,
                    const QString& user) {
    // The account names form no part of the path as text: they come from settings.
    const QByteArray id =
        (host.trimmed().toLower() + u'\n' + port.trimmed() + u'\n' + user).toUtf8();
    const QString name = QString::fromLatin1(
        QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(16));
    const QString path =
        home.file(QStringLiteral("data/left_mail_") + name + QStringLiteral(".txt"));
    // Reopening the same mailbox keeps the marks in memory, unsaved ones included.
    if (path == path_) return;
    path_ = path;
    id_ = name;
    marks_.clear();
    dirty_ = false;
    QStringList lines;
    if (!QFile::exists(path_) || !read_lines(path_, lines)) return;
    for (const QString& line : lines) {
        const qsizetype tab = line.indexOf(u'\t');
        // Skips a line without a tab (-1) or with an empty id (0).
        if (tab <= 0) continue;
        const QString uid = line.left(tab);
        const QString kind = line.mid(tab + 1);
        if (kind == QLatin1String("left"))
            marks_.insert(uid, Mark::Left);
        else if (kind == QLatin1String("delete"))
            marks_.insert(uid, Mark::DeletePending);
        else if (kind == QLatin1String("broken"))
            marks_.insert(uid, Mark::Broken);
    }
}

LeftMail::Mark LeftMail::mark(const QString& uid) const {
    return uid.isEmpty() ? Mark::None : marks_.value(uid, Mark::None);
}

void LeftMail::set(const QString& uid, Mark mark) {
    if (uid.isEmpty()) return;
    if (mark == Mark::None) {
        if (marks_.remove(uid)) dirty_ = true;
        return;
    }
    auto it = marks_.find(uid);
    if (it != marks_.end() && *it == mark) return;
    marks_.insert(uid, mark);
    dirty_ = true;
}

void LeftMail::keep_only(const QStringList& uids_on_server) {
    if (marks_.isEmpty()) return;
    QHash<QString, Mark> kept;
    for (const QString& uid : uids_on_server) {
        auto it = marks_.constFind(uid);
        if (it != marks_.constEnd()) kept.insert(uid, *it);
    }
    // `kept` is a subset of `marks_`, so equal sizes mean nothing was dropped.
    if (kept.size() != marks_.size()) {
        marks_ = std::move(kept);
        dirty_ = true;
    }
}

void LeftMail::save() {
    if (!dirty_ || path_.isEmpty()) return;
    QStringList lines;
    lines.reserve(marks_.size());
    for (auto it = marks_.cbegin(); it != marks_.cend(); ++it)
        lines.append(it.key() + u'\t' + word(it.value()));
    // Hash order varies between runs; sorting gives equal marks an equal file.
    lines.sort();
    write_lines(path_, lines);
    // Reached only if the write did not throw, so a failed save can be tried again.
    dirty_ = false;
}

} // namespace orv
