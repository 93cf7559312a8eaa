// Protected-file cipher speed: file_crypt over a 64 MB file and in memory, against OpenSSL's RC4
// (legacy provider) on the same bytes with the same file handling as the baseline. RC4 alone
// stands in for the block rule there: the restart of i and j costs nothing measurable.
#include "core/protected_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <sys/resource.h>

#include <cstring>
#include <random>

using namespace orv;

namespace {

constexpr qint64 kFileBytes = qint64(64) << 20;
const QByteArray kPassphrase = QByteArrayLiteral("orvane");

// The 64 MB file is written a megabyte at a time, and its bytes are loaded only for the in-memory
// figures, so the file figures show the cipher's own memory use.
class Data {
public:
    static Data& get() {
        static Data d;
        return d;
    }
    QString source() const { return dir_.filePath("plain.bin"); }
    QString destination() const { return dir_.filePath("sealed.bin"); }
    const QByteArray& bytes() {
        if (bytes_.isEmpty()) {
            QFile f(source());
            if (f.open(QIODevice::ReadOnly)) bytes_ = f.readAll();
        }
        return bytes_;
    }

private:
    Data() {
        QFile f(source());
        if (!f.open(QIODevice::WriteOnly)) return;
        std::mt19937_64 gen(42);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (qint64 done = 0; done < kFileBytes; done += chunk.size()) {
            for (qsizetype i = 0; i + 8 <= chunk.size(); i += 8) {
                const quint64 v = gen();
                std::memcpy(chunk.data() + i, &v, 8);
            }
            f.write(chunk);
        }
    }

    QTemporaryDir dir_;
    QByteArray bytes_;
};

// RC4 with the 20-byte file key, or null when the legacy provider is not installed.
EVP_CIPHER_CTX* openssl_rc4() {
    // Loading a provider by hand stops OpenSSL from loading the default one on its own, and the
    // program's SHA-1 lives there.
    static const bool loaded = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr &&
                               OSSL_PROVIDER_load(nullptr, "default") != nullptr;
    if (!loaded) return nullptr;
    const QByteArray key = QCryptographicHash::hash(kPassphrase, QCryptographicHash::Sha1);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (EVP_EncryptInit_ex(ctx, EVP_rc4(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_set_key_length(ctx, key.size()) == 1 &&
        EVP_EncryptInit_ex(ctx, nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), nullptr) == 1)
        return ctx;
    EVP_CIPHER_CTX_free(ctx);
    return nullptr;
}

void note_memory(benchmark::State& state) {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MB"] = double(ru.ru_maxrss) / 1024.0;
}

void BM_file_crypt_file(benchmark::State& state) {
    Data& d = Data::get();
    for (auto _ : state) {
        QString why;
        if (!file_crypt(d.source(), d.destination(), kPassphrase, &why)) {
            state.SkipWithError(qPrintable(why));
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    note_memory(state);
}

// The same reads, writes and replacement as file_crypt, with OpenSSL doing the cipher.
void BM_openssl_rc4_file(benchmark::State& state) {
    Data& d = Data::get();
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = openssl_rc4();
        if (!ctx) {
            state.SkipWithError("OpenSSL's legacy provider (RC4) is not installed; no baseline");
            break;
        }
        QFile in(d.source());
        QSaveFile out(d.destination());
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ||
            !out.open(QIODevice::WriteOnly)) {
            EVP_CIPHER_CTX_free(ctx);
            state.SkipWithError("cannot open the files");
            break;
        }
        alignas(8) unsigned char buf[8192];
        qint64 got;
        while ((got = in.read(reinterpret_cast<char*>(buf), sizeof buf)) > 0) {
            int len = 0;
            EVP_EncryptUpdate(ctx, buf, &len, buf, int(got));
            out.write(reinterpret_cast<const char*>(buf), got);
        }
        out.commit();
        EVP_CIPHER_CTX_free(ctx);
    }
    state.SetBytesProcessed(state.iterations() * kFileBytes);
    note_memory(state);
}

void BM_file_crypt_bytes(benchmark::State& state) {
    const QByteArray& plain = Data::get().bytes();
    for (auto _ : state) {
        QByteArray out = file_crypt_bytes(plain, kPassphrase);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}

void BM_openssl_rc4_bytes(benchmark::State& state) {
    const QByteArray& plain = Data::get().bytes();
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = openssl_rc4();
        if (!ctx) {
            state.SkipWithError("OpenSSL's legacy provider (RC4) is not installed; no baseline");
            break;
        }
        QByteArray out(plain.size(), Qt::Uninitialized);
        int len = 0;
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size()));
        benchmark::DoNotOptimize(out.data());
        EVP_CIPHER_CTX_free(ctx);
    }
    state.SetBytesProcessed(state.iterations() * plain.size());
}

// File figures first: their peak memory is read before the in-memory copies exist.
BENCHMARK(BM_file_crypt_file)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_openssl_rc4_file)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_file_crypt_bytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_openssl_rc4_bytes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
