/*
 * Keeps short secrets such as passwords out of plain settings text. protect() turns a plain value
 * into a tagged string, and unprotect() picks the way back from that tag alone. The desktop's
 * keychain service is preferred; when it doesn't answer or refuses a write, the value is
 * enciphered with AES-256-GCM under a random key kept in a file in the key directory. That key and
 * the result of the service probe are obtained on first need and then held in the object, so the
 * first call may wait or touch the disk.
 */
#include "core/secrets.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// The tags are part of the stored format: changing one makes unprotect() take values already saved
// under it for plain text and return them as they are.
const QString kCipherTag = QStringLiteral("enc1:");
const QString kServiceTag = QStringLiteral("kc1:");
const QString kServiceName = QStringLiteral("Orvane Assist");
constexpr int kKeyLen = 32, kNonceLen = 12, kTagLen = 16;

// Runs a keychain job to its end with a time limit, so a silent service cannot hang a save.
bool run_job(QKeychain::Job& job) {
    // The callers keep their jobs on the stack, so a job must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // With the loop as its context, the timer goes away with it and cannot fire after a quick
    // return.
    QTimer::singleShot(4000, &loop, &QEventLoop::quit);
    job.start();
    // A job may finish inside start(), and a quit() sent before exec() is lost, so the loop runs
    // only while `done` is unset. Holding user input back keeps a click from starting another save
    // during the wait.
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done && job.error() == QKeychain::NoError;
}

} // namespace

SecretStore::SecretStore(QString key_dir) : key_dir_(std::move(key_dir)) {
    if (qEnvironmentVariable("ORVANE_SECRET_SERVICE") == QLatin1String("off"))
        service_wanted_ = false;
}

QString SecretStore::default_key_dir() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/orvane-assist");
}

bool SecretStore::is_protected(const QString& stored) {
    return stored.startsWith(kCipherTag) || stored.startsWith(kServiceTag);
}

bool SecretStore::service_answers() {
    if (!service_wanted_ || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
    // A failed probe is remembered too, so a silent service costs this wait of up to four seconds
    // only once per object.
    if (!service_ok_) {
        // One probe per run: write and read back a marker entry.
        QKeychain::WritePasswordJob w(kServiceName);
        w.setKey(QStringLiteral("probe"));
        w.setTextData(QStringLiteral("ok"));
        service_ok_ = run_job(w);
    }
    return *service_ok_;
}

QString SecretStore::method() {
    return service_answers() ? QStringLiteral("secret service") : QStringLiteral("key file");
}

// Fills key_ from the key file, creating the file when there is none. A file of the wrong length
// is an error and is left alone: a new key in its place would make each value enciphered under the
// old one unreadable.
bool SecretStore::load_key(QString* error) {
    if (!key_.isEmpty()) return true;
    const QString path = key_dir_ + QStringLiteral("/secret.key");
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        key_ = f.readAll();
        if (key_.size() == kKeyLen) return true;
        key_.clear();
        if (error) *error = QStringLiteral("the key file %1 is damaged").arg(path);
        return false;
    }
    if (!QDir().mkpath(key_dir_)) {
        if (error) *error = QStringLiteral("cannot create %1").arg(key_dir_);
        return false;
    }
    ::chmod(QFile::encodeName(key_dir_).constData(), 0700);
    QByteArray k(kKeyLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), kKeyLen) != 1) {
        if (error) *error = QStringLiteral("no random bytes for a new key");
        return false;
    }
    // O_EXCL: two copies creating the key at once must not end with different keys.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        // Another copy may have created the file since the first open failed; its key is then
        // taken over.
        QFile again(path);
        if (again.open(QIODevice::ReadOnly)) {
            key_ = again.readAll();
            if (key_.size() == kKeyLen) return true;
        }
        // A key of the wrong length must not stay here, as the next call takes any non-empty key_
        // for a loaded one.
        key_.clear();
        if (error) *error = QStringLiteral("cannot create the key file %1").arg(path);
        return false;
    }
    const bool ok = ::write(fd, k.constData(), kKeyLen) == kKeyLen && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        // A partly written file would be reported as damaged on each later run.
        QFile::remove(path);
        if (error) *error = QStringLiteral("cannot write the key file %1").arg(path);
        return false;
    }
    // Kept only after the file is synced, so nothing is enciphered under a key that the next run
    // could not read.
    key_ = k;
    return true;
}

std::optional<QString> SecretStore::protect(const QString& plain, const QString& slot,
                                            QString* error) {
    if (plain.isEmpty()) return QString();
    if (service_answers()) {
        QKeychain::WritePasswordJob w(kServiceName);
        w.setKey(slot);
        w.setTextData(plain);
        // Here the result holds only the slot name; the secret itself stays with the service. A
        // failed write falls through to the key file.
        if (run_job(w)) return kServiceTag + slot;
    }
    if (!load_key(error)) return std::nullopt;

    const QByteArray in = plain.toUtf8();
    QByteArray nonce(kNonceLen, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceLen);
    QByteArray out(in.size(), '\0');
    QByteArray tag(kTagLen, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // Binds the value to its key (the part before "@"), so values cannot be swapped, while a moved
    // data home still reads.
    const QByteArray aad = slot.section(u'@', 0, 0).toUtf8();
    bool ok = ctx &&
              EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                 reinterpret_cast<const unsigned char*>(key_.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(ctx, nullptr, &len,
                                reinterpret_cast<const unsigned char*>(aad.constData()),
                                int(aad.size())) == 1 &&
              EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                reinterpret_cast<const unsigned char*>(in.constData()),
                                int(in.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx, nullptr, &len) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        if (error) *error = QStringLiteral("the cipher failed");
        return std::nullopt;
    }
    // The layout is nonce, ciphertext, tag. GCM keeps the length, so a 5-byte password gives 12 +
    // 5 + 16 = 33 bytes, or 44 base64 characters after the tag "enc1:".
    return kCipherTag + QString::fromLatin1((nonce + out + tag).toBase64());
}

std::optional<QString> SecretStore::unprotect(const QString& stored, const QString& slot,
                                              QString* error) {
    if (stored.startsWith(kServiceTag)) {
        QKeychain::ReadPasswordJob r(kServiceName);
        // The entry is looked up by the name inside the stored text, not by `slot`, so it is found
        // even when the caller's slot has changed since.
        r.setKey(stored.mid(kServiceTag.size()));
        if (service_wanted_ && run_job(r)) return r.textData();
        if (error) *error = QStringLiteral("the desktop's secret store did not give the password");
        return std::nullopt;
    }
    // Untagged text passes through unchanged, which also brings back the empty string protect()
    // gives for an empty value.
    if (!stored.startsWith(kCipherTag)) return stored;
    if (!load_key(error)) return std::nullopt;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kCipherTag.size()).toLatin1());
    // Exactly 28 bytes is still well formed and means an empty body; anything shorter would make
    // the cuts below overlap.
    if (raw.size() < kNonceLen + kTagLen) {
        if (error) *error = QStringLiteral("the stored password is damaged");
        return std::nullopt;
    }
    const QByteArray nonce = raw.left(kNonceLen);
    const QByteArray tag = raw.right(kTagLen);
    const QByteArray body = raw.mid(kNonceLen, raw.size() - kNonceLen - kTagLen);
    QByteArray out(body.size(), '\0');
    const QByteArray aad = slot.section(u'@', 0, 0).toUtf8();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The tag has to be set before the final call, which is where GCM checks it against both the
    // text and the slot part. Until that succeeds, `out` holds unverified bytes, so it is returned
    // only when the whole chain went through.
    bool ok = ctx &&
              EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                                 reinterpret_cast<const unsigned char*>(key_.constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_DecryptUpdate(ctx, nullptr, &len,
                                reinterpret_cast<const unsigned char*>(aad.constData()),
                                int(aad.size())) == 1 &&
              EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                                reinterpret_cast<const unsigned char*>(body.constData()),
                                int(body.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLen,
                                  const_cast<char*>(tag.constData())) == 1 &&
              EVP_DecryptFinal_ex(ctx, nullptr, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        if (error) *error = QStringLiteral("the stored password does not match this user's key");
        return std::nullopt;
    }
    return QString::fromUtf8(out);
}

} // namespace orv
