// Decoding speed: a typical CmdMsg in test mode (with the settings save its message ID costs),
// that save alone, and text expansion over growing texts.
#include "../tests/test_engine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

void BM_DecodeTypicalCmdMsg(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.engine.core.logs.testmemo.clear();
        benchmark::DoNotOptimize(f.engine.try_message(kTypical));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("CmdMsgs");
}
BENCHMARK(BM_DecodeTypicalCmdMsg)->Unit(benchmark::kMicrosecond);

void BM_MessageIdSave(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.engine.core.logs.testmemo.clear();
        benchmark::DoNotOptimize(f.engine.outbox.GNID());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageIdSave)->Unit(benchmark::kMicrosecond);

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
