// The attachment index over a large shared folder: the rebuild runs at start, after every
// template import and task store, and before each attach while "Auto-update file list" is on.
#include "core/core.h"
#include "lang/attachments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orv;

namespace {

// The index never saves the settings.
class NoSettings : public SettingsStore {
public:
    void SCFG() override {}
    void RCFG() override {}
    void keep_message_id() override {}
    void write_back_message_ids() override {}
    Settings values;

protected:
    Settings& writable() override { return values; }
};

// A data home and one attachment directory of `count` small files, one in ten a template.
class Folder {
public:
    explicit Folder(int count)
        : home(home_dir.path()), core(home, ui, settings, settings.values), attachments(core) {
        ui.keep_record = false;
        home.ensure(nullptr);
        const QString dir = files_dir.path() + u'/';
        for (int i = 0; i < count; ++i) {
            QFile f(dir + QStringLiteral("Document %1.%2")
                              .arg(i, 5, 10, QChar(u'0'))
                              .arg(QLatin1String(i % 10 ? "pdf" : "ovc")));
            if (f.open(QIODevice::WriteOnly)) f.write("x");
        }
        settings.values.attach_path = {dir};
    }

    QTemporaryDir home_dir, files_dir;
    RecordingUi ui;
    DataHome home;
    NoSettings settings;
    Core core;
    Attachments attachments;
};

void BM_RebuildIndex(benchmark::State& state) {
    Folder f(int(state.range(0)));
    for (auto _ : state)
        f.attachments.rebuild_attachment_index();
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["files"] = double(f.attachments.attachments().size());
}
BENCHMARK(BM_RebuildIndex)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListTemplates(benchmark::State& state) {
    Folder f(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.attachments.list_templates());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ListTemplates)->Arg(10000)->Unit(benchmark::kMillisecond);

// A lookup once the index is built: what every attach and create pays.
void BM_FindAttachment(benchmark::State& state) {
    Folder f(int(state.range(0)));
    f.attachments.rebuild_attachment_index();
    const QString name = QStringLiteral("document 09990");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.attachments.find_attachment(name));
}
BENCHMARK(BM_FindAttachment)->Arg(10000);

} // namespace
