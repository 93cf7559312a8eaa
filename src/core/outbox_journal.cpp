#include "core/outbox_journal.h"

#include "core/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

constexpr const char* kFormat = "orvane-outbox-1";
constexpr QByteArrayView kHeader = "orvane-outbox-journal-1\n";
// A journal this much larger than what it still holds is written anew.
constexpr qint64 kCompactAbove = 1 << 20;

struct Field {
    const char* key;
    QString OutMsg::*member;
};

// The text fields in the order of the record, after the status; the two numbers are kept beside
// them.
const Field kFields[] = {
    {"sendwhen", &OutMsg::sendwhen},
    {"dated", &OutMsg::dated},
    {"msgto", &OutMsg::msgto},
    {"reject_addr", &OutMsg::reject_addr},
    {"msgfrom", &OutMsg::msgfrom},
    {"cc", &OutMsg::cc},
    {"bcc", &OutMsg::bcc},
    {"fwd", &OutMsg::fwd},
    {"subj", &OutMsg::subj},
    {"attach", &OutMsg::attach},
    {"body", &OutMsg::body},
    {"sms_to", &OutMsg::sms_to},
    {"fax_to", &OutMsg::fax_to},
    {"sms_text", &OutMsg::sms_text},
    {"statusmsg", &OutMsg::statusmsg},
    {"errors", &OutMsg::errors},
    {"cmd_text", &OutMsg::cmd_text},
    {"assistant", &OutMsg::assistant},
    {"source", &OutMsg::source},
};
// Fields added later: an entry written before them reads as without them.
const Field kLaterFields[] = {
    {"undelivered", &OutMsg::undelivered},
};

QString errno_text() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool write_all(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

void sync_folder(const QString& dir) {
    const QByteArray name = QFile::encodeName(dir);
    const int dfd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    ::fsync(dfd);
    ::close(dfd);
}

// The whole file replaced at once: a power cut leaves the old one or the new one.
void replace_file(const QString& path, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray tmp = target + ".tmp";
    const int fd =
        ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw FileError(path, errno_text());
    if (!write_all(fd, bytes) || ::fdatasync(fd) != 0) {
        const QString why = errno_text();
        ::close(fd);
        ::unlink(tmp.constData());
        throw FileError(path, why);
    }
    if (::close(fd) != 0 || ::rename(tmp.constData(), target.constData()) != 0) {
        const QString why = errno_text();
        ::unlink(tmp.constData());
        throw FileError(path, why);
    }
    sync_folder(QFileInfo(path).absolutePath());
}

QByteArray put_record(quint64 n, const QByteArray& bytes) {
    return "P " + QByteArray::number(n) + ' ' + QByteArray::number(bytes.size()) + '\n' + bytes +
           '\n';
}

} // namespace

OutboxJournal::OutboxJournal(const DataHome& home) : dir_(home.file(QStringLiteral("outbox"))) {}

OutboxJournal::~OutboxJournal() {
    if (fd_ >= 0) ::close(fd_);
}

QString OutboxJournal::path() const {
    return dir_ + QStringLiteral("/journal.txt");
}

// One "key=value" line per field; in values a backslash, CR and LF are written \\, \r and \n,
// so every entry is a few plain lines whatever its texts hold.
QByteArray OutboxJournal::encode(const OutMsg& m) {
    QByteArray out;
    out.reserve(256 + 2 * (m.body.size() + m.cmd_text.size()));
    out += kFormat;
    out += '\n';
    auto put = [&out](const char* key, const QString& value) {
        out += key;
        out += '=';
        for (const char c : value.toUtf8()) {
            if (c == '\\')
                out += "\\\\";
            else if (c == '\r')
                out += "\\r";
            else if (c == '\n')
                out += "\\n";
            else
                out += c;
        }
        out += '\n';
    };
    put("status", out_status_word(m.status));
    for (const Field& f : kFields)
        put(f.key, m.*f.member);
    put("print_flag", QString::number(m.print_flag));
    put("msgID", QString::number(m.msgID));
    put("text_kind", text_kind_word(m.text_kind));
    for (const Field& f : kLaterFields)
        put(f.key, m.*f.member);
    put("automatic", m.automatic ? QStringLiteral("1") : QStringLiteral("0"));
    return out;
}

bool OutboxJournal::decode(const QByteArray& bytes, OutMsg& m, QString& why) {
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.value(0) != kFormat) {
        why = QStringLiteral("not an outbox entry");
        return false;
    }
    QHash<QByteArray, QString> values;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty() && i == lines.size() - 1) break; // the final line end
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0) {
            why = QStringLiteral("line %1 is not a field").arg(i + 1);
            return false;
        }
        QByteArray v;
        v.reserve(line.size() - eq);
        for (qsizetype k = eq + 1; k < line.size(); ++k) {
            char c = line[k];
            if (c == '\\' && k + 1 < line.size()) {
                const char e = line[++k];
                c = e == 'r' ? '\r' : e == 'n' ? '\n' : e;
            }
            v += c;
        }
        values.insert(line.left(eq), QString::fromUtf8(v));
    }
    OutMsg out;
    const auto status = values.constFind(QByteArrayLiteral("status"));
    if (status == values.constEnd()) {
        why = QStringLiteral("the field status is missing");
        return false;
    }
    for (const Field& f : kFields) {
        const auto it = values.constFind(QByteArray(f.key));
        if (it == values.constEnd()) {
            why = QStringLiteral("the field %1 is missing").arg(QLatin1String(f.key));
            return false;
        }
        out.*f.member = *it;
    }
    for (const Field& f : kLaterFields)
        out.*f.member = values.value(QByteArray(f.key));
    out.automatic = values.value(QByteArrayLiteral("automatic")) == QLatin1String("1");
    for (const auto& [key, member] :
         {std::pair{"print_flag", &OutMsg::print_flag}, std::pair{"msgID", &OutMsg::msgID}}) {
        bool ok = false;
        out.*member = values.value(QByteArray(key)).toInt(&ok);
        if (!ok) {
            why = QStringLiteral("the field %1 is not a whole number").arg(QLatin1String(key));
            return false;
        }
    }
    // Entries written before the field existed have none; they simply do not say.
    out.text_kind = text_kind_from_word(values.value(QByteArrayLiteral("text_kind")));
    if (status->isEmpty()) {
        why = QStringLiteral("it has no status");
        return false;
    }
    // A word this program never writes: set aside rather than guessed at.
    const std::optional<OutStatus> known = out_status_from_word(*status);
    if (!known) {
        why = QStringLiteral("the status \"%1\" is not known").arg(status->left(40));
        return false;
    }
    out.status = *known;
    m = std::move(out);
    return true;
}

void OutboxJournal::open_for_append() {
    if (fd_ >= 0) return;
    if (!QFileInfo(dir_).isDir()) {
        if (!QDir().mkpath(dir_))
            throw FileError(dir_, QStringLiteral("the folder cannot be created"));
        QFile::setPermissions(dir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
    }
    const QByteArray name = QFile::encodeName(path());
    fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw FileError(path(), errno_text());
    struct stat st {};
    size_ = ::fstat(fd_, &st) == 0 ? qint64(st.st_size) : 0;
    if (size_ == 0) {
        if (!write_all(fd_, kHeader.toByteArray())) {
            const QString why = errno_text();
            ::close(fd_);
            fd_ = -1;
            throw FileError(path(), why);
        }
        size_ = kHeader.size();
        sync_folder(dir_);
    }
}

void OutboxJournal::append(const QByteArray& record, bool durable) {
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_nlink == 0) {
        // Someone removed the journal under us: what it held is written again, or nothing would
        // survive the next start.
        ::close(fd_);
        fd_ = -1;
        rewrite();
    }
    open_for_append();
    if (!write_all(fd_, record)) {
        const QString why = errno_text();
        // What part of the record went out is unknown: the next load skips it as damaged.
        if (::fstat(fd_, &st) == 0) size_ = qint64(st.st_size);
        throw FileError(path(), why);
    }
    size_ += record.size();
    if (durable) {
        if (::fdatasync(fd_) != 0) throw FileError(path(), errno_text());
        unflushed_ = false;
    } else {
        unflushed_ = true;
    }
}

void OutboxJournal::write(OutMsg& m) {
    const QByteArray bytes = encode(m);
    const bool numbered = !m.journal_file.isEmpty();
    const quint64 n = numbered ? m.journal_file.toULongLong() : next_;
    const auto it = live_.constFind(n);
    if (numbered && it != live_.constEnd() && *it == bytes) return;
    append(put_record(n, bytes), !deferred_);
    if (!numbered) {
        m.journal_file = QString::number(n);
        ++next_;
    }
    live_bytes_ += bytes.size() - (it != live_.constEnd() ? it->size() : 0);
    live_.insert(n, bytes);
}

void OutboxJournal::remove(OutMsg& m) {
    if (m.journal_file.isEmpty()) return;
    const quint64 n = m.journal_file.toULongLong();
    m.journal_file.clear();
    const auto it = live_.constFind(n);
    if (it == live_.constEnd()) return;
    // Not flushed on its own: lost in a power cut, it costs a message sent twice, never one lost.
    append("D " + QByteArray::number(n) + '\n', false);
    live_bytes_ -= it->size();
    live_.remove(n);
    if (live_.isEmpty()) {
        // Nothing left to keep: the journal starts over, and stays as small as the outbox.
        if (::ftruncate(fd_, off_t(kHeader.size())) == 0) size_ = kHeader.size();
    } else if (size_ > kCompactAbove && size_ > 4 * live_bytes_) {
        rewrite();
    }
}

void OutboxJournal::flush() {
    if (!unflushed_ || fd_ < 0) return;
    if (::fdatasync(fd_) != 0) throw FileError(path(), errno_text());
    unflushed_ = false;
}

void OutboxJournal::rewrite() {
    QByteArray all = kHeader.toByteArray();
    QList<quint64> numbers = live_.keys();
    std::sort(numbers.begin(), numbers.end());
    for (quint64 n : numbers)
        all += put_record(n, live_.value(n));
    if (!QFileInfo(dir_).isDir() && !QDir().mkpath(dir_))
        throw FileError(dir_, QStringLiteral("the folder cannot be created"));
    replace_file(path(), all);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    unflushed_ = false;
    open_for_append();
}

QVector<OutMsg> OutboxJournal::load(QList<Damaged>& damaged) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    live_.clear();
    live_bytes_ = 0;
    next_ = 1;
    unflushed_ = false;
    QFile::remove(path() + QStringLiteral(".tmp")); // a rewrite the kill interrupted
    QFile file(path());
    if (!file.exists()) return {};
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();

    auto set_aside = [&](qint64 from, qint64 to, const QString& why) {
        Damaged d{path(), from, {}, why};
        const QString aside = dir_ + QStringLiteral("/damaged");
        if (QDir().mkpath(aside)) {
            const QString name =
                aside + QStringLiteral("/journal-%1-at-%2.txt")
                            .arg(clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                            .arg(from);
            QFile out(name);
            if (out.open(QIODevice::WriteOnly | QIODevice::Append) &&
                out.write(bytes.mid(from, to - from)) >= 0)
                d.moved_to = name;
        }
        damaged.append(d);
    };

    QMap<quint64, OutMsg> entries;
    qint64 pos = 0;
    if (bytes.startsWith(kHeader)) {
        pos = kHeader.size();
    } else if (file.error() == QFileDevice::NoError && kHeader.startsWith(bytes)) {
        // A journal killed while its header was written holds nothing to set aside.
        pos = bytes.size();
    } else {
        set_aside(0, bytes.size(),
                  file.error() != QFileDevice::NoError ? file.errorString()
                                                       : QStringLiteral("not an outbox journal"));
        pos = bytes.size();
    }
    while (pos < bytes.size()) {
        const qint64 eol = bytes.indexOf('\n', pos);
        if (eol == pos) { // an empty line holds nothing to lose
            ++pos;
            continue;
        }
        const QList<QByteArray> head =
            bytes.mid(pos, (eol < 0 ? bytes.size() : eol) - pos).split(' ');
        bool ok_n = false, ok_len = false;
        const quint64 n = head.value(1).toULongLong(&ok_n);
        const qint64 len = head.value(2).toLongLong(&ok_len);
        if (eol >= 0 && head.size() == 2 && head[0] == "D" && ok_n) {
            entries.remove(n);
            live_.remove(n);
            pos = eol + 1;
            continue;
        }
        const qint64 body = eol + 1;
        // The length is compared with what is left, so that no length can overflow the sum.
        if (eol >= 0 && head.size() == 3 && head[0] == "P" && ok_n && ok_len && len >= 0 &&
            len < bytes.size() - body && bytes.at(body + len) == '\n') {
            const QByteArray state = bytes.mid(body, len);
            OutMsg m;
            QString why;
            next_ = std::max(next_, n + 1);
            if (decode(state, m, why)) {
                m.journal_file = QString::number(n);
                entries.insert(n, m);
                live_.insert(n, state);
            } else {
                // The entry's earlier state, if any, stays: better sent as it was than lost.
                set_aside(pos, body + len + 1, why);
            }
            pos = body + len + 1;
            continue;
        }
        // Not a record (a write cut off, or a damaged disk): skip to the next one.
        qint64 next = pos;
        for (;;) {
            next = bytes.indexOf('\n', next);
            if (next < 0 || bytes.mid(next + 1, 2) == "P " || bytes.mid(next + 1, 2) == "D ") break;
            ++next;
        }
        const qint64 end = next < 0 ? bytes.size() : next + 1;
        const bool cut_off =
            next < 0 &&
            (eol < 0 || (head.size() == 3 && head[0] == "P" && len >= bytes.size() - body));
        set_aside(pos, end,
                  cut_off ? QStringLiteral("a record cut off at the end")
                          : QStringLiteral("not a record"));
        pos = end;
    }
    for (auto it = live_.cbegin(); it != live_.cend(); ++it)
        live_bytes_ += it->size();
    try {
        rewrite();
    } catch (const FileError&) {
        // The journal as it is still holds everything; later records go on after it.
        fd_ = -1;
    }
    return entries.values().toVector();
}

} // namespace orv
