#include "core/outbox.h"

#include "fixture.h"

using namespace orv;
using orv::test::CoreFixture;

namespace {

class OutboxJournalTest : public CoreFixture {
protected:
    QByteArray journal() const { return file_bytes("outbox/journal.txt"); }
    void set_journal(const QByteArray& bytes) {
        QFile f(home.file("outbox/journal.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // What a restart finds: a new outbox on the same home.
    QVector<OutMsg> reloaded() {
        Outbox again(core);
        again.load_journal();
        return again.entries();
    }

    Outbox box{core};
};

OutMsg tricky() {
    OutMsg m;
    m.status = OutStatus::Hold;
    m.sendwhen = "now";
    m.dated = "20/12/2026 @ 9:05:07 AM";
    m.msgto = "Ann Smith <ann@example.com>";
    m.subj = "Preis f\u00fcr W-100 = 12\\13";
    m.body = "Dear Ann,\r\n\r\nline with \\n written out\nlone LF\rlone CR\r\n";
    m.cmd_text = "Sally\r\n1234\r\n=start\r\n";
    m.attach = "/home/sally/attach/brochure.pdf,,,,,,,,";
    m.errors = "\r\n\"command : unknown\",";
    m.print_flag = -1;
    m.msgID = 42;
    m.assistant = "Sally";
    m.source = "0123456789abcdef/uid-7";
    m.text_kind = TextKind::PlainPart;
    m.automatic = true;
    m.undelivered = "recipients\n550\tann@example.com\t550 5.1.1 user unknown";
    return m;
}

void expect_same(const OutMsg& a, const OutMsg& b) {
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.sendwhen, b.sendwhen);
    EXPECT_EQ(a.dated, b.dated);
    EXPECT_EQ(a.msgto, b.msgto);
    EXPECT_EQ(a.reject_addr, b.reject_addr);
    EXPECT_EQ(a.msgfrom, b.msgfrom);
    EXPECT_EQ(a.cc, b.cc);
    EXPECT_EQ(a.bcc, b.bcc);
    EXPECT_EQ(a.fwd, b.fwd);
    EXPECT_EQ(a.subj, b.subj);
    EXPECT_EQ(a.attach, b.attach);
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(a.sms_to, b.sms_to);
    EXPECT_EQ(a.fax_to, b.fax_to);
    EXPECT_EQ(a.sms_text, b.sms_text);
    EXPECT_EQ(a.print_flag, b.print_flag);
    EXPECT_EQ(a.statusmsg, b.statusmsg);
    EXPECT_EQ(a.errors, b.errors);
    EXPECT_EQ(a.cmd_text, b.cmd_text);
    EXPECT_EQ(a.msgID, b.msgID);
    EXPECT_EQ(a.assistant, b.assistant);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.text_kind, b.text_kind);
    EXPECT_EQ(a.automatic, b.automatic);
    EXPECT_EQ(a.undelivered, b.undelivered);
}

} // namespace

TEST_F(OutboxJournalTest, EveryFieldComesBackAsItWasWhateverItHolds) {
    const OutMsg m = tricky();
    box.append(m);
    ASSERT_TRUE(box.saved(0));
    const QVector<OutMsg> back = reloaded();
    ASSERT_EQ(back.size(), 1);
    expect_same(back[0], m);
    EXPECT_EQ(OutboxJournal::encode(back[0]), OutboxJournal::encode(m));
}

// The words are the file format: a journal written by an earlier version must still load.
TEST(OutboxJournalFormat, EveryStatusIsKeptAsItsWord) {
    const std::pair<OutStatus, const char*> words[] = {
        {OutStatus::Send, "send"},
        {OutStatus::Hold, "hold"},
        {OutStatus::Release, "release"},
        {OutStatus::Delete, "delete"},
        {OutStatus::Ignored, "ignored"},
        {OutStatus::IgnoredSec, "ignored_sec"},
        {OutStatus::HoldNotice, "hold_notice"},
        {OutStatus::NoticeDelete, "notice_delete"},
        {OutStatus::HoldPreview, "hold_preview"},
        {OutStatus::Status, "status"},
        {OutStatus::OwnerNotice, "owner_notice"},
        {OutStatus::Undelivered, "undelivered"},
    };
    for (const auto& [status, word] : words) {
        OutMsg m = tricky();
        m.status = status;
        const QByteArray bytes = OutboxJournal::encode(m);
        EXPECT_TRUE(bytes.contains("\nstatus=" + QByteArray(word) + "\nsendwhen=")) << word;
        OutMsg back;
        QString why;
        ASSERT_TRUE(OutboxJournal::decode(bytes, back, why)) << word << ": " << why.toStdString();
        EXPECT_EQ(back.status, status) << word;
    }
    // A removed entry is never kept: it has no word to be read back as.
    OutMsg removed = tricky();
    removed.status = OutStatus::None;
    OutMsg back;
    QString why;
    EXPECT_FALSE(OutboxJournal::decode(OutboxJournal::encode(removed), back, why));
    EXPECT_EQ(why, "it has no status");
}

// What kind of mail an entry answers; an entry written before the field existed loads without.
TEST(OutboxJournalFormat, TheTextKindIsKeptAsItsWordAndOlderEntriesHaveNone) {
    const std::pair<TextKind, const char*> words[] = {
        {TextKind::Unknown, ""},
        {TextKind::PlainText, "plain"},
        {TextKind::Html, "html"},
        {TextKind::PlainPart, "plain_part"},
    };
    for (const auto& [kind, word] : words) {
        OutMsg m = tricky();
        m.text_kind = kind;
        const QByteArray bytes = OutboxJournal::encode(m);
        EXPECT_TRUE(bytes.contains("\ntext_kind=" + QByteArray(word) + "\n")) << word;
        OutMsg back;
        QString why;
        ASSERT_TRUE(OutboxJournal::decode(bytes, back, why)) << word << ": " << why.toStdString();
        EXPECT_EQ(back.text_kind, kind) << word;
    }
    QByteArray older = OutboxJournal::encode(tricky());
    older.replace("text_kind=plain_part\n", "");
    OutMsg back;
    QString why;
    ASSERT_TRUE(OutboxJournal::decode(older, back, why)) << why.toStdString();
    EXPECT_EQ(back.text_kind, TextKind::Unknown);
    EXPECT_EQ(back.cmd_text, tricky().cmd_text);
}

// An entry written before a field was added reads as without it.
TEST(OutboxJournalFormat, AnEntryFromBeforeTheLaterFieldsLoads) {
    QByteArray bytes = OutboxJournal::encode(tricky());
    bytes = bytes.left(bytes.indexOf("undelivered="));
    OutMsg back;
    QString why;
    ASSERT_TRUE(OutboxJournal::decode(bytes, back, why)) << why.toStdString();
    EXPECT_EQ(back.msgID, 42);
    EXPECT_FALSE(back.automatic);
    EXPECT_TRUE(back.undelivered.isEmpty());
}

// The order of the queue, the statuses the send steps gave, and what DRW took away.
TEST_F(OutboxJournalTest, ARestartFindsTheQueueAsTheLastRunLeftIt) {
    for (int id : {5, 6, 7, 8}) {
        ws.msg_id = id;
        ws.msgto = QStringLiteral("c%1@example.com").arg(id);
        box.QMAIL(ws, {});
    }
    box.entries()[1].status = OutStatus::Hold;
    box.save_entry(1);
    box.save_entry(2); // unchanged: nothing written
    const qsizetype before = journal().size();
    box.save_entry(2);
    EXPECT_EQ(journal().size(), before);
    box.DRW(0); // the first, sent: blanked in memory, gone from disk
    box.DRW(3); // the last, sent: gone

    const QVector<OutMsg> back = reloaded();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].msgID, 6);
    EXPECT_EQ(back[0].status, OutStatus::Hold);
    EXPECT_EQ(back[1].msgID, 7);
    EXPECT_EQ(back[1].status, OutStatus::Send);
    EXPECT_EQ(back[1].msgto, "c7@example.com");
}

TEST_F(OutboxJournalTest, ADamagedRecordIsReportedAndSetAsideAndTheOthersLoad) {
    for (int id : {1, 2, 3}) {
        ws.msg_id = id;
        box.QMAIL(ws, {});
    }
    const QByteArray good = journal();
    // Entry 2's record, damaged three ways: its text, its frame, and cut off with what follows.
    const qsizetype at = good.indexOf("P 2 ");
    const qsizetype next = good.indexOf("P 3 ");
    ASSERT_GT(at, 0);
    ASSERT_GT(next, at);
    QByteArray bad_field = good;
    bad_field.replace(good.indexOf("msgID=2", at), 7, "msgID=x");
    QByteArray bad_status = good;
    bad_status.replace(good.indexOf("status=send", at), 11, "status=frob");
    QByteArray bad_frame = good;
    bad_frame.replace(at, 3, "Q 2");
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<int> kept;
        const char* why;
    } cases[] = {{"field", bad_field, {1, 3}, "is not a whole number"},
                 {"status", bad_status, {1, 3}, "the status \"frob\" is not known"},
                 {"frame", bad_frame, {1, 3}, "not a record"},
                 {"cut off", good.left(next + 10), {1, 2}, "cut off"}};
    for (const Case& c : cases) {
        set_journal(c.bytes);
        core.logs.error_memo.clear();
        core.logs.testmemo.clear();
        QDir(home.file("outbox/damaged")).removeRecursively();

        const QVector<OutMsg> back = reloaded();
        QList<int> ids;
        for (const OutMsg& m : back)
            ids << m.msgID;
        EXPECT_EQ(ids, c.kept) << c.name;
        ASSERT_EQ(core.logs.error_memo.lines().size(), 1) << c.name;
        const QString w = core.logs.error_memo.lines().first();
        EXPECT_TRUE(w.startsWith("Warning: Damaged outbox entry [" +
                                 home.file("outbox/journal.txt") + "] at byte"))
            << qPrintable(w);
        EXPECT_TRUE(w.contains(QLatin1String(c.why))) << qPrintable(w);
        EXPECT_TRUE(w.endsWith("[QM3]"));
        EXPECT_TRUE(core.logs.testmemo.lines().contains(w));
        EXPECT_EQ(QDir(home.file("outbox/damaged")).entryList(QDir::Files).size(), 1) << c.name;
        // What was read back is what the journal now holds, and nothing else.
        EXPECT_EQ(reloaded().size(), c.kept.size()) << c.name;
    }
}

// A journal that is not one is set aside whole; the program starts with an empty outbox.
TEST_F(OutboxJournalTest, AForeignFileInThePlaceOfTheJournalIsSetAsideWhole) {
    QDir().mkpath(home.file("outbox"));
    set_journal("something else entirely\n");
    EXPECT_TRUE(reloaded().isEmpty());
    EXPECT_TRUE(core.logs.error_memo.lines().value(0).contains("not an outbox journal"));
    EXPECT_EQ(QDir(home.file("outbox/damaged")).entryList(QDir::Files).size(), 1);
}

// The journal grows by appending and shrinks back once the outbox is empty.
TEST_F(OutboxJournalTest, TheJournalStaysAsSmallAsTheOutbox) {
    for (int round = 0; round < 50; ++round) {
        ws.msg_id = round;
        ws.test_reply = {QString(2000, u'x')};
        box.QMAIL(ws, {});
        box.entries().last().status = OutStatus::Delete;
        box.save_entry(box.entries().size() - 1);
        box.DRW(box.entries().size() - 1);
    }
    EXPECT_TRUE(box.entries().isEmpty());
    EXPECT_EQ(journal(), "orvane-outbox-journal-1\n");
}

// What a kill in the middle of a rewrite leaves, and what the next entry is numbered.
TEST_F(OutboxJournalTest, AnInterruptedRewriteLeavesTheJournalAndNumbersAreNeverReused) {
    ws.msg_id = 1;
    box.QMAIL(ws, {});
    const QString first = box.entries()[0].journal_file;
    QFile tmp(home.file("outbox/journal.txt.tmp"));
    ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
    tmp.write("orvane-outbox-journal-1\nP 1 ");
    tmp.close();

    Outbox again(core);
    again.load_journal();
    ASSERT_EQ(again.entries().size(), 1);
    EXPECT_FALSE(QFile::exists(tmp.fileName()));
    ws.msg_id = 2;
    again.QMAIL(ws, {});
    EXPECT_GT(again.entries()[1].journal_file.toULongLong(), first.toULongLong());
    again.DRW(0);
    const QVector<OutMsg> back = reloaded();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].msgID, 2); // the queue order holds across runs
}

// Journals a fuzz run found faults with (tests/data/journal/): each starts the program with
// what it holds, and what the start wrote anew takes the next entry.
TEST_F(OutboxJournalTest, JournalsThatBrokeTheReaderLoadWhatTheyHold) {
    const QString data = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../data/journal/";
    struct Case {
        const char* file;
        QList<int> kept;
        int damaged;
    } cases[] = {
        // A kill while a new journal's header was written: nothing to set aside.
        {"header_cut_off.txt", {}, 0},
        // A length near the largest number overflowed the end it was checked against.
        {"record_length_overflows.txt", {2, 4}, 1},
    };
    for (const Case& c : cases) {
        QDir(home.file("outbox")).removeRecursively();
        QDir().mkpath(home.file("outbox"));
        QFile::copy(data + c.file, home.file("outbox/journal.txt"));
        core.logs.error_memo.clear();

        Outbox again(core);
        again.load_journal();
        QList<int> ids;
        for (const OutMsg& m : again.entries())
            ids << m.msgID;
        EXPECT_EQ(ids, c.kept) << c.file;
        EXPECT_EQ(core.logs.error_memo.size(), c.damaged) << c.file;
        ws.msg_id = 9;
        again.QMAIL(ws, {});
        ASSERT_TRUE(again.saved(again.entries().size() - 1)) << c.file;
        EXPECT_EQ(reloaded().size(), c.kept.size() + 1) << c.file;
    }
}
