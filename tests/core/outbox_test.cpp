/*
 * Exercises the outbox through the state it shares with the rest of the program. A test fills the
 * work state and the settings, QMAIL() turns them into an entry, and the checks then read the
 * entries, the logs, the recorded boxes and the files under the test home. The work state outlives
 * each call, so what one call leaves in it is there for the next. Entries pile up in the order
 * queued, and the tests address them by index. The last test needs no outbox and checks which
 * fields a reset of the work state clears.
 */
#include "core/outbox.h"

#include "fixture.h"

using namespace orv;
using orv::test::CoreFixture;

namespace {

class OutboxTest : public CoreFixture {
protected:
    OutboxTest() : box(core) {}

    // Queues one OutMsg with the given ID and status.
    void queue(int id, OutStatus status = OutStatus::None) {
        // QMAIL() takes the ID from the work state, so it has to be set before the call. With the
        // default status None, QMAIL() picks the status itself: Send, or Hold when the hold flag
        // is up.
        ws.msg_id = id;
        box.QMAIL(ws, status);
    }

    Outbox box;
};

} // namespace

// The hold flag outranks the status passed in: Ignored with the flag up is queued as Hold. With
// the flag down a given status is kept, and None becomes Send.
TEST_F(OutboxTest, StatusRules) {
    struct Row {
        OutStatus given;
        bool hold;
        OutStatus queued;
    } rows[] = {{OutStatus::None, false, OutStatus::Send},
                {OutStatus::Ignored, true, OutStatus::Hold},
                {OutStatus::Ignored, false, OutStatus::Ignored},
                {OutStatus::None, true, OutStatus::Hold},
                {OutStatus::IgnoredSec, false, OutStatus::IgnoredSec}};
    for (const Row& r : rows) {
        ws.hold_flag = r.hold;
        box.QMAIL(ws, r.given);
        // The rows share one outbox, so only the newest entry belongs to the row being checked.
        EXPECT_EQ(box.entries().last().status, r.queued)
            << out_status_word(r.given).toStdString() << r.hold;
    }
}

TEST_F(OutboxTest, QueuedEntryCopiesTheWorkStateAndEmptiesErrors) {
    settings.me_email = "owner@example.com";
    settings.agent_name = "Sally";
    ws.msgto = "cust@example.com";
    ws.cc = "boss@example.com";
    ws.subj = "Your quote";
    ws.test_reply = {"Dear Ann,", "", "Thanks."};
    ws.cmd_text = "Sally\r\n1234\r\n";
    ws.print_flag = true;
    report_problem(ws.errors, "command", "unknown");
    // Copied before queueing, because QMAIL() moves the problems into the entry and leaves
    // ws.errors empty.
    const QString errors = ws.errors;
    queue(7);

    ASSERT_EQ(box.entries().size(), 1);
    const OutMsg& m = box.entries()[0];
    EXPECT_EQ(m.msgID, 7);
    EXPECT_EQ(m.status, OutStatus::Send);
    EXPECT_EQ(m.sendwhen, "now");
    // Compared with a literal, so this holds only while the clock the test runs under stands
    // still.
    EXPECT_EQ(m.dated, "12/20/26 @ 9:05:07 AM");
    EXPECT_EQ(m.msgto, "cust@example.com");
    EXPECT_EQ(m.msgfrom, "owner@example.com");
    EXPECT_EQ(m.cc, "boss@example.com");
    EXPECT_EQ(m.subj, "Your quote");
    // Every reply line is closed with CRLF, the last one too, and an empty line becomes a bare
    // CRLF.
    EXPECT_EQ(m.body, "Dear Ann,\r\n\r\nThanks.\r\n");
    EXPECT_EQ(m.cmd_text, ws.cmd_text);
    // A raised print flag is stored as the number -1, not 1.
    EXPECT_EQ(m.print_flag, -1);
    EXPECT_EQ(m.errors, errors);
    EXPECT_EQ(m.assistant, "Sally");
    EXPECT_EQ(m.statusmsg, "");
    EXPECT_TRUE(ws.errors.isEmpty());
    EXPECT_EQ(ui.status_text, "formatting reply");
}

TEST_F(OutboxTest, AttachListAlwaysHasEightCommas) {
    queue(1);
    EXPECT_EQ(box.entries().last().attach, ",,,,,,,,");
    // Each of eight slots is followed by a comma, filled or not. With slots 0 and 2 filled that
    // gives two commas after a.pdf and six after c.pdf, so a name's position tells its slot.
    ws.attach_files[0] = "/h/attach/a.pdf";
    ws.attach_files[2] = "/h/attach/c.pdf";
    queue(2);
    EXPECT_EQ(box.entries().last().attach, "/h/attach/a.pdf,,/h/attach/c.pdf,,,,,,");
}

TEST_F(OutboxTest, GnidCountsFromTheSavedNumberAndSavesEachTime) {
    EXPECT_EQ(box.GNID(), 2); // a new installation starts at "1"
    EXPECT_EQ(box.GNID(), 3);
    EXPECT_EQ(settings.file_val, "3");
    EXPECT_EQ(settings_store.saves, 2);
    EXPECT_EQ(core.logs.testmemo.lines(),
              QStringList({"GNID --> SCFG", "GNID <-- SCFG", "GNID --> SCFG", "GNID <-- SCFG"}));

    // What a restart reads back carries on.
    Settings read_back;
    // Only the saved number is carried over. The new outbox answers 4 after the stored "3", so the
    // count lives in the settings and not in the Outbox object.
    read_back.file_val = settings.file_val;
    orv::test::CountingStore again_store{read_back};
    Core again(home, ui, again_store, read_back);
    Outbox next(again);
    EXPECT_EQ(next.GNID(), 4);

    // The whole text must be a number: "12a" is refused rather than read as 12, and the stored
    // value stays as it was.
    settings.file_val = "12a";
    EXPECT_THROW(box.GNID(), std::invalid_argument);
    EXPECT_EQ(settings.file_val, "12a");
}

// Of two entries with the same ID the first wins: 7 sits at indexes 1 and 2, and 1 is returned.
// Text that is not exactly the number, such as "7.0" or "x7", matches nothing.
TEST_F(OutboxTest, FindOutMsg) {
    EXPECT_EQ(box.FindOutMsg("5"), -1); // empty outbox
    queue(5);
    queue(7);
    queue(7);
    struct Row {
        const char* id;
        int index;
    } rows[] = {{"", -1}, {" ", -1}, {"7", 1}, {"5", 0}, {"9", -1}, {"x7", -1}, {"7.0", -1}};
    for (const Row& r : rows)
        EXPECT_EQ(box.FindOutMsg(QString::fromLatin1(r.id)), r.index) << r.id;
}

// Only the last entry is really removed. An earlier one is blanked in its place, so the indexes of
// the entries after it do not shift.
TEST_F(OutboxTest, DrwRemovesTheLastAndBlanksOthers) {
    ws.sms_to = "555";
    ws.msgto = "a@b.c";
    for (int id : {1, 2, 3})
        queue(id);

    box.DRW(2);
    ASSERT_EQ(box.entries().size(), 2);

    box.DRW(0);
    ASSERT_EQ(box.entries().size(), 2);
    const OutMsg& m = box.entries()[0];
    EXPECT_EQ(m.msgID, 1);
    EXPECT_TRUE(m.status == OutStatus::None);
    EXPECT_TRUE(m.msgto.isEmpty());
    EXPECT_TRUE(m.attach.isEmpty());
    EXPECT_TRUE(m.body.isEmpty());
    EXPECT_EQ(m.sms_to, "555");      // kept
    EXPECT_FALSE(m.dated.isEmpty()); // kept
    EXPECT_EQ(box.entries()[1].msgto, "a@b.c");

    // Once entry 1 is gone the blanked entry 0 is the last one, so a second DRW(0) removes it for
    // good.
    box.DRW(1);
    box.DRW(0);
    EXPECT_TRUE(box.entries().isEmpty());
}

TEST_F(OutboxTest, DrwOutsideTheOutboxIsReportedAndChangesNothing) {
    queue(1);
    // With one entry queued, 1 is the first index past the end. The box and the trace log name the
    // bad index; the error log line does not.
    for (int bad : {1, 5, -1}) {
        box.DRW(bad);
        EXPECT_EQ(ui.boxes.last(),
                  QStringLiteral("System Error - [DRW][%1], please contact tech support").arg(bad));
        EXPECT_EQ(core.logs.error_memo.lines().last(), "System Error: Array bounds [DRW_e1]");
        EXPECT_EQ(core.logs.testmemo.lines().last(),
                  QStringLiteral("System Error: Array bounds [%1] [DRW_e1]").arg(bad));
    }
    EXPECT_EQ(box.entries().size(), 1);
    EXPECT_EQ(box.entries()[0].status, OutStatus::Send);
}

TEST_F(OutboxTest, DumpOutbox) {
    // This line is missing from the expected list below: the dump replaces what the trace log
    // held.
    core.logs.trace("old line");
    settings.me_email = "me@x.y";
    ws.subj = "Hi";
    queue(4, OutStatus::Hold);
    box.DumpOutbox();
    EXPECT_EQ(core.logs.testmemo.lines(),
              QStringList({"Boxes: 1", "-----Box# 0-----", "msgID: 4", "status: hold",
                           "statusmsg: ", "errors: ", "sendwhen: now", "msgto: ", "msgfrom: me@x.y",
                           "cc: ", "bcc: ", "fwd: ", "subj: Hi", "attach: ,,,,,,,,"}));
}

TEST_F(OutboxTest, ArchiveFileWhenArchivingIsOn) {
    ws.test_reply = {"Hello", "Bye"};
    ws.msgto = "c@d.e";
    queue(11);
    EXPECT_FALSE(exists("create/11_messagetext.txt"));

    settings.support_archive = true;
    ws.msgto = "c@d.e";
    // An entry queued as Ignored is archived like the others, under its message ID.
    queue(12, OutStatus::Ignored);
    EXPECT_EQ(file_bytes("create/12_messagetext.txt"),
              "Hello\r\nBye\r\nSent to: c@d.e\r\nOn: 12/20/26\r\nAt: 9:05:07 AM\r\n"
              "attachements: ,,,,,,,,\r\n\r\n");
}

TEST_F(OutboxTest, ArchiveThatCannotBeWrittenKeepsTheEntryAndReportsQm1) {
    settings.support_archive = true;
    settings.support_popupmsgs = true;
    // A directory in the file's place cannot be replaced by a file, whoever runs the test.
    ASSERT_TRUE(QDir(home.path()).mkpath("create/3_messagetext.txt"));
    report_problem(ws.errors, "command", "x");
    queue(3);

    const QString path = home.file("create/3_messagetext.txt");
    ASSERT_EQ(box.entries().size(), 1);
    // The entry took its problems before the archive step failed. The archive problem therefore
    // lands in the emptied ws.errors and not in the entry.
    EXPECT_EQ(box.entries()[0].errors, "\r\n\"command : x\",");
    EXPECT_EQ(ui.boxes, QStringList({"File error: Could not create [" + path + "] [QM1]"}));
    EXPECT_EQ(core.logs.error_memo.lines(),
              QStringList({"File error: Could not create archive [" + path + "] [QM1]"}));
    EXPECT_EQ(core.logs.testmemo.lines().last(),
              "File error: Could not create archive [" + path + "] [QM1]");
    EXPECT_EQ(ws.errors, "\r\n\"System Error : Warning - could not save archive file: [" + path +
                             "]. This is a SERIOUS error, please check the computer your Agent is "
                             "running on ASAP!\",");
    EXPECT_TRUE(exists("debug.txt"));
}

// The reset is partial: cc is cleared while bcc and fwd stay, and sendwhen goes back to "now"
// rather than to empty. Code that relies on a kept field surviving a reset would break if it were
// added to the cleared ones.
TEST(WorkStateTest, ResetClearsTheMessageFieldsAndKeepsTheRest) {
    WorkState ws;
    ws.msgto = ws.cc = ws.subj = ws.name = ws.city = ws.country = "x";
    ws.attach_files[4] = "f";
    ws.attach_names = "f ";
    ws.sendwhen = "later";
    ws.hold_flag = ws.reply_mode = ws.asme_mode = ws.print_flag = true;
    ws.bcc = ws.fwd = ws.sms_to = ws.fax_to = ws.sms_text = ws.errors = ws.cmd_text = "kept";
    ws.sms_pending = ws.in_msg = ws.system_msg = ws.end_seen = true;
    ws.attach_slot = 5;
    ws.msg_id = 9;
    ws.use_item = "kept";
    ws.ResetWorkState();
    for (const QString* f : {&ws.msgto, &ws.cc, &ws.subj, &ws.name, &ws.city, &ws.country,
                             &ws.attach_files[4], &ws.attach_names})
        EXPECT_TRUE(f->isEmpty());
    EXPECT_EQ(ws.sendwhen, "now");
    EXPECT_FALSE(ws.hold_flag || ws.reply_mode || ws.asme_mode || ws.print_flag);
    for (const QString* f : {&ws.bcc, &ws.fwd, &ws.sms_to, &ws.fax_to, &ws.sms_text, &ws.errors,
                             &ws.cmd_text, &ws.use_item})
        EXPECT_EQ(*f, "kept");
    EXPECT_TRUE(ws.sms_pending && ws.in_msg && ws.system_msg && ws.end_seen);
    EXPECT_EQ(ws.attach_slot, 5);
    EXPECT_EQ(ws.msg_id, 9);
}
