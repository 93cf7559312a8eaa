/*
 * Checks the counter whose value is a letter and a number, and the file reference, both of which
 * the owner can start again after a question. A value is taken once for each piece of work and
 * then kept in its WorkState, so asking again does not move the counter. The user interface
 * answers the questions from a prepared list, which must be filled before each reset.
 */
#include "assist/counters.h"

#include "../core/fixture.h"
#include "core/outbox.h"

using namespace orv;

using CountersTest = orv::test::CoreFixture;

TEST_F(CountersTest, TakenOncePerCmdMsgAndSaved) {
    Counters c(core);
    WorkState first;
    // The number is raised before it is used: counter_2 starts at 1, so the first value is A-2 and
    // 2 is what gets saved.
    EXPECT_EQ(c.GCV(first), "A-2");
    EXPECT_EQ(c.GCV(first), "A-2"); // the same CmdMsg
    EXPECT_EQ(first.counter_value, "A-2");
    EXPECT_EQ(settings.counter_2, "2");
    WorkState second; // the next CmdMsg
    EXPECT_EQ(c.GCV(second), "A-3");
    EXPECT_EQ(core.logs.testmemo.lines().count("GCV --> SCFG"), 2);

    WorkState third;
    settings.counter_2.clear();
    // With no number there is nothing to raise, so no save happens and the count of trace lines
    // stays at 2.
    EXPECT_EQ(c.GCV(third), "unassigned");
    EXPECT_EQ(core.logs.testmemo.lines().count("GCV --> SCFG"), 2);

    settings.counter_2 = "x";
    EXPECT_THROW(c.GCV(third), std::invalid_argument);
    EXPECT_EQ(settings.counter_2, "x");
}

TEST_F(CountersTest, ResetsAskThenStartAgain) {
    Counters c(core);
    ui.answers = {false};
    EXPECT_FALSE(c.counter_reset());
    EXPECT_EQ(settings.counter_2, "1");
    ui.answers = {true};
    EXPECT_TRUE(c.counter_reset());
    EXPECT_TRUE(c.arrows_enabled && c.letter_editable);
    WorkState ws;
    // A reset leaves the number one below the first value handed out, so the next one is A-1.
    EXPECT_EQ(c.GCV(ws), "A-1");

    // The number part lags one click behind the arrows.
    c.arrows_position = 10;
    c.arrows_click(true);
    // The click stores the old position, 10, and only then moves on to 20.
    EXPECT_EQ(settings.counter_2, "10");
    EXPECT_EQ(c.arrows_position, 20);

    settings.file_val = "40";
    ui.answers = {true};
    EXPECT_TRUE(c.fileref_reset());
    Outbox box(core);
    // The reference goes on from its start value and not from 40, so the next number is 2.
    EXPECT_EQ(box.GNID(), 2);
    EXPECT_TRUE(ui.record.contains(
        "ask: Warning - Resetting the file reference my cause archived files to be "
        "overwritten. Do you you want to continue? -> yes"));
}
