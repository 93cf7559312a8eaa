// libFuzzer target for the protected-file reader: any bytes, as the plain content of a task file
// or an HTML template enciphered under the empty passphrase (the cipher is a bijection, so every
// file is reached), must open without a crash or a hang. Opened, the working copy holds exactly
// those bytes however the blocks fall; a task or template read from it, stored and opened again,
// gives the same text.
//
//   cmake -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_protected_file
//   build-fuzz/tests/lang/fuzz_protected_file -timeout=10 -max_len=20000 \
//     -dict=tests/data/protected.dict fuzz-corpus tests/data/protected
#include "../core/fuzz_support.h"
#include "core/protected_file.h"
#include "lang/tasks.h"
#include "lang/templates.h"

using namespace orv;
using orv::fuzz::check;

namespace {

// Nothing here saves settings.
struct NoSettingsFile : SettingsStore {
    explicit NoSettingsFile(Settings& s) : settings(s) {}
    void SCFG() override {}
    void RCFG() override {}
    void keep_message_id() override {}
    void write_back_message_ids() override {}
    Settings& writable() override { return settings; }
    Settings& settings;
};

// The attachment index of this run knows one template, wherever the harness last put it.
struct OneTemplate : ProtectedFileNeeds {
    void rebuild_attachment_index() override {}
    QString find_attachment(const QString&) override { return path; }
    QByteArray passphrase() override { return {}; }
    QString path;
};

struct Installation {
    Installation()
        : home(fuzz::scratch().path() + QStringLiteral("/home")), no_file(settings),
          core(home, ui, no_file, settings), files(core, needs), tasks(core, files) {
        QString why;
        check(home.ensure(&why), "the data home is made");
        ui.keep_record = false;
        // The hundred blank task files, read once: a save then writes only the slot it changed.
        tasks.store.read_user_tasks();
    }
    QString file(const QString& relative) const { return home.file(relative); }

    DataHome home;
    RecordingUi ui;
    Settings settings;
    NoSettingsFile no_file;
    Core core;
    OneTemplate needs;
    ProtectedFiles files;
    Tasks tasks;
};

void task_round_trip(Installation& in, const QString& path) {
    TaskStore& store = in.tasks.store;
    Xtasks read;
    QString problems;
    check(store.read_task_file(path, read, problems), "any task file can be read");
    check(!read.label.contains(u'\r') && !read.label.contains(u'\n'), "the label is one line");
    check(read.lock.startsWith(u'['), "the lock field is one");

    const QString stored = store.local_task_file(1);
    const QByteArray before = fuzz::read_file(stored);
    store.set_user_task(1, read);
    check(store.save_user_tasks(), "the task is saved");
    if (read.lock == kLockAll) {
        check(fuzz::read_file(stored) == before, "a task locked for all is never written back");
        return;
    }
    Xtasks again;
    check(store.read_task_file(stored, again, problems), "a stored task can be read");
    check(again == read, "a task stored and opened gives the same text");
}

void template_round_trip(Installation& in, const QString& path) {
    in.needs.path = path;
    TemplateImport first(in.core, in.files);
    check(first.open_stored(QStringLiteral("fuzz")), "any template file can be opened");
    check(first.save(), "the template is stored");
    in.needs.path = in.file(QStringLiteral("attach/fuzz.ovc"));
    TemplateImport second(in.core, in.files);
    check(second.open_stored(QStringLiteral("fuzz")), "a stored template can be opened");
    check(second.template_data == first.template_data,
          "a template stored and opened gives the same text");
    check(second.variables == first.variables, "a stored template asks for the same variables");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_process(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Installation in;
    const QByteArray plain = fuzz::bytes_of(data, size);
    const QByteArray enciphered = file_crypt_bytes(plain, {});
    check(enciphered.size() == plain.size(), "a protected file is as long as its content");
    check(file_crypt_bytes(enciphered, {}) == plain, "deciphering gives the plain bytes back");

    const QString path = in.file(QStringLiteral("tasks/fuzz.ovc"));
    fuzz::put_file(path, enciphered);
    QString problems;
    check(in.files.open_task_file(path, problems), "any protected file can be opened");
    check(fuzz::read_file(in.files.task_working_copy()) == plain,
          "the working copy holds the plain bytes, block by block as in memory");

    task_round_trip(in, path);
    template_round_trip(in, path);
    fuzz::forget_output(in.core, in.ui);
    return 0;
}
