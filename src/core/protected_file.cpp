#include "core/protected_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace orv {
namespace {

constexpr int kKeyBytes = 20; // the whole SHA-1 digest is the key

// The RC4 state under the block rule. The permutation is kept in 32-bit cells: byte cells cost
// about a quarter of the speed on x86-64 (partial-register writes in the swap).
class KeyStream {
public:
    KeyStream() = default;
    KeyStream(const KeyStream&) = delete;
    KeyStream& operator=(const KeyStream&) = delete;
    // Key, permutation and position are secrets of the file just done.
    ~KeyStream() {
        OPENSSL_cleanse(s_, sizeof s_);
        x_ = y_ = 0;
        pos_ = 0;
    }

    bool init(const QByteArray& passphrase) {
        unsigned char key[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        const bool ok = EVP_Digest(passphrase.constData(), size_t(passphrase.size()), key, &len,
                                   EVP_sha1(), nullptr) == 1 &&
                        len == kKeyBytes;
        if (ok) {
            for (unsigned n = 0; n < 256; ++n)
                s_[n] = n;
            unsigned j = 0;
            for (unsigned i = 0; i < 256; ++i) {
                j = (j + s_[i] + key[i % kKeyBytes]) & 0xff;
                std::swap(s_[i], s_[j]);
            }
        }
        OPENSSL_cleanse(key, sizeof key);
        return ok;
    }

    // Any split of the data into calls gives the same bytes: blocks are counted from the start of
    // the file, not per call.
    void apply(unsigned char* p, qint64 n) {
        while (n > 0) {
            if (pos_ == kCryptBlock) {
                pos_ = 0;
                x_ = y_ = 0;
            }
            const qint64 run = std::min(n, kCryptBlock - pos_);
            apply_within_block(p, run);
            pos_ += run;
            p += run;
            n -= run;
        }
    }

private:
    void apply_within_block(unsigned char* p, qint64 n) {
        std::uint32_t* const s = s_;
        std::uint32_t x = x_, y = y_;
        const auto next = [&]() -> std::uint64_t {
            x = (x + 1) & 0xff;
            const std::uint32_t a = s[x];
            y = (y + a) & 0xff;
            const std::uint32_t b = s[y];
            s[x] = b;
            s[y] = a;
            return s[(a + b) & 0xff];
        };
        qint64 k = 0;
        // Eight keystream bytes gathered into one word, so the data is read and written once per
        // eight bytes.
        for (; k + 8 <= n; k += 8) {
            std::uint64_t ks = next();
            ks |= next() << 8;
            ks |= next() << 16;
            ks |= next() << 24;
            ks |= next() << 32;
            ks |= next() << 40;
            ks |= next() << 48;
            ks |= next() << 56;
            std::uint64_t w;
            std::memcpy(&w, p + k, 8);
            w ^= ks;
            std::memcpy(p + k, &w, 8);
        }
        for (; k < n; ++k)
            p[k] ^= static_cast<unsigned char>(next());
        x_ = x;
        y_ = y;
    }

    std::uint32_t s_[256] = {};
    std::uint32_t x_ = 0, y_ = 0;
    qint64 pos_ = 0;
};

static_assert(std::endian::native == std::endian::little,
              "the keystream word is laid out for a little-endian load");

bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

// One block of plain text in transit; it must not stay behind on the stack.
struct WipedBlock {
    alignas(8) unsigned char bytes[kCryptBlock];
    ~WipedBlock() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

// The cipher from one device to another, through one block-sized buffer.
bool crypt_through(KeyStream& ks, QIODevice& in, QIODevice& out, const QString& destination,
                   QString* error) {
    WipedBlock buf;
    char* const data = reinterpret_cast<char*>(buf.bytes);
    for (;;) {
        const qint64 got = in.read(data, kCryptBlock);
        if (got < 0) return fail(error, QStringLiteral("Cannot read: %1").arg(in.errorString()));
        if (got == 0) break;
        ks.apply(buf.bytes, got);
        if (out.write(data, got) != got)
            return fail(error,
                        QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
    }
    return true;
}

bool crypt_stream(QIODevice& in, const QString& destination, const QByteArray& passphrase,
                  QString* error, bool working_copy) {
    KeyStream ks;
    if (!ks.init(passphrase)) return fail(error, QStringLiteral("SHA-1 is not available"));
    const bool existed = QFileInfo::exists(destination);
    if (working_copy) {
        // A working copy is made again from its protected file whenever it is needed: it is
        // written in place, without the flush to disk that every task opened at start would cost.
        QFile out(destination);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(error,
                        QStringLiteral("Cannot create %1: %2").arg(destination, out.errorString()));
        if (!existed) out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        bool ok = crypt_through(ks, in, out, destination, error);
        if (ok && !out.flush())
            ok = fail(error,
                      QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
        if (!ok) {
            out.close();
            out.remove(); // half a task must not be taken for the task
        }
        file_changed(destination);
        return ok;
    }
    // The previous file stays whole until the new one is complete: a full disk or a failed read
    // must not cost the owner the stored task or template.
    QSaveFile out(destination);
    // A shared folder may let us rewrite its files but not add new ones: then write in place.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error,
                    QStringLiteral("Cannot create %1: %2").arg(destination, out.errorString()));
    if (!crypt_through(ks, in, out, destination, error)) return false;
    if (!existed) out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!out.commit())
        return fail(error,
                    QStringLiteral("Cannot write %1: %2").arg(destination, out.errorString()));
    file_changed(destination);
    return true;
}

// What a failed file step of one operation reports.
struct AccessFailure {
    QString code, log_line, box_text;
};

const AccessFailure& import_failure() {
    static const AccessFailure f{
        QStringLiteral("FOE1"), QStringLiteral("Global Error: File access failed [FOE1]"),
        QStringLiteral("File Output Error [FOE1] - Please contact tech tech support")};
    return f;
}
const AccessFailure& store_failure() {
    static const AccessFailure f{
        QStringLiteral("STO1"), QStringLiteral("Global Error: Drive access error [STO1]"),
        QStringLiteral("Task Output Error [STO1] - please contact tech tech support")};
    return f;
}
const AccessFailure& template_failure() {
    static const AccessFailure f{
        QStringLiteral("GOP2"), QStringLiteral("Global Error: Drive access error [GOP2]"),
        QStringLiteral("File Import Error [GOP2] - please call tech support!")};
    return f;
}
const AccessFailure& task_failure() {
    static const AccessFailure f{
        QStringLiteral("GTO1"), QStringLiteral("Global Error: Drive access error [GTO1]"),
        QStringLiteral("Task Import Error [GTO1] - please call tech support!")};
    return f;
}

// The storing operations report under "Import" too.
void access_failed(Core& core, const AccessFailure& f, QString& problems) {
    report_problem(
        problems, QStringLiteral("Import"),
        QStringLiteral("Global Error: Cannot access drive, Please check your computer and call "
                       "tech support [") +
            f.code + u']');
    core.warn(f.log_line);
    core.trace(f.log_line);
    if (core.settings.support_popupmsgs) core.ui->show_message(UiPort::Box::Error, f.box_text);
}

} // namespace

bool file_crypt(QIODevice& source, const QString& destination, const QByteArray& passphrase,
                QString* error, bool working_copy) {
    try {
        return crypt_stream(source, destination, passphrase, error, working_copy);
    } catch (const std::exception& e) {
        return fail(error, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return fail(error, QStringLiteral("unexpected failure"));
    }
}

bool file_crypt(const QString& source, const QString& destination, const QByteArray& passphrase,
                QString* error, bool working_copy) {
    QFile in(source);
    // Unbuffered: the block buffer is the only copy of the data in memory.
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return fail(error, QStringLiteral("Cannot open %1: %2").arg(source, in.errorString()));
    return file_crypt(in, destination, passphrase, error, working_copy);
}

QByteArray file_crypt_bytes(const QByteArray& data, const QByteArray& passphrase) {
    KeyStream ks;
    if (!ks.init(passphrase)) throw std::runtime_error("SHA-1 is not available");
    QByteArray out = data;
    ks.apply(reinterpret_cast<unsigned char*>(out.data()), out.size());
    return out;
}

ProtectedFiles::ProtectedFiles(Core& core, ProtectedFileNeeds& needs)
    : core_(core), needs_(needs) {}

QString ProtectedFiles::task_working_copy() const {
    return core_.home.file(QStringLiteral("tasks/working.ovc"));
}

QString ProtectedFiles::template_working_copy() const {
    return core_.home.file(QStringLiteral("create/working.ovc"));
}

bool ProtectedFiles::crypt(const QString& from, const QString& to, bool working_copy) {
    return file_crypt(from, to, needs_.passphrase(), nullptr, working_copy);
}

void ProtectedFiles::import_protected_file(const QString& source, QString& problems) {
    try {
        const QString local = core_.home.file(QStringLiteral("attach/"));
        // An empty list is "Use local".
        if (core_.settings.attach_path.isEmpty())
            core_.store.change([&](Settings& s) { s.attach_path = QStringList{local}; });
        const QStringList& dirs = core_.settings.attach_path;
        QString dir = dirs.first().isEmpty() ? local : dirs.first();
        if (!dir.endsWith(u'/')) dir += u'/';
        const QString name = QFileInfo(source).fileName();
        const QString destination =
            dir + name.left(std::max<qsizetype>(0, name.size() - 4)) + QStringLiteral(".ovc");
        if (!crypt(source, destination)) {
            access_failed(core_, import_failure(), problems);
            return;
        }
        core_.ui->show_message(UiPort::Box::Info,
                               QStringLiteral("File: ") + source +
                                   QStringLiteral(" has been successfully added to Orvane"));
        needs_.rebuild_attachment_index();
    } catch (...) {
        access_failed(core_, import_failure(), problems);
    }
}

void ProtectedFiles::store_task_file(const QString& destination, const QString& mode,
                                     QString& problems, const QStringList& editor_lines) {
    try {
        const QString working = task_working_copy();
        if (core_.settings.support_popupmsgs)
            core_.ui->show_message(UiPort::Box::Info, QStringLiteral("Encrypting :") + working +
                                                          QStringLiteral(" to ") + destination);
        if (mode == QLatin1String("gui")) write_lines(working, editor_lines);
        if (!crypt(working, destination)) {
            access_failed(core_, store_failure(), problems);
            return;
        }
        needs_.rebuild_attachment_index();
    } catch (...) {
        access_failed(core_, store_failure(), problems);
    }
}

bool ProtectedFiles::open_html_template(const QString& name, QString& problems) {
    try {
        const QString wanted = name.contains(u'.') ? name : name + QStringLiteral(".ovc");
        QString path = needs_.find_attachment(wanted);
        if (path.isEmpty()) {
            report_problem(problems, QStringLiteral("Create"),
                           QStringLiteral("Unknown HTML template [") + name + u']');
            core_.warn(QStringLiteral("Warning: Unknown template [GOP1]"));
            core_.trace(QStringLiteral("Warning: Unknown template [GOP1]"));
            return false;
        }
        // The index keeps spaces of paths as "^".
        path.replace(u'^', u' ');
        if (crypt(path, template_working_copy(), true)) return true;
    } catch (...) {
    }
    access_failed(core_, template_failure(), problems);
    return false;
}

bool ProtectedFiles::open_task_file(const QString& path, QString& problems) {
    try {
        if (crypt(path, task_working_copy(), true)) return true;
    } catch (...) {
    }
    access_failed(core_, task_failure(), problems);
    return false;
}

} // namespace orv
