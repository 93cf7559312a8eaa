/*
 * Exercises the in-memory log lists and the files they are saved to. Lines go in through
 * core.trace, core.warn or a list's own add, a save or rotation writes them into the fixture's
 * temporary home, and file_bytes reads the result back byte for byte, CR LF included. The saves
 * differ in what they do to an existing file: the debug trace and the rotated logs replace it,
 * while the daily master log grows at its end. The fixture's pinned clock makes the date lines
 * exact.
 */
#include "core/logs.h"

#include "fixture.h"

using namespace orv;
using orv::test::CoreFixture;

using LogsTest = CoreFixture;

// Each entry starts with its own CR LF and ends with a comma, so the text begins with an empty
// line and a second call leaves the first entry untouched.
TEST(ReportProblemTest, EachProblemOnItsOwnQuotedLine) {
    QString errors;
    report_problem(errors, "command", "unknown command: frob");
    report_problem(errors, "attach", "not found: a.pdf");
    EXPECT_EQ(errors, "\r\n\"command : unknown command: frob\",\r\n\"attach : not found: a.pdf\",");
}

TEST_F(LogsTest, DebugTraceReplacesTheFileWithCrLfLines) {
    core.trace("one");
    core.trace("two");
    core.logs.save_debug_trace();
    // Saving leaves the list as it is, so without this clear the second file would hold all three
    // lines and could not show that the old file was replaced.
    core.logs.testmemo.clear();
    core.trace("three");
    core.logs.save_debug_trace();
    EXPECT_EQ(file_bytes("debug.txt"), "three\r\n");
}

TEST_F(LogsTest, RotationWritesEachLogAndRestartsItWithADateLine) {
    Logs& l = core.logs;
    l.raw_memo.add("USER x");
    l.comm_memo.add("connected");
    l.dial_text.add("visit");
    l.error_memo.add("Warning: w [GM_e3]");
    l.error_log.add("Global Error: e [EAP1]");
    l.trace("GM [begin]");
    l.rotate_logs();

    // Pairs each list with the file it rotates into. Agent_log has no row, as it goes to
    // master_log.txt by appending.
    const struct {
        LogList* log;
        const char* file;
        const char* line;
    } rows[] = {{&l.raw_memo, "log_rawcomm.txt", "USER x"},
                {&l.comm_memo, "log_comm.txt", "connected"},
                {&l.dial_text, "log_server.txt", "visit"},
                {&l.error_memo, "log_warn.txt", "Warning: w [GM_e3]"},
                {&l.error_log, "log_runerr.txt", "Global Error: e [EAP1]"},
                {&l.testmemo, "log_trace.txt", "GM [begin]"}};
    for (const auto& r : rows) {
        EXPECT_EQ(file_bytes(QLatin1String(r.file)), QByteArray(r.line) + "\r\n") << r.file;
        // The list is not left empty: it restarts with the time of the rotation, here the pinned
        // 2026-12-20 09:05:07.
        EXPECT_EQ(r.log->lines(), QStringList({"12/20/26 :9:05:07 AM"})) << r.file;
    }

    // A second rotation keeps only the previous cycle's lines.
    l.trace("MF [begin]");
    // The list now holds the first rotation's date line and the MF line. Both are written, and "GM
    // [begin]" is gone from the file because rotation replaces it.
    l.rotate_logs();
    EXPECT_EQ(file_bytes("log_trace.txt"), "12/20/26 :9:05:07 AM\r\nMF [begin]\r\n");
}

TEST_F(LogsTest, RotationIsOffWithoutClearForEachOutMsg) {
    // Comes before the trace line because set_testclear empties testmemo whichever value it gets;
    // in the other order "kept" would be lost.
    core.logs.set_testclear(false);
    core.trace("kept");
    core.logs.rotate_logs();
    EXPECT_FALSE(exists("log_trace.txt"));
    EXPECT_EQ(core.logs.testmemo.lines(), QStringList({"kept"}));
}

TEST_F(LogsTest, ClickingClearForEachOutMsgEmptiesTheTraceEitherWay) {
    for (bool on : {false, true}) {
        // Added anew in each round, so the second value also has something to empty.
        core.trace("line");
        core.logs.set_testclear(on);
        EXPECT_TRUE(core.logs.testmemo.empty());
        EXPECT_EQ(core.logs.sw.testclear, on);
    }
}

TEST_F(LogsTest, DailySaveCreatesThenAppendsAndKeepsTheLogInMemory) {
    core.logs.Agent_log.add("Sally : 12/20/26@9:05:07 AM reply sent to: a@b.c Subject:Hi");
    core.logs.append_master_log();
    // Every call appends the whole list again, so two calls without a clear in between store the
    // line twice.
    core.logs.append_master_log();
    const QByteArray line = "Sally : 12/20/26@9:05:07 AM reply sent to: a@b.c Subject:Hi\r\n";
    EXPECT_EQ(file_bytes("master_log.txt"), line + line);
    EXPECT_EQ(core.logs.Agent_log.size(), 1);
}

TEST_F(LogsTest, ClearMasterLog) {
    const QString note = "Note: This will only clear the currently displayed log, the master log "
                         "stored on your drive will not be cleared.";
    core.logs.Agent_log.add("Sally : sent");
    core.logs.clear_master_log(ui);
    EXPECT_EQ(ui.boxes, QStringList({note}));
    EXPECT_EQ(file_bytes("master_log.txt"), "Sally : sent\r\n");
    EXPECT_TRUE(core.logs.Agent_log.empty());

    // With "Daily Log Save" off: the note, nothing written, the view emptied.
    QFile::remove(home.file("master_log.txt"));
    // Only the file write depends on this switch; the message box and the emptying of the list
    // happen either way.
    core.logs.sw.log_rotate = false;
    core.logs.Agent_log.add("Sally : sent");
    core.logs.clear_master_log(ui);
    EXPECT_EQ(ui.boxes.size(), 2);
    EXPECT_FALSE(exists("master_log.txt"));
    EXPECT_TRUE(core.logs.Agent_log.empty());
}

TEST_F(LogsTest, SaveMasterLogGoesWhereTheDialogSays) {
    core.logs.Agent_log.add("Sally : sent");
    core.logs.save_master_log(ui); // cancelled
    EXPECT_EQ(ui.record.last(), "save dialog: master_log.txt");
    ui.script.answers = {home.file("chosen.txt")};
    core.logs.save_master_log(ui);
    EXPECT_EQ(file_bytes("chosen.txt"), "Sally : sent\r\n");
}

TEST_F(LogsTest, SaveLogsIntoTheLogPath) {
    core.logs.sw.support_logpath = home.file("keep");
    // save_logs does not create the folder: with a missing one it throws FileError, as the end of
    // this test shows.
    QDir().mkpath(core.logs.sw.support_logpath);
    core.trace("t");
    core.logs.error_log.add("e");
    core.warn("w");
    core.logs.save_logs();
    EXPECT_EQ(file_bytes("keep/temp_trace.txt"), "t\r\n");
    EXPECT_EQ(file_bytes("keep/temp_error.txt"), "e\r\n");
    EXPECT_EQ(file_bytes("keep/temp_warning.txt"), "w\r\n");

    core.logs.sw.support_logpath = home.file("no/such/folder");
    EXPECT_THROW(core.logs.save_logs(), FileError);
}

// "Bob" finds two of the six lines. A name that merely begins the same (Bobby), a line that opens
// with a colon and one with no colon are left out, while a full stop right after the name still
// counts as Bob. The beginning of a name, "Bo", finds nothing.
TEST_F(LogsTest, MasterLogViewMatchesTheWholeAssistantName) {
    for (const char* line : {"Bob : 1/2/26@1:00:00 PM reply sent to: a Subject:x",
                             "Bobby : 1/2/26@1:00:00 PM reply sent to: b Subject:y",
                             "Bob. ; [: second", ": Bob : starts with a colon", "Bob without colon",
                             "Ann : 1/2/26@1:00:00 PM SMS msg sent to: c Subject:z"})
        core.logs.Agent_log.add(QString::fromLatin1(line));
    EXPECT_EQ(
        core.logs.master_log_view("Bob"),
        QStringList({"Bob : 1/2/26@1:00:00 PM reply sent to: a Subject:x", "Bob. ; [: second"}));
    EXPECT_EQ(core.logs.master_log_view("Bobby").size(), 1);
    EXPECT_TRUE(core.logs.master_log_view("Bo").isEmpty());
    EXPECT_EQ(Logs::log_tabs({"Sally", "Bob"}), QStringList({"Master Log", "Sally", "Bob"}));
}

TEST_F(LogsTest, HandledFailureOrder) {
    core.handled_failure("The server did not answer.", "Warning: no answer [GM_e1]",
                         "GM [exit] [GM_e1]");
    EXPECT_TRUE(ui.boxes.isEmpty()); // pop-ups off
    settings.support_popupmsgs = true;
    core.handled_failure("The server did not answer.", "Warning: no answer [GM_e1]",
                         "GM [exit] [GM_e1]");
    EXPECT_EQ(ui.boxes, QStringList({"The server did not answer."}));
    EXPECT_EQ(core.logs.error_memo.size(), 2);
    // Both lines are there because the trace list keeps the first call's line and each call saves
    // the list whole.
    EXPECT_EQ(file_bytes("debug.txt"), "GM [exit] [GM_e1]\r\nGM [exit] [GM_e1]\r\n");
}
