// The log, communication and debug panels: their buttons and the master log by Assistant.
#include "fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>

namespace orv::ui::test {
namespace {

using MainWindow = WindowFixture;

// The box starts ticked, so the first click turns the switch off and the second turns it on again.
// The trace has to be empty after both.
TEST_F(MainWindow, ClearForEachOutMsgEmptiesTheTraceEitherWay) {
    auto* box = child<QCheckBox>("testclear");
    for (bool expected_on : {false, true}) {
        // Filled again in each round, otherwise the second click would find an empty trace and
        // prove nothing.
        engine.core.trace(QStringLiteral("GM [begin]"));
        ASSERT_EQ(view_text("testmemo"), QStringLiteral("GM [begin]"));
        box->click();
        EXPECT_EQ(engine.core.logs.sw.testclear, expected_on);
        EXPECT_EQ(view_text("testmemo"), QString());
    }
}

TEST_F(MainWindow, TheCountersShowTheMessageStatistics) {
    Settings& s = engine.settings;
    s.readcount = QStringLiteral("12");
    s.sendcount = QStringLiteral("9");
    s.faxcount = QStringLiteral("1");
    // The settings are changed directly, so the labels are read only after this refresh. The hold
    // count is not set here and shows 0.
    window.refresh_logs();
    EXPECT_EQ(child<QLabel>("stat_read")->text(), QStringLiteral("12"));
    EXPECT_EQ(child<QLabel>("stat_sent")->text(), QStringLiteral("9"));
    EXPECT_EQ(child<QLabel>("stat_hold")->text(), QStringLiteral("0"));
    EXPECT_EQ(child<QLabel>("stat_faxes")->text(), QStringLiteral("1"));
}

TEST_F(MainWindow, ArrayDumpsTheOutboxIntoTheTrace) {
    // This line must be gone afterwards: the dump takes the place of the trace and is not added to
    // it. With an empty outbox it is the single line "Boxes: 0".
    engine.core.trace(QStringLiteral("old line"));
    child<QAbstractButton>("array")->click();
    EXPECT_EQ(view_text("testmemo"), QStringLiteral("Boxes: 0"));
}

TEST_F(MainWindow, LogButtonsActOnTheirLogs) {
    // Each log gets a line of its own first, so that a view showing the wrong log or a button
    // clearing nothing is noticed.
    engine.core.warn(QStringLiteral("Warning: Missing POP server settings [GM_e2]"));
    engine.core.logs.Agent_log.add(
        QStringLiteral("Ann : 1/2/26@9:05:07 reply sent to: a@b Subject:x"));
    engine.core.logs.dial_text.add(QStringLiteral("server line"));
    engine.core.logs.comm_memo.add(QStringLiteral("process line"));
    engine.core.logs.raw_memo.add(QStringLiteral("USER ann"));
    EXPECT_EQ(view_text("Server_log"), QStringLiteral("server line"));
    EXPECT_EQ(view_text("comm_memo"), QStringLiteral("process line"));
    EXPECT_EQ(view_text("raw_memo"), QStringLiteral("USER ann"));

    button(QStringLiteral("Clear Warning Log"))->click();
    EXPECT_EQ(view_text("error_memo"), QString());

    button(QStringLiteral("Clear Master Log"))->click();
    EXPECT_EQ(view_text("Agent_log"), QString());
    // One box after two clears: of the two buttons, only one puts up a note.
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].startsWith(QStringLiteral("Note: This will only clear")));

    const QString saved = home.file(QStringLiteral("saved_master.txt"));
    // The scripted answer supplies the file path and must be in place before the click. The master
    // log was cleared above, so it gets a new line to save.
    ui.script.answers = {saved};
    engine.core.logs.Agent_log.add(QStringLiteral("Bob : line"));
    button(QStringLiteral("Save Master Log"))->click();
    EXPECT_TRUE(QFile::exists(saved));

    button(QStringLiteral("Communication logs"))->click();
    EXPECT_EQ(window.current_panel()->objectName(), QStringLiteral("comm_logs"));
}

TEST_F(MainWindow, FailedButtonGoesToTheGlobalHandlerOnceInstalled) {
    // The folder does not exist, which makes both clicks on Save Logs fail.
    engine.core.logs.sw.support_logpath = home.file(QStringLiteral("no/such/folder"));
    // During start-up the handler is not there yet: the failure is only shown.
    button(QStringLiteral("Save Logs"))->click();
    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(engine.core.logs.error_memo.empty());

    // From here the same failure is also written to the warning log, as exactly one line, and
    // shown with the error icon. Before this switch the log stayed empty.
    engine.error_handler.installed = true;
    button(QStringLiteral("Save Logs"))->click();
    ASSERT_EQ(engine.core.logs.error_memo.size(), 1);
    EXPECT_TRUE(
        engine.core.logs.error_memo.lines()[0].startsWith(QStringLiteral("Global Error [EAP1] ")));
    EXPECT_TRUE(ui.record.contains(QStringLiteral("error icon: A serious error has occured!")));
}

TEST_F(MainWindow, MasterLogTabShowsOnlyThatAssistantsLines) {
    LogList& master = engine.core.logs.Agent_log;
    // Four lines cover the cases: Ann, Bob, one without a name before the colon, and "Ann." with a
    // full stop, which counts as Ann's.
    master.add(QStringLiteral("Ann : 1/2/26@9:05:07 reply sent to: x@y Subject:one"));
    master.add(QStringLiteral("Bob : 1/2/26@9:06:00 reply sent to: z@y Subject:two"));
    master.add(QStringLiteral(": stray line"));
    master.add(QStringLiteral("Ann. : 1/2/26@9:07:00 Fax sent to: 555 Subject:three"));
    window.show_log_tabs({QStringLiteral("Ann"), QStringLiteral("Bob")});
    auto* tabs = child<QTabBar>("logtab");
    // The master log and one tab for each of the two names given, in that order; index 1 is Ann
    // and index 2 is Bob.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Master Log"));

    // The filtered view and the full one are pages of the same stack, so changing the tab decides
    // which of them is in front.
    auto* stack = qobject_cast<QStackedWidget*>(child("Active_log")->parentWidget());
    ASSERT_NE(stack, nullptr);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("Active_log"));
    EXPECT_EQ(view_text("Active_log"),
              QStringLiteral("Ann : 1/2/26@9:05:07 reply sent to: x@y Subject:one\n"
                             "Ann. : 1/2/26@9:07:00 Fax sent to: 555 Subject:three"));

    // A line delivered while the tab is open shows on the next refresh.
    tabs->setCurrentIndex(2);
    master.add(QStringLiteral("Bob : 1/2/26@9:08:00 SMS msg sent to: 1 Subject:four"));
    EXPECT_EQ(view_text("Active_log"),
              QStringLiteral("Bob : 1/2/26@9:06:00 reply sent to: z@y Subject:two\n"
                             "Bob : 1/2/26@9:08:00 SMS msg sent to: 1 Subject:four"));

    tabs->setCurrentIndex(0);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("Agent_log"));
    // The full log, with the stray line and the late one; filtering by tab has taken nothing out
    // of it.
    EXPECT_EQ(view_text("Agent_log"), master.lines().join(u'\n'));
}

} // namespace
} // namespace orv::ui::test
