#include "assist/engine.h"

#include "../test_engine.h"

#include "../core/fixture.h"
#include "core/ini.h"
#include "core/text.h"

using namespace orv;

namespace {

class MessageIdBlocksTest : public orv::test::CoreFixture {
protected:
    MessageIdBlocksTest() : engine(home, ui) {
        engine.apply_system_changes = false;
        engine.labels.SDA();
        engine.first_run_files.AS();
        QObject::connect(&engine.core.window, &WindowSignals::wait_shown, &engine.core.window,
                         [this](const QString& what) { saves += what == "Saving..."; });
    }

    QString in_file(const QString& file = "0A5.adf") const {
        IniFile ini;
        ini.load(home.file(file));
        return ini.value("SP", "Ctr3");
    }

    orv::test::TestEngine engine;
    int saves = 0;
};

} // namespace

// A new installation's first ID is 2 as ever; one save reserves 2 to 101, the next hundred IDs
// cost none, and the end of the pass leaves the file holding the last ID used.
TEST_F(MessageIdBlocksTest, IdsComeFromABlockAndTheEndOfThePassLeavesTheLastOne) {
    engine.core.logs.testmemo.clear();
    EXPECT_EQ(engine.outbox.GNID(), 2);
    EXPECT_EQ(in_file(), "101");
    EXPECT_EQ(saves, 1);
    for (int id = 3; id <= 101; ++id)
        ASSERT_EQ(engine.outbox.GNID(), id);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(engine.settings.file_val, "101");
    // Another save meanwhile keeps the block's top in the file, the last ID in memory.
    engine.data_file.SCFG();
    EXPECT_EQ(in_file(), "101");
    EXPECT_EQ(engine.settings.file_val, "101");

    EXPECT_EQ(engine.outbox.GNID(), 102); // the next block
    EXPECT_EQ(in_file(), "201");
    EXPECT_EQ(engine.outbox.GNID(), 103);
    engine.core.store.write_back_message_ids();
    EXPECT_EQ(in_file(), "103");
    engine.data_file.RCFG();
    EXPECT_EQ(engine.settings.file_val, "103");
    // Every ID keeps its pair of trace lines.
    EXPECT_EQ(engine.core.logs.testmemo.lines().count("GNID --> SCFG"), 102);
    EXPECT_EQ(engine.core.logs.testmemo.lines().count("GNID <-- SCFG"), 102);
}

// Killed before the end of the pass: the next run goes on above the block, so no ID is handed
// out twice and at most the rest of one block is skipped.
TEST_F(MessageIdBlocksTest, AfterAKillNoIdIsUsedTwice) {
    for (int id = 2; id <= 5; ++id)
        ASSERT_EQ(engine.outbox.GNID(), id);
    orv::test::TestEngine next(home, ui);
    next.apply_system_changes = false;
    next.labels.SDA();
    next.first_run_files.AS();
    next.data_file.RCFG();
    EXPECT_EQ(next.outbox.GNID(), 102);
    EXPECT_EQ(in_file(), "201");
}

// The counter reset by the owner, or the file changed by hand between passes, ends the block:
// the new value holds.
TEST_F(MessageIdBlocksTest, ACounterSetByHandEndsTheBlock) {
    EXPECT_EQ(engine.outbox.GNID(), 2);
    ui.answers = {true};
    EXPECT_TRUE(engine.counters.fileref_reset());
    EXPECT_EQ(in_file(), "1");
    EXPECT_EQ(engine.outbox.GNID(), 2);
    EXPECT_EQ(in_file(), "101");

    IniFile ini;
    ini.load(home.file("0A5.adf"));
    ini.set("SP", "Ctr3", "500");
    ini.save(home.file("0A5.adf"));
    engine.data_file.RCFG();
    EXPECT_EQ(engine.settings.file_val, "500");
    EXPECT_EQ(engine.outbox.GNID(), 501);
    EXPECT_EQ(in_file(), "600");
    engine.core.store.write_back_message_ids();
    EXPECT_EQ(in_file(), "501");
}

// Each Assistant's data file holds its own block; loading one does not end another's.
TEST_F(MessageIdBlocksTest, EachDataFileHoldsItsOwnBlock) {
    EXPECT_EQ(engine.outbox.GNID(), 2);
    const auto load = [&](const QString& file) {
        engine.data_file.change([&](Settings& s) { s.adf_file = file; });
        engine.data_file.RCFG();
    };
    write_text(home.file("sales.adf"), "[SYS]\r\nagentname=sales\r\n[SP]\r\nCtr3=40\r\n");
    load("sales.adf");
    EXPECT_EQ(engine.outbox.GNID(), 41);
    EXPECT_EQ(in_file("sales.adf"), "140");
    load("0A5.adf");
    EXPECT_EQ(engine.settings.file_val, "2");
    EXPECT_EQ(engine.outbox.GNID(), 3);
    load("sales.adf");
    EXPECT_EQ(engine.outbox.GNID(), 42);
    EXPECT_EQ(saves, 2);
    engine.core.store.write_back_message_ids();
    EXPECT_EQ(in_file(), "3");
    EXPECT_EQ(in_file("sales.adf"), "42");
}
