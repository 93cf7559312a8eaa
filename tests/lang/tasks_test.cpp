/*
 * Checks how task texts get from files to the answer of a `do` command. The texts object loads the
 * system texts, the store deciphers the user task files into a table, and the list joins labels to
 * ids. find_task_text then goes from a label or id to a text. Tests write their files first and
 * load afterwards, since the lookup works on what was loaded. Each test has its own data home, so
 * files never carry over.
 */
#include "lang/tasks.h"

#include "tasks_fixture.h"

using namespace orv;

namespace {

class TasksTest : public orv::test::TasksFixture {};

// The files as the first start leaves them, typed out here byte for byte.
const struct {
    // The card texts part their lines with LF CR but end in CR LF, so an editor or tool that evens
    // out line ends would break the comparison. The address in agentintro.txt is filled in when
    // the file is written, while names in square brackets stay as they are.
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
    // Must be the address typed into the table above, and must be set before the files are
    // written.
    settings.me_email = "jo@example.com";
    tasks.texts.write_default_texts("tasks/branch/");
    for (const auto& f : kDefaultFiles)
        EXPECT_EQ(file_bytes(QStringLiteral("tasks/branch/") + f.file), QByteArray(f.bytes))
            << f.file;
    // The table alone would not notice an extra file. A new default text needs both a row there
    // and a higher count here.
    EXPECT_EQ(QDir(home.file("tasks/branch")).entryList(QDir::Files).size(), 11);
}

TEST_F(TasksTest, LoadReadsTheAssistantsFolderAndFallsBackToEachDefault) {
    settings.me_email = "jo@example.com";
    settings.resource_ID = "branch";
    tasks.texts.write_default_texts("tasks/branch/");
    put("tasks/branch/header.txt", "Hello\r\nthere\r\n");
    // Two files are taken away and one was edited, so the load must mix the folder's own texts
    // with single defaults instead of choosing one set as a whole.
    QFile::remove(home.file("tasks/branch/terms.txt"));
    QFile::remove(home.file("tasks/branch/agentintro.txt"));
    settings.me_email = "new@example.com"; // a default made now carries the address of now
    tasks.texts.load_system_texts();

    // The last line end is dropped on loading and inner ones stay. The empty first line of terms
    // is kept too.
    EXPECT_EQ(tasks.system_text("header"), "Hello\r\nthere");
    EXPECT_EQ(tasks.system_text("terms"),
              "\r\nTerms of sales are:\r\nAll prices in US dollars\r\n"
              "Shipping and taxes extra\r\nFOB my location\r\nNet 30 OAC");
    EXPECT_TRUE(tasks.system_text("agentintro")
                    .endsWith("by email at: new@example.com, or by phone: [co_phone]."));
    // Card lines keep their LF CR inside the line through the round trip.
    EXPECT_EQ(tasks.system_text("mycard"),
              "[me]\n\r[co_name]\n\rPhone [co_phone]\n\rFax [co_fax]\n\rWebsite [co_website]");
    // The file is called URL.txt, so the name is matched without regard to case. An unknown name
    // gives an empty string here, unlike find_task_text, which answers "error".
    EXPECT_EQ(tasks.system_text("url"), "Here`s a web site with more information: [URL]");
    EXPECT_EQ(tasks.system_text("nothing"), "");
    EXPECT_FALSE(exists("tasks/terms.txt")); // loading never writes
}

TEST_F(TasksTest, UserTaskFilesAreDecipheredIntoTheTableAndMissingOnesCreatedBlank) {
    // The first line is the label, the second the lock, the rest the text. An empty label becomes
    // the id, so this task is called user3.
    put_task(3, "\r\n[lock]^abc\r\nthree\r\n");
    // A second line that is no lock counts as "[]" and is not moved into the text, which starts at
    // the third line.
    put_task(5, "Five\r\nnot a lock\r\nfive\r\ntext\r\n");
    put_task(100, "Last\r\n[lock]\r\n");
    tasks.store.read_user_tasks();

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
        // 0 and 101 lie just outside the valid numbers 1 to 100. They give an entry with an empty
        // label, whereas a blank task such as 9 has its id as label.
        const Xtasks& t = tasks.store.user_task(r.n);
        EXPECT_EQ(t.label, r.label) << r.n;
        EXPECT_EQ(t.lock, r.lock) << r.n;
        EXPECT_EQ(t.text, r.text) << r.n;
    }
    // The blank tasks are stored enciphered like any other, and the stored ones stay as they were.
    EXPECT_EQ(plain_task(9), "\r\n[]\r\n");
    // Compares the raw bytes on disk, so a blank task written as plain text would fail here even
    // though its content is right.
    EXPECT_NE(file_bytes("tasks/user9.ovc"), "\r\n[]\r\n");
    // The lock was read as "[]", but that correction stays in the table and is not written back to
    // the file.
    EXPECT_EQ(plain_task(5), "Five\r\nnot a lock\r\nfive\r\ntext\r\n");
    // The list counts from 0, so user5 is at position 4.
    EXPECT_EQ(tasks.store.task_file_labels.value(4), "Five=user5");
    EXPECT_EQ(tasks.store.task_file_labels.size(), kUserTasks);
}

// Decoding loads the tasks for every CmdMsg: unchanged files must not be deciphered again, and
// a changed file or passphrase must be.
TEST_F(TasksTest, OnlyChangedTaskFilesAreDecipheredAgain) {
    put_task(7, "Seven\r\n[]\r\nv1\r\n");
    tasks.store.read_user_tasks();
    // Deciphering rewrites this working copy, so its stamp serves as the sign whether any task
    // file was deciphered again.
    const QString working = files.task_working_copy();
    const FileStamp after_first = file_stamp(working);
    // Without this check a working copy that was never made would give equal stamps every time,
    // and the test would pass for nothing.
    ASSERT_TRUE(after_first.exists);

    for (int i = 0; i < 3; ++i)
        tasks.store.read_user_tasks();
    EXPECT_EQ(file_stamp(working), after_first);

    // The new text is as long as the old one, so a check of the file size alone would miss the
    // change.
    put_task(7, "Seven\r\n[]\r\nv2\r\n"); // replaced by another installation
    tasks.store.read_user_tasks();
    EXPECT_EQ(tasks.store.user_task(7).text, "v2");
    const FileStamp after_change = file_stamp(working);
    EXPECT_NE(after_change, after_first);
    tasks.store.read_user_tasks();
    EXPECT_EQ(file_stamp(working), after_change);

    // Another passphrase reads every file anew.
    needs.key = "other";
    tasks.store.read_user_tasks();
    EXPECT_NE(tasks.store.user_task(7).text, "v2");
    needs.key.clear();
    tasks.store.read_user_tasks();
    EXPECT_EQ(tasks.store.user_task(7).text, "v2");
}

TEST_F(TasksTest, TaskListTakesOwnerLabelsThenFileLabels) {
    put_task(1, "First\r\n[]\r\none\r\n");
    put_task(7, "Price List\r\n[]\r\nPrices:\r\nwidget $5\r\n");
    // Position decides which task a line belongs to: the first seven lines are the system tasks,
    // then come user1, user2 and so on. The fifth line gives the place of no_price to Welcome.
    put("tasks/UC5.ovc", "header=header\r\nSign off=footer\r\nattach=attach\r\nquote=quote\r\n"
                         "Welcome=Welcome to our shop\r\nterms=terms\r\nurl=url\r\n"
                         "USER1=user1\r\nSpecials=user2\r\n\r\n\r\n");
    tasks.store.read_user_tasks();

    const QStringList& combo = tasks.list.Task_Combo();
    // Seven system tasks and a hundred user tasks, however few lines the owner's list has.
    ASSERT_EQ(combo.size(), 107);
    // "USER1=user1" merely repeats the id, so the label in the task file, First, takes its place.
    // Specials stays, as the file of user2 has no label of its own.
    EXPECT_EQ(combo.mid(0, 10),
              QStringList({"header=header", "Sign off=footer", "attach=attach", "quote=quote",
                           "Welcome=Welcome to our shop", "terms=terms", "url=url", "First=user1",
                           "Specials=user2", "user3=user3"}));
    // User task n stands at position 6 + n, so user7 is at 13.
    EXPECT_EQ(combo[13], "Price List=user7");
    EXPECT_EQ(combo.last(), "user100=user100");
    EXPECT_EQ(tasks.list.user_tasklist.size(), 9); // trailing empty lines dropped
    EXPECT_TRUE(core.logs.error_memo.empty());
}

// Loading another Assistant keeps the labels in force; its folder's list is not read.
TEST_F(TasksTest, LoadedAssistantTakesTheCurrentTaskList) {
    put("tasks/UC5.ovc", "Hello=header\r\nfooter=footer\r\n");
    put_task(2, "Two\r\n[]\r\ntwo\r\n");
    tasks.texts.load_system_texts();
    tasks.store.read_user_tasks();
    settings.resource_ID = "branch";
    tasks.texts.write_default_texts("tasks/branch/");
    // Written after the defaults, which would otherwise replace it, so the new text can only come
    // from the branch folder.
    put("tasks/branch/header.txt", "Branch header\r\n");
    tasks.assistant_loaded();

    // The label comes from the list in the main folder and the text from the branch: hello leads
    // to header, and header now has the branch's text.
    EXPECT_EQ(tasks.find_task_text("hello"), "Branch header");
    EXPECT_EQ(tasks.find_task_text("two"), "two");
    // The branch folder has no list file. Looking for one there would have logged a warning, so an
    // empty log shows it was not tried.
    EXPECT_TRUE(core.logs.error_memo.empty());
}

TEST_F(TasksTest, FindTaskTextByLabelIdAndSystemName) {
    tasks.texts.write_default_texts();
    tasks.texts.load_system_texts("tasks/");
    put_task(1, "First\r\n[]\r\none\r\n");
    put_task(3, "\r\n[]\r\nthree\r\n");
    put_task(7, "Price List\r\n[]\r\nPrices:\r\nwidget $5\r\n");
    put("tasks/UC5.ovc", "header=header\r\nSign off=footer\r\nattach=attach\r\nquote=quote\r\n"
                         "Welcome=Welcome to our shop\r\nterms=terms\r\nURL=URL\r\nuser1=user1\r\n"
                         "Specials=user2\r\n");
    tasks.store.read_user_tasks();

    const QString footer = tasks.system_text("footer");
    const QString url = tasks.system_text("URL");
    // Case, trailing spaces and a trailing full stop or semicolon do not count, and a task is
    // found by its label or its id. An empty result means the task exists without text, "error"
    // means no such task, so the two must be kept apart. The id is compared as text, not as a
    // number: user07 is not user7.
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
    // A renamed system task answers to both names: "Sign off" is its label, footer still its id.
    EXPECT_EQ(tasks.find_task_text("sign off"), footer);
    EXPECT_EQ(tasks.find_task_text("Footer"), footer);
    EXPECT_EQ(tasks.find_task_text("url"), url); // the list says "URL=URL"
    EXPECT_EQ(tasks.find_task_text("URL"), url);
}

TEST_F(TasksTest, MissingOwnerListFallsBackToTheDefaultsWithItsWarning) {
    settings.support_popupmsgs = true;
    // There is no owner list in the fresh home. The one failure is reported three times: in the
    // error log, in the trace between its begin and end lines, and, as popups are on, in a box.
    tasks.store.rebuild_task_list();

    const QString file = home.file("tasks/UC5.ovc");
    const QString line = "Warning: Could not load file [" + file + "] [MT1]";
    EXPECT_EQ(core.logs.error_memo.lines(), QStringList{line});
    EXPECT_EQ(core.logs.testmemo.lines(), QStringList({"#--> MT [begin]", line, "MT [end]"}));
    EXPECT_EQ(ui.boxes, QStringList{"File error - could not load " + file + "] [MT1]"});
    EXPECT_EQ(tasks.list.Task_Combo().mid(0, 8),
              QStringList({"header=header", "footer=footer", "attach=attach", "quote=quote",
                           "no_price=no_price", "terms=terms", "url=url", "user1=user1"}));

    // After a load of the texts the defaults come in their reading order; each system task is
    // still listed under its id.
    tasks.texts.write_default_texts();
    tasks.texts.load_system_texts();
    // With this list empty and still no file on disk, the rebuild takes the defaults again, now in
    // the order of the loaded texts.
    tasks.list.user_tasklist.clear();
    tasks.store.rebuild_task_list();
    EXPECT_EQ(tasks.list.Task_Combo().mid(0, 7),
              QStringList({"attach=attach", "quote=quote", "terms=terms", "no_price=no_price",
                           "URL=URL", "header=header", "footer=footer"}));
    EXPECT_EQ(tasks.find_task_text("Header"), "Thank you for your inquiry.");
    EXPECT_EQ(tasks.find_task_text("url"), tasks.system_text("URL"));
}

// A `do` argument only ever selects a line of the task list: paths, parent steps and NULs name
// no task, and an id that looks like a path is a text, never a file to read.
TEST_F(TasksTest, DoArgumentsNeverReachAFile) {
    // Real files stand both outside the data home and in the tasks folder, so a name wrongly used
    // as a path would find something and return SECRET instead of "error".
    QTemporaryDir outside;
    write_text(outside.filePath("secret.txt"), "SECRET\r\n");
    put("tasks/secret.txt", "SECRET\r\n");
    put_task(1, "One\r\n[]\r\nfirst\r\n");
    tasks.store.read_user_tasks();

    // Code that treats the name as a C string would stop at the NUL and see a plain "user1" or
    // "One", both of which exist. The whole string has to be compared.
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

    // Filled by hand, so the rebuild uses these lines although no list file exists. They take the
    // first three system places and their ids name no text, so each id is returned as it stands,
    // with the path unopened.
    tasks.list.user_tasklist = QStringList{"Leak=" + outside.filePath("secret.txt"),
                                           "up=../secret.txt", "deep=user1/../../secret.txt"};
    tasks.store.rebuild_task_list();
    EXPECT_EQ(tasks.find_task_text("leak"), outside.filePath("secret.txt"));
    EXPECT_EQ(tasks.find_task_text("up"), "../secret.txt");
    EXPECT_EQ(tasks.find_task_text("deep"), "user1/../../secret.txt");
    // The list has only three lines, yet user task 1 still answers to the label from its own file,
    // because the rebuild fills in the remaining places.
    EXPECT_EQ(tasks.find_task_text("one"), "first");
}
