// Decoding speed: a typical CmdMsg in test mode, with the message ID step and without it, that
// step alone, a settings save, and text expansion over growing texts.
#include "../tests/test_engine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>

using namespace orv;

namespace {

class Fixture {
public:
    Fixture() : engine(DataHome(dir.path()), ui) {
        ui.keep_record = false;
        DataHome(dir.path()).ensure(nullptr);
        engine.apply_system_changes = false;
        engine.FormCreate();
        engine.task_timer.stop();
        Settings& s = engine.settings;
        s.agent_name = QStringLiteral("Sally");
        s.agent_code = QStringLiteral("1234");
        s.me_name = QStringLiteral("Jane Doe");
        s.Co_name = QStringLiteral("Doe Widgets");
        s.co_phone = QStringLiteral("555-0100");
        s.support_autocaps = true;
        engine.data_file.SCFG();
        write_lines(engine.core.home.file(QStringLiteral("data/items.ovc")),
                    {QStringLiteral("W-100"), QStringLiteral("$120"),
                     QStringLiteral("http://example.com/w100"),
                     QStringLiteral("\"Blue widget\",\"Made of steel\"")});
        engine.items.load_catalogue();
    }

    QTemporaryDir dir;
    RecordingUi ui;
    orv::test::TestEngine engine;
};

const QString kTypical = QStringLiteral(
    "Sally\r\n1234\r\nemail Ann Smith <ann@example.com>\r\nname ann smith\r\nabout your quote\r\n"
    "use W-100\r\nmsg Dear [firstnm], thank you for your call.\r\n"
    "msg The [item] is [price] and ships [delivery].\r\nmsg Regards, [me] of [co_name] "
    "([co_phone])\r\n"
    "do quote\r\nend\r\n");

// This thread's processor time, as Google Benchmark counts it.
qint64 cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The processor time spent in the data file's saves, from its "Saving..." note to the note's
// end: in a decode, the save the message ID step makes.
class SaveClock {
public:
    explicit SaveClock(WindowSignals& window) {
        QObject::connect(&window, &WindowSignals::wait_shown, &context_,
                         [this](const QString& activity) {
                             if (activity != QLatin1String("Saving...")) return;
                             saving_ = true;
                             started_ = cpu_ns();
                         });
        QObject::connect(&window, &WindowSignals::wait_hidden, &context_, [this] {
            if (!saving_) return;
            saving_ = false;
            ns_ += cpu_ns() - started_;
        });
    }
    qint64 ns() const { return ns_; }

private:
    QObject context_;
    bool saving_ = false;
    qint64 started_ = 0;
    qint64 ns_ = 0;
};

// Both figures come from the same decodes, in processor time: with the ID step is the whole
// decode, without it the decode less the time inside the ID's settings save. What that save
// makes the next CmdMsg read again (its Assistant's settings, reused while the file is
// unchanged) stays in.
void BM_DecodeTypicalCmdMsg(benchmark::State& state) {
    Fixture f;
    SaveClock saves(f.engine.core.window);
    const qint64 began = cpu_ns();
    // As in a pass: the IDs come from the data file's block, written back at the end, and the
    // home is looked at for outside changes once.
    const PassLook look;
    for (auto _ : state) {
        f.engine.core.logs.testmemo.clear();
        benchmark::DoNotOptimize(f.engine.decoder.test(kTypical));
    }
    f.engine.core.store.write_back_message_ids();
    const double seconds = double(cpu_ns() - began) / 1e9;
    const double n = double(state.iterations());
    const double id_seconds = double(saves.ns()) / 1e9;
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("CmdMsgs");
    state.counters["with_id_per_s"] = n / seconds;
    if (seconds > id_seconds) state.counters["without_id_per_s"] = n / (seconds - id_seconds);
    state.counters["id_step_us"] = id_seconds * 1e6 / n;
}
BENCHMARK(BM_DecodeTypicalCmdMsg)->Unit(benchmark::kMicrosecond);

void BM_MessageIdSave(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.engine.core.logs.testmemo.clear();
        benchmark::DoNotOptimize(f.engine.outbox.GNID());
    }
    f.engine.core.store.write_back_message_ids();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageIdSave)->Unit(benchmark::kMicrosecond);

// Any other save: the whole image written, the roster rebuilt and the file read back.
void BM_SettingsSave(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.engine.core.logs.testmemo.clear();
        f.engine.data_file.SCFG();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsSave)->Unit(benchmark::kMicrosecond);

// A text of about `bytes` characters with keys spread through it.
QString text_with_keys(int bytes) {
    static const QString piece = QStringLiteral("Dear [firstnm], the [item] costs [price] and "
                                                "[co_name] ships it. Call [co_phone] today.\r\n");
    QString t;
    while (t.size() < bytes)
        t += piece;
    return t;
}

void BM_CVM(benchmark::State& state) {
    Fixture f;
    WorkState ws;
    f.engine.items.use(ws, QStringLiteral("W-100 "));
    const QString text = text_with_keys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.engine.executor.CVM(ws, text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_CVM)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10)->Unit(benchmark::kMicrosecond);

} // namespace
