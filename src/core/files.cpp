#include "core/files.h"

#include "core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

FileError::FileError(const QString& path, const QString& reason)
    : std::runtime_error(
          QStringLiteral("Cannot write file %1: %2").arg(path, reason).toStdString()),
      path_(path) {}

void write_text(const QString& path, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const bool existed = QFileInfo::exists(path);
    if (existed && bytes.size() <= (1 << 20)) {
        // A file that already holds these bytes is left as it is: every save would otherwise
        // cost a new inode and a flush to disk for nothing.
        QFile current(path);
        if (current.size() == bytes.size() && current.open(QIODevice::ReadOnly) &&
            current.readAll() == bytes)
            return;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw FileError(path, f.errorString());
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        throw FileError(path, f.errorString());
    }
    if (!existed) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit()) throw FileError(path, f.errorString());
    file_changed(path);
}

void remember_written(const QString& path, const QString& text);
void forget_cached(const QString& path);

void write_lines(const QString& path, const QStringList& lines) {
    qsizetype total = 0;
    for (const QString& l : lines)
        total += l.size() + 2;
    if (total <= (1 << 20)) {
        const QString text = list_text(lines);
        write_text(path, text);
        remember_written(path, text);
        return;
    }
    // A long log goes out line by line: building it whole first would hold it twice more.
    const bool existed = QFileInfo::exists(path);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw FileError(path, f.errorString());
    QByteArray chunk;
    chunk.reserve(1 << 16);
    for (const QString& l : lines) {
        chunk += l.toUtf8();
        chunk += "\r\n";
        if (chunk.size() >= (1 << 16)) {
            if (f.write(chunk) != chunk.size()) {
                f.cancelWriting();
                throw FileError(path, f.errorString());
            }
            chunk.clear();
        }
    }
    if (f.write(chunk) != chunk.size()) {
        f.cancelWriting();
        throw FileError(path, f.errorString());
    }
    if (!existed) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!f.commit()) throw FileError(path, f.errorString());
    file_changed(path);
    forget_cached(path);
}

void write_lines_keeping_previous(const QString& path, const QStringList& lines) {
    const QString text = list_text(lines);
    const QByteArray bytes = text.toUtf8();
    const QByteArray target = QFile::encodeName(path);
    const QByteArray spare = target + '~';
    const QByteArray held = target + "~~";
    struct stat cur {
    }, sp{};
    const bool have_target = ::stat(target.constData(), &cur) == 0;
    if (have_target && cur.st_size == bytes.size()) {
        QFile current(path);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) return;
    }
    auto failed = [&](int fd) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) ::close(fd);
        throw FileError(path, why);
    };
    // The spare must be a file of its own: overwriting a second name of the target would
    // destroy the only complete version.
    if (::lstat(spare.constData(), &sp) == 0 &&
        (!S_ISREG(sp.st_mode) || sp.st_nlink != 1 || (have_target && sp.st_ino == cur.st_ino)))
        ::unlink(spare.constData());
    // Overwritten in place and cut to length after: its blocks are reused, not freed and taken
    // anew.
    const int fd = ::open(spare.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) failed(-1);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failed(fd);
        done += n;
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fdatasync(fd) != 0) failed(fd);
    if (::close(fd) != 0) failed(-1);
    // The target names a complete version throughout: the new one arrives by rename, and the
    // old one is first held by a second name so that it becomes the next spare.
    ::unlink(held.constData());
    const bool holding = have_target && ::link(target.constData(), held.constData()) == 0;
    if (::rename(spare.constData(), target.constData()) != 0) failed(-1);
    if (holding) ::rename(held.constData(), spare.constData());
    file_changed(path);
    file_changed(path + u'~');
    remember_written(path, text);
}

namespace {

struct PassMemo {
    int depth = 0;
    QHash<QString, FileStamp> seen;
};
PassMemo& pass_memo() {
    static PassMemo m;
    return m;
}

FileStamp stat_now(const QString& path) {
    struct stat st {};
    FileStamp s;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return s;
    s.exists = true;
    s.mtime_ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctime_ns = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.size = st.st_size;
    s.inode = st.st_ino;
    return s;
}

} // namespace

FileStamp file_stamp(const QString& path) {
    PassMemo& m = pass_memo();
    if (m.depth == 0) return stat_now(path);
    if (const auto it = m.seen.constFind(path); it != m.seen.constEnd()) return *it;
    const FileStamp s = stat_now(path);
    m.seen.insert(path, s);
    return s;
}

PassLook::PassLook() {
    if (pass_memo().depth++ == 0) pass_memo().seen.clear();
}

PassLook::~PassLook() {
    if (--pass_memo().depth == 0) pass_memo().seen.clear();
}

void file_changed(const QString& path) {
    PassMemo& m = pass_memo();
    if (m.depth == 0) return;
    // Folders are looked at with and without their last slash.
    QString p = path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    m.seen.remove(p);
    m.seen.remove(p + u'/');
    const qsizetype cut = p.lastIndexOf(u'/');
    if (cut < 0) return;
    m.seen.remove(p.left(cut));
    m.seen.remove(p.left(cut + 1));
}

namespace {

struct CachedFile {
    FileStamp stamp;
    QStringList lines;
};

// Small files read again and again (settings, label lists, texts) are kept decoded.
constexpr qint64 kCacheFileLimit = 1 << 20;
constexpr qsizetype kCacheEntries = 512;
QHash<QString, CachedFile>& cache() {
    static QHash<QString, CachedFile> c;
    return c;
}

bool read_uncached(const QString& path, QStringList& out) {
    QString text;
    if (!read_text_file(path, text)) return false;
    out = split_lines(text);
    return true;
}

} // namespace

bool read_text_file(const QString& path, QString& out) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return false;
    // A file an editor saved with a byte order mark: UTF-16 or UTF-32 as it says, and the mark
    // of UTF-8 is no part of the first line.
    const std::optional<QStringConverter::Encoding> marked =
        QStringConverter::encodingForData(bytes);
    if (marked && *marked != QStringConverter::Utf8) {
        QStringDecoder wide(*marked);
        out = wide.decode(bytes);
        if (!wide.hasError()) return true;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // Older files may be in an 8-bit code page; take what is not valid UTF-8 as Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = utf8.decode(bytes);
    if (utf8.hasError()) out = QString::fromLatin1(bytes);
    return true;
}

void forget_cached(const QString& path) {
    cache().remove(path);
}

// A file just written is read back from memory: settings are saved and read again once per
// message, and the reader then need not go to the disk for what it wrote itself.
void remember_written(const QString& path, const QString& text) {
    const FileStamp st = file_stamp(path);
    auto& c = cache();
    if (!st.exists || st.size > kCacheFileLimit) {
        c.remove(path);
        return;
    }
    if (c.size() >= kCacheEntries) c.clear();
    // The lines as a read would give them, through the same decoding.
    c.insert(path, CachedFile{st, split_lines(QString::fromUtf8(text.toUtf8()))});
}

bool read_lines(const QString& path, QStringList& out) {
    const FileStamp st = file_stamp(path);
    if (!st.exists) {
        cache().remove(path);
        return false;
    }
    auto& c = cache();
    if (const auto it = c.constFind(path); it != c.constEnd() && it->stamp == st) {
        out = it->lines;
        return true;
    }
    if (!read_uncached(path, out)) return false;
    if (st.size <= kCacheFileLimit) {
        if (c.size() >= kCacheEntries) c.clear();
        c.insert(path, CachedFile{st, out});
    }
    return true;
}

DataHome::DataHome(const QString& dir) {
    QString p = QDir::cleanPath(QDir(dir).absolutePath());
    if (!p.endsWith(u'/')) p += u'/';
    path_ = p;
}

QString DataHome::resolve(const QString& from_command_line) {
    if (!from_command_line.isEmpty()) return from_command_line;
    const QString env = qEnvironmentVariable("ORVANE_HOME");
    if (!env.isEmpty()) return env;
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.isEmpty()) xdg = QDir::homePath() + QStringLiteral("/.local/share");
    return xdg + QStringLiteral("/orvane-assist");
}

namespace {

// Mode 0700 for the folder and every folder below it. Links are not followed: a shared folder
// that the owner linked in keeps the modes its owner gave it.
void make_folders_private(const QString& top, bool below = true) {
    const mode_t wanted = S_IRWXU;
    QStringList pending{top};
    while (!pending.isEmpty()) {
        const QString dir = pending.takeLast();
        const QByteArray name = QFile::encodeName(dir);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if ((st.st_mode & 07777) != wanted && st.st_uid == ::geteuid())
            ::chmod(name.constData(), wanted);
        if (!below) continue;
        const QFileInfoList subs =
            QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& sub : subs)
            if (!sub.isSymLink()) pending << sub.filePath();
    }
}

} // namespace

bool DataHome::ensure(QString* error) const {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (!QDir(path_).exists() && !QDir().mkpath(path_))
        return fail(QStringLiteral("cannot create the data home %1").arg(path_));
    for (const char* sub : {"tasks", "attach", "create", "data"}) {
        const QString p = path_ + QLatin1String(sub);
        if (!QFileInfo(p).isDir() && !QDir().mkpath(p))
            return fail(QStringLiteral("cannot create the folder %1 in the data home").arg(p));
    }
    // The home holds mail, addresses and passwords: no one else may list or enter any folder of
    // it, also of a home that an older version or a copy made with other modes.
    // Only the program's own folders are walked: a home chosen in a folder that holds other
    // things leaves those alone.
    make_folders_private(path_, false);
    for (const char* sub : {"tasks", "attach", "create", "data", "outbox"})
        make_folders_private(path_ + QLatin1String(sub));
    // Creating folders can succeed on a home that refuses files (a full or read-only disk).
    QFile probe(path_ + QStringLiteral(".write-check"));
    if (!probe.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("the data home %1 cannot be written: %2")
                        .arg(path_, probe.errorString()));
    probe.close();
    probe.remove();
    return true;
}

QString file_text(const QString& text) {
    return text.isEmpty() ? text : text + QStringLiteral("\r\n");
}

QString with_slash(QString dir) {
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir;
}

LineWriter& disk_writer() {
    class DiskWriter : public LineWriter {
    public:
        void write_lines(const QString& path, const QStringList& lines) override {
            orv::write_lines(path, lines);
        }
    };
    static DiskWriter writer;
    return writer;
}

} // namespace orv
