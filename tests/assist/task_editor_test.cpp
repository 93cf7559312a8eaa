#include "assist/task_editor.h"

#include "../lang/tasks_fixture.h"

#include <algorithm>

using namespace orv;

namespace {

class TaskEditorTest : public orv::test::TasksFixture {
protected:
    TaskEditorModel model{core, tasks};
};

} // namespace

// A shared task directory takes the place of the local one; the local copies stand in for tasks
// it lacks, and are never replaced by blanks because the share lacks them.
TEST_F(TaskEditorTest, SharedTaskDirectoryAndItsLocalStandIns) {
    QTemporaryDir shared;
    put_task_at(shared.filePath("user1.ovc"), "\r\n[]\r\n");
    put_task_at(shared.filePath("user3.ovc"), "Shared\r\n[]\r\nfrom the share\r\n");
    put_task(5, "Local five\r\n[]\r\nkept here\r\n");
    settings.task_path = shared.path();
    tasks.store.read_user_tasks();

    EXPECT_EQ(tasks.store.user_task(3).text, "from the share");
    EXPECT_EQ(tasks.store.user_task(5).text, "kept here");
    EXPECT_EQ(plain_task(5), "Local five\r\n[]\r\nkept here\r\n");
    EXPECT_EQ(plain_task(7), "\r\n[]\r\n"); // the blank goes to the local directory
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files), QStringList({"user1.ovc", "user3.ovc"}));

    // The save stores the share's tasks there, and the local ones locally with their text.
    model.select_task(row_of(3));
    ASSERT_FALSE(model.editor.read_only);
    model.editor.text = "edited on the share";
    model.save_system_texts();
    EXPECT_EQ(plain_at(shared.filePath("user3.ovc")), "Shared\r\n[]\r\nedited on the share\r\n");
    EXPECT_EQ(plain_task(5), "Local five\r\n[]\r\nkept here\r\n");
    EXPECT_EQ(tasks.store.user_task(5).text, "kept here");

    // A task the share lacks is the local copy, read-only.
    model.select_task(row_of(5));
    EXPECT_EQ(model.editor.text, "kept here");
    EXPECT_TRUE(model.editor.read_only);
}

// Two installations on one share: a save writes the task this one changed, not its old copies
// of the others' tasks over what they stored since.
TEST_F(TaskEditorTest, SaveLeavesOtherInstallationsTasksAlone) {
    QTemporaryDir shared;
    settings.task_path = shared.path();
    for (int n = 1; n <= kUserTasks; ++n)
        put_task_at(shared.filePath(QStringLiteral("user%1.ovc").arg(n)), "\r\n[]\r\n");
    tasks.store.read_user_tasks();
    put_task_at(shared.filePath("user3.ovc"), "Theirs\r\n[]\r\nstored elsewhere\r\n");

    model.select_task(row_of(1));
    model.editor.text = "mine";
    model.save_system_texts();
    EXPECT_EQ(plain_at(shared.filePath("user1.ovc")), "user1\r\n[]\r\nmine\r\n");
    EXPECT_EQ(plain_at(shared.filePath("user3.ovc")), "Theirs\r\n[]\r\nstored elsewhere\r\n");
    EXPECT_EQ(tasks.store.user_task(3).text, "stored elsewhere");
}

TEST_F(TaskEditorTest, EditedTaskRoundTripsThroughTheCipher) {
    settings.support_fingerprint = "FP-MINE";
    tasks.texts.load_system_texts();
    tasks.store.read_user_tasks();
    model.select_task(row_of(4));
    EXPECT_EQ(model.editor.id, "user4");
    EXPECT_TRUE(model.editor.lock_shown);
    EXPECT_FALSE(model.editor.read_only);
    model.editor.label = "Price List";
    model.editor.text = "Prices:\r\nwidget $5 \r\n\r\n";
    model.editor.lock_ticked = true;
    model.editor.trim = true;
    ui.record.clear();
    model.save_system_texts();

    // One busy note for the whole save; each step names itself and hands back to the save.
    EXPECT_EQ(ui.record.filter("wait"),
              QStringList({"wait: processing...", "wait: updating...", "wait: processing...",
                           "wait: saving...", "wait: processing...", "wait: reading...",
                           "wait: processing...", "wait hidden"}));
    const QString plain = "Price List\r\n[lock]^FP-MINE\r\nPrices:\r\nwidget $5\r\n";
    EXPECT_EQ(plain_task(4), plain);
    EXPECT_FALSE(file_bytes("tasks/user4.ovc").contains("Prices:"));
    EXPECT_EQ(model.editor.index, -1); // emptied after the save
    EXPECT_TRUE(model.editor.text.isEmpty());
    QStringList uc5;
    ASSERT_TRUE(read_lines(home.file("tasks/UC5.ovc"), uc5));
    EXPECT_EQ(uc5.value(row_of(4)), "Price List=user4");

    // Another start on the same files.
    Tasks again(core, files);
    again.texts.load_system_texts();
    again.store.read_user_tasks();
    EXPECT_EQ(again.store.user_task(4).label, "Price List");
    EXPECT_EQ(again.store.user_task(4).lock, "[lock]^FP-MINE");
    EXPECT_EQ(again.store.user_task(4).text, "Prices:\r\nwidget $5");
    EXPECT_EQ(again.find_task_text("PRICE LIST"), "Prices:\r\nwidget $5");

    // Under the installation's passphrase the same task is other bytes, and reads back the same.
    orv::test::FakeFileNeeds keyed_needs;
    keyed_needs.key = "s3cret";
    ProtectedFiles keyed_files(core, keyed_needs);
    Tasks keyed(core, keyed_files);
    keyed.texts.load_system_texts();
    keyed.store.read_user_tasks();
    TaskEditorModel keyed_model(core, keyed);
    keyed_model.select_task(row_of(4));
    keyed_model.editor.label = "Price List";
    keyed_model.editor.text = "Prices:\r\nwidget $5";
    keyed_model.editor.lock_shown = keyed_model.editor.lock_ticked = true;
    keyed_model.save_system_texts();
    EXPECT_EQ(QString::fromUtf8(file_crypt_bytes(file_bytes("tasks/user4.ovc"), "s3cret")), plain);
    EXPECT_NE(plain_task(4), plain);
    Tasks rekeyed(core, keyed_files);
    rekeyed.store.read_user_tasks();
    EXPECT_EQ(rekeyed.store.user_task(4).text, "Prices:\r\nwidget $5");
}

// What the "Secure this task" box shows for each lock field, and what the next save writes.
TEST_F(TaskEditorTest, LockFieldsByFingerprint) {
    settings.support_fingerprint = "FP-MINE";
    struct Row {
        const char* lock;
        bool shown, ticked, read_only;
        bool tick; // the owner ticks the box before saving
        const char* stored;
    } rows[] = {
        {"[lock]^FP-MINE", true, true, false, false, "T\r\n[lock]^FP-MINE\r\nchanged\r\n"},
        // Secured by another installation: hidden, and the save drops the lock.
        {"[lock]^FP-OTHER", false, true, false, false, "T\r\n[]\r\nchanged\r\n"},
        {"[]", true, false, false, false, "T\r\n[]\r\nchanged\r\n"},
        {"[]", true, false, false, true, "T\r\n[lock]^FP-MINE\r\nchanged\r\n"},
        // Secured for everybody: read-only and never written back, not even as unsecured.
        {"[lock]", true, false, true, true, "T\r\n[lock]\r\nold\r\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lock);
        put_task(2, QStringLiteral("T\r\n%1\r\nold\r\n").arg(QLatin1String(r.lock)));
        tasks.store.read_user_tasks();
        model.select_task(row_of(2));
        EXPECT_EQ(model.editor.text, "old");
        EXPECT_EQ(model.editor.lock_shown, r.shown);
        EXPECT_EQ(model.editor.lock_ticked, r.ticked);
        EXPECT_EQ(model.editor.read_only, r.read_only);
        EXPECT_EQ(model.editor.lock_sign, r.read_only);
        if (r.tick) model.editor.lock_ticked = true;
        model.editor.text = "changed";
        model.save_system_texts();
        EXPECT_EQ(plain_task(2), QLatin1String(r.stored));
    }
}

TEST_F(TaskEditorTest, LockMarkerStopsTheSaveAtTheFirstTask) {
    settings.support_popupmsgs = true;
    settings.resource_ID = "branch";
    tasks.texts.write_default_texts("tasks/");
    tasks.texts.write_default_texts("tasks/branch/");
    put_task(1, "One\r\n[]\r\nfirst\r\n");
    tasks.texts.load_system_texts();
    tasks.store.read_user_tasks();
    put("tasks/OV_secure.txt", "");
    QHash<int, QByteArray> before;
    for (int n = 1; n <= kUserTasks; ++n)
        before[n] = file_bytes(QStringLiteral("tasks/user%1.ovc").arg(n));
    const QByteArray shared_quote = file_bytes("tasks/quote.txt");
    ui.boxes.clear();

    model.select_task(row_of(1));
    EXPECT_TRUE(model.editor.read_only);
    EXPECT_TRUE(model.editor.lock_sign);
    EXPECT_FALSE(model.editor.lock_shown);
    model.editor.text = "not allowed";
    tasks.texts.set_system_text("quote", "local quote");
    model.save_system_texts();

    EXPECT_EQ(ui.boxes.filter("Sorry - this task has been locked").size(), 1);
    EXPECT_EQ(
        ui.boxes.filter("Writing to data to an enterprise path is currently disabled.").size(), 1);
    EXPECT_TRUE(ui.boxes.filter("Encrypting :").isEmpty());
    for (int n = 1; n <= kUserTasks; ++n)
        ASSERT_EQ(file_bytes(QStringLiteral("tasks/user%1.ovc").arg(n)), before[n]) << n;
    EXPECT_EQ(tasks.store.user_task(1).text, "first");
    // The shared copy of the texts is locked too; the Assistant's own folder is not.
    EXPECT_EQ(file_bytes("tasks/quote.txt"), shared_quote);
    EXPECT_EQ(file_bytes("tasks/branch/quote.txt"), "local quote\r\n");
}

TEST_F(TaskEditorTest, SaveWritesTheTextsAndTheirEnterpriseCopy) {
    const QString st1 = "Warning: Could not access the enterprise path for tasks [ST1])";
    const QByteArray fresh = "For your reference please find [filenm] attached.\r\n";
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable);
        QTemporaryDir shared;
        if (reachable) {
            write_text(shared.filePath("myintro.txt"), "Dear [firstnm],\r\n");
            put_task_at(shared.filePath("user1.ovc"), "\r\n[]\r\n");
        }
        settings.task_path = shared.path();
        core.logs.error_memo.clear();
        tasks.texts.write_default_texts();
        tasks.texts.load_system_texts();
        tasks.store.read_user_tasks();
        const QStringList& combo = tasks.list.Task_Combo();
        const auto attach = std::find_if(combo.begin(), combo.end(),
                                         [](const QString& l) { return GR(l) == "attach"; });
        model.select_task(int(attach - combo.begin()));
        ASSERT_EQ(model.editor.id, "attach");
        EXPECT_EQ(model.editor.text, "For your reference please find [filenm] attached.");
        // A share without its tasks leaves the texts to be read only.
        EXPECT_EQ(model.editor.read_only, !reachable);
        model.editor.label = "Files";
        if (!model.editor.read_only) model.editor.text = "Attached: [filenm]";
        model.save_system_texts();

        EXPECT_EQ(file_bytes("tasks/attachment.txt"), reachable ? "Attached: [filenm]\r\n" : fresh);
        EXPECT_EQ(file_bytes("tasks/header.txt"), "Thank you for your inquiry.\r\n");
        EXPECT_EQ(tasks.find_task_text("files"), ""); // attach gives no text to `do`
        const QStringList in_share =
            QDir(shared.path()).entryList({"*.txt"}, QDir::Files, QDir::Name);
        if (reachable) {
            EXPECT_EQ(in_share, QStringList({"URL.txt", "attachment.txt", "myintro.txt",
                                             "no_price.txt", "quote.txt", "terms.txt"}));
            QFile f(shared.filePath("attachment.txt"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), "Attached: [filenm]\r\n");
            EXPECT_FALSE(core.logs.error_memo.lines().contains(st1));
        } else {
            EXPECT_TRUE(in_share.isEmpty());
            EXPECT_TRUE(core.logs.error_memo.lines().contains(st1));
            EXPECT_TRUE(core.logs.testmemo.lines().contains(st1));
        }
        QStringList uc5;
        ASSERT_TRUE(read_lines(home.file("tasks/UC5.ovc"), uc5));
        EXPECT_TRUE(uc5.contains("Files=attach"));
    }
}

TEST_F(TaskEditorTest, SaveLabelRenamesWithoutTouchingTheText) {
    tasks.texts.load_system_texts();
    put_task(6, "Old\r\n[]\r\nsix\r\n");
    tasks.store.read_user_tasks();
    model.select_task(row_of(6));
    model.editor.label = "Specials";
    model.editor.text = "six"; // unchanged
    model.save_label();

    EXPECT_EQ(plain_task(6), "Specials\r\n[]\r\nsix\r\n");
    QStringList uc5;
    ASSERT_TRUE(read_lines(home.file("tasks/UC5.ovc"), uc5));
    EXPECT_EQ(uc5.value(row_of(6)), "Specials=user6");
    EXPECT_EQ(tasks.list.Task_Combo().value(row_of(6)), "Specials=user6");
    EXPECT_EQ(tasks.find_task_text("SPECIALS"), "six");
    EXPECT_EQ(tasks.find_task_text("user6"), "six");
    EXPECT_EQ(tasks.find_task_text("old"), "error");
}

// A list line whose id looks like a path is a text: picking it opens no file, it is shown
// read-only.
TEST_F(TaskEditorTest, PickedIdThatLooksLikeAPathIsShownReadOnly) {
    tasks.list.user_tasklist = QStringList{"Leak=/tmp/secret.txt", "up=../secret.txt"};
    tasks.store.rebuild_task_list();
    model.select_task(1);
    EXPECT_EQ(model.editor.text, "../secret.txt");
    EXPECT_TRUE(model.editor.read_only);
}
