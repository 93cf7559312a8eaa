#include "core/outbox_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr const char* kFormat = "orvane-outbox-1";
constexpr qint64 kMaxEntryBytes = 64 << 20; // far beyond any reply; a bigger file is not ours

struct Field {
    const char* key;
    QString OutMsg::*member;
};

// The text fields in the order of the record; the two numbers are kept beside them.
const Field kFields[] = {
    {"status", &OutMsg::status},       {"sendwhen", &OutMsg::sendwhen},
    {"dated", &OutMsg::dated},         {"msgto", &OutMsg::msgto},
    {"reject_addr", &OutMsg::reject_addr}, {"msgfrom", &OutMsg::msgfrom},
    {"cc", &OutMsg::cc},               {"bcc", &OutMsg::bcc},
    {"fwd", &OutMsg::fwd},             {"subj", &OutMsg::subj},
    {"attach", &OutMsg::attach},       {"body", &OutMsg::body},
    {"sms_to", &OutMsg::sms_to},       {"fax_to", &OutMsg::fax_to},
    {"sms_text", &OutMsg::sms_text},   {"statusmsg", &OutMsg::statusmsg},
    {"errors", &OutMsg::errors},       {"cmd_text", &OutMsg::cmd_text},
    {"assistant", &OutMsg::assistant}, {"source", &OutMsg::source},
};

QString errno_text() { return QString::fromLocal8Bit(std::strerror(errno)); }

void sync_folder(const QString& dir, bool whole_file_system) {
    const QByteArray name = QFile::encodeName(dir);
    const int dfd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) throw FileError(dir, errno_text());
    // One call for a whole batch of entries, instead of one flush for each.
    const int rc = whole_file_system ? ::syncfs(dfd) : ::fsync(dfd);
    const QString why = rc != 0 ? errno_text() : QString();
    ::close(dfd);
    if (rc != 0) throw FileError(dir, why);
}

// The bytes reach the disk before the name does, and the name before this returns: a power cut
// leaves the old entry or the new one, never a torn file. Deferred, both wait for a flush.
void write_file(const QString& path, const QByteArray& bytes, bool durable) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray tmp = target + ".tmp";
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw FileError(path, errno_text());
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const QString why = errno_text();
            ::close(fd);
            ::unlink(tmp.constData());
            throw FileError(path, why);
        }
        done += n;
    }
    if ((durable && ::fdatasync(fd) != 0) || ::close(fd) != 0) {
        const QString why = errno_text();
        ::unlink(tmp.constData());
        throw FileError(path, why);
    }
    if (::rename(tmp.constData(), target.constData()) != 0) {
        const QString why = errno_text();
        ::unlink(tmp.constData());
        throw FileError(path, why);
    }
    if (durable) sync_folder(QFileInfo(path).absolutePath(), false);
}

} // namespace

OutboxJournal::OutboxJournal(const DataHome& home) : dir_(home.file(QStringLiteral("outbox"))) {}

bool OutboxJournal::ensure_folder() {
    if (QFileInfo(dir_).isDir()) return true;
    if (!QDir().mkpath(dir_)) return false;
    QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QByteArray OutboxJournal::encode(const OutMsg& m) {
    QJsonObject o;
    o.insert(QStringLiteral("format"), QLatin1String(kFormat));
    for (const Field& f : kFields) o.insert(QLatin1String(f.key), m.*f.member);
    o.insert(QStringLiteral("print_flag"), m.print_flag);
    o.insert(QStringLiteral("msgID"), m.msgID);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool OutboxJournal::decode(const QByteArray& bytes, OutMsg& m, QString& why) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        why = QStringLiteral("not readable at byte %1: %2").arg(err.offset).arg(err.errorString());
        return false;
    }
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)) {
        why = QStringLiteral("not an outbox entry");
        return false;
    }
    OutMsg out;
    for (const Field& f : kFields) {
        const QJsonValue v = o.value(QLatin1String(f.key));
        if (!v.isUndefined() && !v.isString()) {
            why = QStringLiteral("the field %1 is not a text").arg(QLatin1String(f.key));
            return false;
        }
        out.*f.member = v.toString();
    }
    for (const auto& [key, member] : {std::pair{"print_flag", &OutMsg::print_flag}, std::pair{"msgID", &OutMsg::msgID}}) {
        const QJsonValue v = o.value(QLatin1String(key));
        const double d = v.toDouble(-1e300);
        if (!v.isDouble() || d != double(int(d))) {
            why = QStringLiteral("the field %1 is not a whole number").arg(QLatin1String(key));
            return false;
        }
        out.*member = int(d);
    }
    if (out.status.isEmpty()) {
        why = QStringLiteral("it has no status");
        return false;
    }
    m = std::move(out);
    return true;
}

void OutboxJournal::write(OutMsg& m) {
    const QByteArray bytes = encode(m);
    if (!m.journal_file.isEmpty() && written_.value(m.journal_file) == bytes) return;
    if (!ensure_folder()) throw FileError(dir_, QStringLiteral("the folder cannot be created"));
    QString name = m.journal_file;
    if (name.isEmpty()) {
        if (next_ == 0) {
            next_ = 1;
            for (const QString& f : QDir(dir_).entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name))
                next_ = std::max(next_, f.chopped(4).toULongLong() + 1);
        }
        name = QStringLiteral("%1.msg").arg(next_, 10, 10, QLatin1Char('0'));
    }
    write_file(dir_ + u'/' + name, bytes, !deferred_);
    if (deferred_) ++unflushed_;
    if (m.journal_file.isEmpty()) {
        m.journal_file = name;
        ++next_;
    }
    written_.insert(name, bytes);
}

void OutboxJournal::flush() {
    if (unflushed_ == 0) return;
    sync_folder(dir_, true);
    unflushed_ = 0;
}

void OutboxJournal::remove(OutMsg& m) {
    if (m.journal_file.isEmpty()) return;
    const QString path = dir_ + u'/' + m.journal_file;
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw FileError(path, errno_text());
    written_.remove(m.journal_file);
    m.journal_file.clear();
}

QVector<OutMsg> OutboxJournal::load(QList<Damaged>& damaged) {
    QVector<OutMsg> entries;
    written_.clear();
    next_ = 1;
    QDir dir(dir_);
    if (!dir.exists()) return entries;
    // A temporary file is a write the kill interrupted; the entry it replaced is still whole.
    for (const QString& f : dir.entryList({QStringLiteral("*.tmp")}, QDir::Files))
        dir.remove(f);
    for (const QString& f : dir.entryList({QStringLiteral("*.msg")}, QDir::Files, QDir::Name)) {
        const QString path = dir_ + u'/' + f;
        next_ = std::max(next_, f.chopped(4).toULongLong() + 1);
        QFile file(path);
        QByteArray bytes;
        QString why;
        if (file.size() > kMaxEntryBytes) why = QStringLiteral("it is too large to be an outbox entry");
        else if (!file.open(QIODevice::ReadOnly)) why = file.errorString();
        else bytes = file.readAll();
        OutMsg m;
        if (why.isEmpty() && decode(bytes, m, why)) {
            m.journal_file = f;
            written_.insert(f, bytes);
            entries.append(std::move(m));
            continue;
        }
        Damaged d{path, {}, why};
        const QString aside = dir_ + QStringLiteral("/damaged");
        if (QDir().mkpath(aside)) {
            QString to = aside + u'/' + f;
            for (int i = 1; QFileInfo::exists(to); ++i) to = aside + u'/' + f + u'.' + QString::number(i);
            if (QFile::rename(path, to)) d.moved_to = to;
        }
        damaged.append(d);
    }
    return entries;
}

} // namespace orv
