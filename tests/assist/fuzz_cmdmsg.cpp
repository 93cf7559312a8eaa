// libFuzzer target for the Parlix decoder: any bytes as the body of a CmdMsg, decoded and
// executed as the test panel runs it on a fresh copy of the sample home (Sally, code 1234),
// must end without a crash or a hang, queue nothing, end its reply with the header block whose
// lines stay single lines, and attach only files of the home.
//
//   cmake -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_cmdmsg
//   build-fuzz/tests/assist/fuzz_cmdmsg -timeout=10 fuzz-corpus tests/data/cmdmsg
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

// The sample home as a first start leaves it (its hundred task files made), copied once: each
// input then starts from the same files.
const QString& prepared_home() {
    static const QString dir = [] {
        const QString d = fuzz::scratch().path() + QStringLiteral("/sample");
        copy_tree(QStringLiteral(ORVANE_EXAMPLES "/home"), d);
        RecordingUi ui;
        test::FakeDialer* dialer = nullptr;
        test::FakeWatcher* watcher = nullptr;
        test::started_engine(d, ui, dialer, watcher)->shutdown();
        return d;
    }();
    return dir;
}

bool one_line(const QString& s) {
    return !s.contains(u'\r') && !s.contains(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_process(argc, argv);
    prepared_home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString home = fuzz::scratch().path() + QStringLiteral("/run");
    QDir(home).removeRecursively();
    copy_tree(prepared_home(), home);
    const QString inside = QFileInfo(home).canonicalFilePath() + u'/';

    RecordingUi ui;
    ui.keep_record = false;
    test::FakeDialer* dialer = nullptr;
    test::FakeWatcher* watcher = nullptr;
    const auto engine = test::started_engine(home, ui, dialer, watcher);
    const TryResult r = engine->try_message(QString::fromUtf8(fuzz::bytes_of(data, size)));

    check(QStringList({"send", "hold", "ignored", "ignored_sec"}).contains(r.status),
          "the status is one decoding gives");
    check(engine->outbox.entries().isEmpty(), "a test run queues nothing");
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
        check(info.isFile() && info.canonicalFilePath().startsWith(inside),
              "an attachment is a file of the home");
    }
    engine->shutdown();
    return 0;
}
