#include "lang/tasks.h"

#include "../core/fixture.h"
#include "core/protected_file.h"
#include "core/text.h"

#include <QSaveFile>

#include <algorithm>

using namespace orv;
using orv::test::CoreFixture;

namespace {

class TasksTest : public CoreFixture {
protected:
    TasksTest() : files(core, needs), tasks(core, files) {}

    void put(const QString& relative, const QString& text) {
        QDir().mkpath(QFileInfo(home.file(relative)).path());
        write_text(home.file(relative), text);
    }
    // A task file as an installation with the empty passphrase stores it.
    static void put_task_at(const QString& path, const QString& plain) {
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file_crypt_bytes(plain.toUtf8(), {}));
        ASSERT_TRUE(f.commit());
    }
    void put_task(int n, const QString& plain) {
        put_task_at(home.file(QStringLiteral("tasks/user%1.ovc").arg(n)), plain);
    }
    static QString plain_at(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
        return QString::fromUtf8(file_crypt_bytes(f.readAll(), {}));
    }
    QString plain_task(int n) const {
        return plain_at(home.file(QStringLiteral("tasks/user%1.ovc").arg(n)));
    }
    // The task list position of user task n.
    static int row_of(int n) { return 6 + n; }

    orv::test::FakeFileNeeds needs;
    ProtectedFiles files;
    Tasks tasks;
};

// The files as the first start leaves them, typed out here byte for byte.
const struct {
    const char* file;
    const char* bytes;
} kDefaultFiles[] = {
    {"header.txt", "Thank you for your inquiry.\r\n"},
    {"footer.txt",
     "More information can be found at [homepage].\r\nIf you have any questions "
     "please feel free to contact me during regular business hours.\r\n\r\n[mycard]\r\n"},
    {"attachment.txt", "For your reference please find [filenm] attached.\r\n"},
    {"quote.txt", "\r\n[item]\r\n[qty]\r\n[description]\r\nPrice is: [price] USD\r\nFull "
                  "specifications at: [itemurl]\r\n"},
    {"no_price.txt", "Sorry, I do not have a price on hand for [item], I will get you a price as "
                     "soon as possible.\r\n"},
    {"terms.txt", "\r\nTerms of sales are:\r\nAll prices in US dollars\r\nShipping and taxes "
                  "extra\r\nFOB my location\r\nNet 30 OAC\r\n"},
    {"URL.txt", "Here`s a web site with more information: [URL]\r\n"},
    {"mycard.txt",
     "[me]\n\r[co_name]\n\rPhone [co_phone]\n\rFax [co_fax]\n\rWebsite [co_website]\r\n"},
    {"myintro.txt", "Dear [firstnm],\r\n"},
    {"agentcard.txt", "[agent]\n\rE-mail Agent for [me]\r\n"},
    {"agentintro.txt",
     "Dear [firstnm],\n\rI`m [agent], [me]`s assistant. He asked that I forward the "
     "following on to you, if you have any question please contact [myfirstnm] "
     "by email at: jo@example.com, or by phone: [co_phone].\r\n"},
};

} // namespace

TEST_F(TasksTest, DefaultTextsAreWrittenByteForByte) {
    core.settings.me_email = "jo@example.com";
    tasks.write_default_texts("tasks/branch/");
    for (const auto& f : kDefaultFiles)
        EXPECT_EQ(file_bytes(QStringLiteral("tasks/branch/") + f.file), QByteArray(f.bytes))
            << f.file;
    EXPECT_EQ(QDir(home.file("tasks/branch")).entryList(QDir::Files).size(), 11);
}

TEST_F(TasksTest, LoadReadsTheAssistantsFolderAndFallsBackToEachDefault) {
    core.settings.me_email = "jo@example.com";
    core.settings.resource_ID = "branch";
    tasks.write_default_texts("tasks/branch/");
    put("tasks/branch/header.txt", "Hello\r\nthere\r\n");
    QFile::remove(home.file("tasks/branch/terms.txt"));
    QFile::remove(home.file("tasks/branch/agentintro.txt"));
    core.settings.me_email = "new@example.com"; // a default made now carries the address of now
    tasks.load_system_texts();

    EXPECT_EQ(tasks.system_text("header"), "Hello\r\nthere");
    EXPECT_EQ(tasks.system_text("terms"),
              "\r\nTerms of sales are:\r\nAll prices in US dollars\r\n"
              "Shipping and taxes extra\r\nFOB my location\r\nNet 30 OAC");
    EXPECT_TRUE(tasks.system_text("agentintro")
                    .endsWith("by email at: new@example.com, or by phone: [co_phone]."));
    // Card lines keep their LF CR inside the line through the round trip.
    EXPECT_EQ(tasks.system_text("mycard"),
              "[me]\n\r[co_name]\n\rPhone [co_phone]\n\rFax [co_fax]\n\rWebsite [co_website]");
    EXPECT_EQ(tasks.system_text("url"), "Here`s a web site with more information: [URL]");
    EXPECT_EQ(tasks.system_text("nothing"), "");
    EXPECT_FALSE(exists("tasks/terms.txt")); // loading never writes
}

TEST_F(TasksTest, UserTaskFilesAreDecipheredIntoTheTableAndMissingOnesCreatedBlank) {
    put_task(3, "\r\n[lock]^abc\r\nthree\r\n");
    put_task(5, "Five\r\nnot a lock\r\nfive\r\ntext\r\n");
    put_task(100, "Last\r\n[lock]\r\n");
    tasks.read_user_tasks();

    struct Row {
        int n;
        const char *label, *lock, *text;
    } rows[] = {
        {3, "user3", "[lock]^abc", "three"},
        {5, "Five", "[]", "five\r\ntext"},
        {100, "Last", "[lock]", ""},
        {9, "user9", "[]", ""}, // no file: a blank task
        {0, "", "[]", ""},
        {101, "", "[]", ""},
    };
    for (const Row& r : rows) {
        const Xtasks& t = tasks.user_task(r.n);
        EXPECT_EQ(t.label, r.label) << r.n;
        EXPECT_EQ(t.lock, r.lock) << r.n;
        EXPECT_EQ(t.text, r.text) << r.n;
    }
    // The blank tasks are stored enciphered like any other, and the stored ones stay as they were.
    EXPECT_EQ(plain_task(9), "\r\n[]\r\n");
    EXPECT_NE(file_bytes("tasks/user9.ovc"), "\r\n[]\r\n");
    EXPECT_EQ(plain_task(5), "Five\r\nnot a lock\r\nfive\r\ntext\r\n");
    EXPECT_EQ(tasks.task_file_labels.value(4), "Five=user5");
    EXPECT_EQ(tasks.task_file_labels.size(), Tasks::kUserTasks);
}

// A shared task directory takes the place of the local one; the local copies stand in for tasks
// it lacks, and are never replaced by blanks because the share lacks them.
TEST_F(TasksTest, SharedTaskDirectoryAndItsLocalStandIns) {
    QTemporaryDir shared;
    put_task_at(shared.filePath("user1.ovc"), "\r\n[]\r\n");
    put_task_at(shared.filePath("user3.ovc"), "Shared\r\n[]\r\nfrom the share\r\n");
    put_task(5, "Local five\r\n[]\r\nkept here\r\n");
    core.settings.task_path = shared.path();
    tasks.read_user_tasks();

    EXPECT_EQ(tasks.user_task(3).text, "from the share");
    EXPECT_EQ(tasks.user_task(5).text, "kept here");
    EXPECT_EQ(plain_task(5), "Local five\r\n[]\r\nkept here\r\n");
    EXPECT_EQ(plain_task(7), "\r\n[]\r\n"); // the blank goes to the local directory
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files), QStringList({"user1.ovc", "user3.ovc"}));

    // The save stores the share's tasks there, and the local ones locally with their text.
    tasks.select_task(row_of(3));
    ASSERT_FALSE(tasks.editor.read_only);
    tasks.editor.text = "edited on the share";
    tasks.save_system_texts();
    EXPECT_EQ(plain_at(shared.filePath("user3.ovc")), "Shared\r\n[]\r\nedited on the share\r\n");
    EXPECT_EQ(plain_task(5), "Local five\r\n[]\r\nkept here\r\n");
    EXPECT_EQ(tasks.user_task(5).text, "kept here");

    // A task the share lacks is the local copy, read-only.
    tasks.select_task(row_of(5));
    EXPECT_EQ(tasks.editor.text, "kept here");
    EXPECT_TRUE(tasks.editor.read_only);
}

// Two installations on one share: a save writes the task this one changed, not its old copies
// of the others' tasks over what they stored since.
TEST_F(TasksTest, SaveLeavesOtherInstallationsTasksAlone) {
    QTemporaryDir shared;
    core.settings.task_path = shared.path();
    for (int n = 1; n <= Tasks::kUserTasks; ++n)
        put_task_at(shared.filePath(QStringLiteral("user%1.ovc").arg(n)), "\r\n[]\r\n");
    tasks.read_user_tasks();
    put_task_at(shared.filePath("user3.ovc"), "Theirs\r\n[]\r\nstored elsewhere\r\n");

    tasks.select_task(row_of(1));
    tasks.editor.text = "mine";
    tasks.save_system_texts();
    EXPECT_EQ(plain_at(shared.filePath("user1.ovc")), "user1\r\n[]\r\nmine\r\n");
    EXPECT_EQ(plain_at(shared.filePath("user3.ovc")), "Theirs\r\n[]\r\nstored elsewhere\r\n");
    EXPECT_EQ(tasks.user_task(3).text, "stored elsewhere");
}

TEST_F(TasksTest, EditedTaskRoundTripsThroughTheCipher) {
    core.settings.support_fingerprint = "FP-MINE";
    tasks.load_system_texts();
    tasks.read_user_tasks();
    tasks.select_task(row_of(4));
    EXPECT_EQ(tasks.editor.id, "user4");
    EXPECT_TRUE(tasks.editor.lock_shown);
    EXPECT_FALSE(tasks.editor.read_only);
    tasks.editor.label = "Price List";
    tasks.editor.text = "Prices:\r\nwidget $5 \r\n\r\n";
    tasks.editor.lock_ticked = true;
    tasks.editor.trim = true;
    ui.record.clear();
    tasks.save_system_texts();

    // One busy note for the whole save; each step names itself and hands back to the save.
    EXPECT_EQ(ui.record.filter("wait"),
              QStringList({"wait: processing...", "wait: updating...", "wait: processing...",
                           "wait: saving...", "wait: processing...", "wait: reading...",
                           "wait: processing...", "wait hidden"}));
    const QString plain = "Price List\r\n[lock]^FP-MINE\r\nPrices:\r\nwidget $5\r\n";
    EXPECT_EQ(plain_task(4), plain);
    EXPECT_FALSE(file_bytes("tasks/user4.ovc").contains("Prices:"));
    EXPECT_EQ(tasks.editor.index, -1); // emptied after the save
    EXPECT_TRUE(tasks.editor.text.isEmpty());
    QStringList uc5;
    ASSERT_TRUE(read_lines(home.file("tasks/UC5.ovc"), uc5));
    EXPECT_EQ(uc5.value(row_of(4)), "Price List=user4");

    // Another start on the same files.
    Tasks again(core, files);
    again.load_system_texts();
    again.read_user_tasks();
    EXPECT_EQ(again.user_task(4).label, "Price List");
    EXPECT_EQ(again.user_task(4).lock, "[lock]^FP-MINE");
    EXPECT_EQ(again.user_task(4).text, "Prices:\r\nwidget $5");
    EXPECT_EQ(again.find_task_text("PRICE LIST"), "Prices:\r\nwidget $5");

    // Under the installation's passphrase the same task is other bytes, and reads back the same.
    orv::test::FakeFileNeeds keyed_needs;
    keyed_needs.key = "s3cret";
    ProtectedFiles keyed_files(core, keyed_needs);
    Tasks keyed(core, keyed_files);
    keyed.load_system_texts();
    keyed.read_user_tasks();
    keyed.select_task(row_of(4));
    keyed.editor.label = "Price List";
    keyed.editor.text = "Prices:\r\nwidget $5";
    keyed.editor.lock_shown = keyed.editor.lock_ticked = true;
    keyed.save_system_texts();
    EXPECT_EQ(QString::fromUtf8(file_crypt_bytes(file_bytes("tasks/user4.ovc"), "s3cret")), plain);
    EXPECT_NE(plain_task(4), plain);
    Tasks rekeyed(core, keyed_files);
    rekeyed.read_user_tasks();
    EXPECT_EQ(rekeyed.user_task(4).text, "Prices:\r\nwidget $5");
}

// What the "Secure this task" box shows for each lock field, and what the next save writes.
TEST_F(TasksTest, LockFieldsByFingerprint) {
    core.settings.support_fingerprint = "FP-MINE";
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
        tasks.read_user_tasks();
        tasks.select_task(row_of(2));
        EXPECT_EQ(tasks.editor.text, "old");
        EXPECT_EQ(tasks.editor.lock_shown, r.shown);
        EXPECT_EQ(tasks.editor.lock_ticked, r.ticked);
        EXPECT_EQ(tasks.editor.read_only, r.read_only);
        EXPECT_EQ(tasks.editor.lock_sign, r.read_only);
        if (r.tick) tasks.editor.lock_ticked = true;
        tasks.editor.text = "changed";
        tasks.save_system_texts();
        EXPECT_EQ(plain_task(2), QLatin1String(r.stored));
    }
}

TEST_F(TasksTest, LockMarkerStopsTheSaveAtTheFirstTask) {
    core.settings.support_popupmsgs = true;
    core.settings.resource_ID = "branch";
    tasks.write_default_texts("tasks/");
    tasks.write_default_texts("tasks/branch/");
    put_task(1, "One\r\n[]\r\nfirst\r\n");
    tasks.load_system_texts();
    tasks.read_user_tasks();
    put("tasks/OV_secure.txt", "");
    QHash<int, QByteArray> before;
    for (int n = 1; n <= Tasks::kUserTasks; ++n)
        before[n] = file_bytes(QStringLiteral("tasks/user%1.ovc").arg(n));
    const QByteArray shared_quote = file_bytes("tasks/quote.txt");
    ui.boxes.clear();

    tasks.select_task(row_of(1));
    EXPECT_TRUE(tasks.editor.read_only);
    EXPECT_TRUE(tasks.editor.lock_sign);
    EXPECT_FALSE(tasks.editor.lock_shown);
    tasks.editor.text = "not allowed";
    tasks.set_system_text("quote", "local quote");
    tasks.save_system_texts();

    EXPECT_EQ(ui.boxes.filter("Sorry - this task has been locked").size(), 1);
    EXPECT_EQ(
        ui.boxes.filter("Writing to data to an enterprise path is currently disabled.").size(), 1);
    EXPECT_TRUE(ui.boxes.filter("Encrypting :").isEmpty());
    for (int n = 1; n <= Tasks::kUserTasks; ++n)
        ASSERT_EQ(file_bytes(QStringLiteral("tasks/user%1.ovc").arg(n)), before[n]) << n;
    EXPECT_EQ(tasks.user_task(1).text, "first");
    // The shared copy of the texts is locked too; the Assistant's own folder is not.
    EXPECT_EQ(file_bytes("tasks/quote.txt"), shared_quote);
    EXPECT_EQ(file_bytes("tasks/branch/quote.txt"), "local quote\r\n");
}

TEST_F(TasksTest, SaveWritesTheTextsAndTheirEnterpriseCopy) {
    const QString st1 = "Warning: Could not access the enterprise path for tasks [ST1])";
    const QByteArray fresh = "For your reference please find [filenm] attached.\r\n";
    for (const bool reachable : {true, false}) {
        SCOPED_TRACE(reachable);
        QTemporaryDir shared;
        if (reachable) {
            write_text(shared.filePath("myintro.txt"), "Dear [firstnm],\r\n");
            put_task_at(shared.filePath("user1.ovc"), "\r\n[]\r\n");
        }
        core.settings.task_path = shared.path();
        core.logs.error_memo.clear();
        tasks.write_default_texts();
        tasks.load_system_texts();
        tasks.read_user_tasks();
        const QStringList& combo = tasks.Task_Combo();
        const auto attach = std::find_if(combo.begin(), combo.end(),
                                         [](const QString& l) { return GR(l) == "attach"; });
        tasks.select_task(int(attach - combo.begin()));
        ASSERT_EQ(tasks.editor.id, "attach");
        EXPECT_EQ(tasks.editor.text, "For your reference please find [filenm] attached.");
        // A share without its tasks leaves the texts to be read only.
        EXPECT_EQ(tasks.editor.read_only, !reachable);
        tasks.editor.label = "Files";
        if (!tasks.editor.read_only) tasks.editor.text = "Attached: [filenm]";
        tasks.save_system_texts();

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

TEST_F(TasksTest, SaveLabelRenamesWithoutTouchingTheText) {
    tasks.load_system_texts();
    put_task(6, "Old\r\n[]\r\nsix\r\n");
    tasks.read_user_tasks();
    tasks.select_task(row_of(6));
    tasks.editor.label = "Specials";
    tasks.editor.text = "six"; // unchanged
    tasks.save_label();

    EXPECT_EQ(plain_task(6), "Specials\r\n[]\r\nsix\r\n");
    QStringList uc5;
    ASSERT_TRUE(read_lines(home.file("tasks/UC5.ovc"), uc5));
    EXPECT_EQ(uc5.value(row_of(6)), "Specials=user6");
    EXPECT_EQ(tasks.Task_Combo().value(row_of(6)), "Specials=user6");
    EXPECT_EQ(tasks.find_task_text("SPECIALS"), "six");
    EXPECT_EQ(tasks.find_task_text("user6"), "six");
    EXPECT_EQ(tasks.find_task_text("old"), "error");
}

// Decoding loads the tasks for every CmdMsg: unchanged files must not be deciphered again, and
// a changed file or passphrase must be.
TEST_F(TasksTest, OnlyChangedTaskFilesAreDecipheredAgain) {
    put_task(7, "Seven\r\n[]\r\nv1\r\n");
    tasks.read_user_tasks();
    const QString working = files.task_working_copy();
    const FileStamp after_first = file_stamp(working);
    ASSERT_TRUE(after_first.exists);

    for (int i = 0; i < 3; ++i)
        tasks.read_user_tasks();
    EXPECT_EQ(file_stamp(working), after_first);

    put_task(7, "Seven\r\n[]\r\nv2\r\n"); // replaced by another installation
    tasks.read_user_tasks();
    EXPECT_EQ(tasks.user_task(7).text, "v2");
    const FileStamp after_change = file_stamp(working);
    EXPECT_NE(after_change, after_first);
    tasks.read_user_tasks();
    EXPECT_EQ(file_stamp(working), after_change);

    // Another passphrase reads every file anew.
    needs.key = "other";
    tasks.read_user_tasks();
    EXPECT_NE(tasks.user_task(7).text, "v2");
    needs.key.clear();
    tasks.read_user_tasks();
    EXPECT_EQ(tasks.user_task(7).text, "v2");
}

TEST_F(TasksTest, TaskListTakesOwnerLabelsThenFileLabels) {
    put_task(1, "First\r\n[]\r\none\r\n");
    put_task(7, "Price List\r\n[]\r\nPrices:\r\nwidget $5\r\n");
    put("tasks/UC5.ovc", "header=header\r\nSign off=footer\r\nattach=attach\r\nquote=quote\r\n"
                         "Welcome=Welcome to our shop\r\nterms=terms\r\nurl=url\r\n"
                         "USER1=user1\r\nSpecials=user2\r\n\r\n\r\n");
    tasks.read_user_tasks();

    const QStringList& combo = tasks.Task_Combo();
    ASSERT_EQ(combo.size(), 107);
    EXPECT_EQ(combo.mid(0, 10),
              QStringList({"header=header", "Sign off=footer", "attach=attach", "quote=quote",
                           "Welcome=Welcome to our shop", "terms=terms", "url=url", "First=user1",
                           "Specials=user2", "user3=user3"}));
    EXPECT_EQ(combo[13], "Price List=user7");
    EXPECT_EQ(combo.last(), "user100=user100");
    EXPECT_EQ(tasks.user_tasklist.size(), 9); // trailing empty lines dropped
    EXPECT_TRUE(core.logs.error_memo.empty());
}

// Loading another Assistant keeps the labels in force; its folder's list is not read.
TEST_F(TasksTest, LoadedAssistantTakesTheCurrentTaskList) {
    put("tasks/UC5.ovc", "Hello=header\r\nfooter=footer\r\n");
    put_task(2, "Two\r\n[]\r\ntwo\r\n");
    tasks.load_system_texts();
    tasks.read_user_tasks();
    core.settings.resource_ID = "branch";
    tasks.write_default_texts("tasks/branch/");
    put("tasks/branch/header.txt", "Branch header\r\n");
    tasks.assistant_loaded();

    EXPECT_EQ(tasks.find_task_text("hello"), "Branch header");
    EXPECT_EQ(tasks.find_task_text("two"), "two");
    EXPECT_TRUE(core.logs.error_memo.empty());
}

TEST_F(TasksTest, FindTaskTextByLabelIdAndSystemName) {
    tasks.write_default_texts();
    tasks.load_system_texts("tasks/");
    put_task(1, "First\r\n[]\r\none\r\n");
    put_task(3, "\r\n[]\r\nthree\r\n");
    put_task(7, "Price List\r\n[]\r\nPrices:\r\nwidget $5\r\n");
    put("tasks/UC5.ovc", "header=header\r\nSign off=footer\r\nattach=attach\r\nquote=quote\r\n"
                         "Welcome=Welcome to our shop\r\nterms=terms\r\nURL=URL\r\nuser1=user1\r\n"
                         "Specials=user2\r\n");
    tasks.read_user_tasks();

    const QString footer = tasks.system_text("footer");
    const QString url = tasks.system_text("URL");
    struct Row {
        const char *arg, *text;
    } rows[] = {
        {"Price List", "Prices:\r\nwidget $5"},
        {"price list ", "Prices:\r\nwidget $5"},
        {"PRICE LIST.", "Prices:\r\nwidget $5"},
        {"user7", "Prices:\r\nwidget $5"},
        {"User7;", "Prices:\r\nwidget $5"},
        {"first", "one"},
        {"user3", "three"},
        {"specials", ""}, // a blank user task
        {"header", "Thank you for your inquiry."},
        {"terms", "\r\nTerms of sales are:\r\nAll prices in US dollars\r\nShipping and taxes "
                  "extra\r\nFOB my location\r\nNet 30 OAC"},
        {"attach", ""},
        {"welcome", "Welcome to our shop"}, // an id that names no text is the text itself
        {"no_price", "error"},              // its line was given to Welcome
        {"nothing", "error"},
        {"user101", "error"},
        {"user0", "error"},
        {"user07", "error"},
        {"", "error"},
        {" .", "error"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(tasks.find_task_text(QString::fromUtf8(r.arg)), QString::fromUtf8(r.text))
            << r.arg;
    EXPECT_EQ(tasks.find_task_text("sign off"), footer);
    EXPECT_EQ(tasks.find_task_text("Footer"), footer);
    EXPECT_EQ(tasks.find_task_text("url"), url); // the list says "URL=URL"
    EXPECT_EQ(tasks.find_task_text("URL"), url);
}

TEST_F(TasksTest, MissingOwnerListFallsBackToTheDefaultsWithItsWarning) {
    core.settings.support_popupmsgs = true;
    tasks.rebuild_task_list();

    const QString file = home.file("tasks/UC5.ovc");
    const QString line = "Warning: Could not load file [" + file + "] [MT1]";
    EXPECT_EQ(core.logs.error_memo.lines(), QStringList{line});
    EXPECT_EQ(core.logs.testmemo.lines(), QStringList({"#--> MT [begin]", line, "MT [end]"}));
    EXPECT_EQ(ui.boxes, QStringList{"File error - could not load " + file + "] [MT1]"});
    EXPECT_EQ(tasks.Task_Combo().mid(0, 8),
              QStringList({"header=header", "footer=footer", "attach=attach", "quote=quote",
                           "no_price=no_price", "terms=terms", "url=url", "user1=user1"}));

    // After a load of the texts the defaults come in their reading order; each system task is
    // still listed under its id.
    tasks.write_default_texts();
    tasks.load_system_texts();
    tasks.user_tasklist.clear();
    tasks.rebuild_task_list();
    EXPECT_EQ(tasks.Task_Combo().mid(0, 7),
              QStringList({"attach=attach", "quote=quote", "terms=terms", "no_price=no_price",
                           "URL=URL", "header=header", "footer=footer"}));
    EXPECT_EQ(tasks.find_task_text("Header"), "Thank you for your inquiry.");
    EXPECT_EQ(tasks.find_task_text("url"), tasks.system_text("URL"));
}

// A `do` argument only ever selects a line of the task list: paths, parent steps and NULs name
// no task, and an id that looks like a path is a text, never a file to read.
TEST_F(TasksTest, DoArgumentsNeverReachAFile) {
    QTemporaryDir outside;
    write_text(outside.filePath("secret.txt"), "SECRET\r\n");
    put("tasks/secret.txt", "SECRET\r\n");
    put_task(1, "One\r\n[]\r\nfirst\r\n");
    tasks.read_user_tasks();

    const QString nul(QChar(0));
    const QStringList names{
        "../secret.txt",
        outside.filePath("secret.txt"),
        home.file("tasks/user1.ovc"),
        "secret.txt",
        "user1.ovc",
        "../tasks/user1",
        "user1/../user1",
        "user1" + nul,
        "user1" + nul + "../../secret.txt",
        "One" + nul,
    };
    for (const QString& n : names)
        EXPECT_EQ(tasks.find_task_text(n), "error") << qPrintable(n);

    tasks.user_tasklist = QStringList{"Leak=" + outside.filePath("secret.txt"), "up=../secret.txt",
                                      "deep=user1/../../secret.txt"};
    tasks.rebuild_task_list();
    EXPECT_EQ(tasks.find_task_text("leak"), outside.filePath("secret.txt"));
    EXPECT_EQ(tasks.find_task_text("up"), "../secret.txt");
    EXPECT_EQ(tasks.find_task_text("deep"), "user1/../../secret.txt");
    EXPECT_EQ(tasks.find_task_text("one"), "first");
    // Nor does picking such a line in the editor open anything: it is shown, read-only.
    tasks.select_task(1);
    EXPECT_EQ(tasks.editor.text, "../secret.txt");
    EXPECT_TRUE(tasks.editor.read_only);
}
