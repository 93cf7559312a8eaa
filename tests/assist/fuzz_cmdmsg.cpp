// libFuzzer target for the Parlix decoder: any bytes as the body of a CmdMsg, decoded and
// executed as the test panel runs it on the sample home (Sally, code 1234, its files put back
// after each input), must end without a crash or a hang, queue nothing, end its reply with the
// header block whose lines stay single lines, and attach only files of the home.
//
//   cmake -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_cmdmsg
//   build-fuzz/tests/assist/fuzz_cmdmsg -timeout=10 -dict=tests/data/cmdmsg.dict fuzz-corpus \
//     tests/data/cmdmsg
#include "../core/fuzz_support.h"
#include "fake_connections.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace orv;
using orv::fuzz::check;

namespace {

void copy_tree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            check(QFile::copy(path, target), "the sample home is copied");
    }
}

// The sample home as a first start leaves it (its hundred task files made), and the engine
// started on it once for the whole run: a fresh engine costs more than ten decodings.
struct Installation {
    Installation() : home(fuzz::scratch().path() + QStringLiteral("/home")) {
        copy_tree(QStringLiteral(ORVANE_EXAMPLES "/home"), home);
        test::started_engine(home, ui, dialer, watcher)->shutdown();
        QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            pristine.insert(path, fuzz::read_file(path));
        }
        engine = test::started_engine(home, ui, dialer, watcher);
        ui.keep_record = false;
        inside = QFileInfo(home).canonicalFilePath() + u'/';
        restore();
    }

    // Every file back as the start left it, and nothing else: each identified CmdMsg reads its
    // Assistant's settings, labels and tasks again, so the next input finds the home as new.
    void restore() {
        QDirIterator it(home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        QStringList strays;
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileInfo().isDir()) {
                if (!pristine_dir(path)) strays << path;
                continue;
            }
            const auto p = pristine.constFind(path);
            if (p == pristine.constEnd())
                strays << path;
            else if (fuzz::read_file(path) != *p)
                put(path, *p);
        }
        for (const QString& path : strays)
            QFileInfo(path).isDir() ? (void)QDir(path).removeRecursively()
                                    : (void)QFile::remove(path);
        for (auto p = pristine.cbegin(); p != pristine.cend(); ++p)
            if (!QFileInfo::exists(p.key())) put(p.key(), p.value());
    }
    bool pristine_dir(const QString& dir) const {
        for (auto p = pristine.cbegin(); p != pristine.cend(); ++p)
            if (p.key().startsWith(dir + u'/')) return true;
        return false;
    }
    void put(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        fuzz::put_file(path, bytes);
    }

    QString home, inside;
    RecordingUi ui;
    test::FakeDialer* dialer = nullptr;
    test::FakeWatcher* watcher = nullptr;
    std::unique_ptr<orv::test::TestEngine> engine;
    QHash<QString, QByteArray> pristine;
};

Installation& installation() {
    static Installation in;
    return in;
}

bool one_line(const QString& s) {
    return !s.contains(u'\r') && !s.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_process(argc, argv);
    installation();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Installation& in = installation();
    orv::test::TestEngine& engine = *in.engine;
    const TryResult r = engine.try_message(QString::fromUtf8(fuzz::bytes_of(data, size)));

    check(QStringList({"send", "hold", "ignored", "ignored_sec"}).contains(r.status),
          "the status is one decoding gives");
    check(engine.outbox.entries().isEmpty(), "a test run queues nothing");
    // To, CC, Forward, From, Subject, nine attachments, "Control settings:".
    check(r.reply.size() >= 15 && r.reply.last() == QLatin1String("Control settings:"),
          "the reply ends with the header block");
    const QStringList header = r.reply.mid(r.reply.size() - 15);
    for (const QString& line : header)
        check(one_line(line), "each header line is one line");
    for (const QString& line : header.mid(5, 9)) {
        check(line.startsWith(QLatin1String("Attachment: ")), "nine attachment lines");
        const QString file = line.mid(12);
        if (file.isEmpty()) continue;
        const QFileInfo info(file);
        check(info.isFile() && info.canonicalFilePath().startsWith(in.inside),
              "an attachment is a file of the home");
    }
    in.restore();
    fuzz::forget_output(engine.core, in.ui);
    return 0;
}
