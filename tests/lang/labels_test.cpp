/*
 * Checks how words a user types are resolved to system commands, and how the nine label sets
 * behind that are chosen, loaded, edited and stored. A set is a list of label=command lines. SCL
 * picks one as the preview, load_set makes the preview the active list, and ISA looks words up in
 * that list, while SCS chooses and loads in one call, by way of a file. The tests compare trace
 * and error logs word for word, so a reworded message in Labels breaks them.
 */
#include "lang/labels.h"
#include <QDir>

#include "../core/fixture.h"
#include "core/text.h"

using namespace orv;
using orv::test::CoreFixture;

namespace {

// The variable editor beside the labels: closed unless a test opens it.
struct FakeVariableEditor : VariableEditor {
    bool editing_variable() override { return open; }
    // Counts the calls, so a test can tell whether CLS passed the save to this editor or kept it
    // for the labels.
    void save_edited_variable() override { ++saves; }
    bool open = false;
    int saves = 0;
};

class LabelsTest : public CoreFixture {
protected:
    // Runs before each test body, so the memo already holds trace lines by then; tests that
    // compare the whole memo clear it first.
    LabelsTest() : labels(core) { labels.SDA(); }

    // SCL must come first, since load_set takes whichever preview was picked last. Passing false
    // skips the question that load_set(true) puts to the user.
    void load(int set) {
        labels.SCL(set);
        labels.load_set(false);
    }

    Labels labels;
    FakeVariableEditor variables;
};

} // namespace

TEST_F(LabelsTest, SetsAreTabledWithTheirLineCountsAndOrder) {
    EXPECT_EQ(Labels::system_commands().size(), 43);
    // Sets 1 to 7 are as long as the system command table, 43 lines; sets 8 and 9 are shorter,
    // with 27.
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(Labels::label_set(n).size(), n >= 8 ? 27 : 43) << n;
    // The numbers just outside 1 to 9 give an empty list, not the nearest set.
    EXPECT_TRUE(Labels::label_set(0).isEmpty());
    EXPECT_TRUE(Labels::label_set(10).isEmpty());

    // Set 7, the initial preview and the default list put newdelivery before newqty.
    const QStringList s7 = Labels::label_set(7);
    EXPECT_EQ(s7[18], "*61=newdelivery");
    EXPECT_EQ(s7[19], "*68=newqty");
    // Order differs between sets: index 18 is newqty here but newdelivery in set 7, so an index is
    // good for one set only.
    EXPECT_EQ(Labels::label_set(1)[18], "newqty=newqty");
    EXPECT_EQ(Labels::initial_preview()[18], "newdelivery=newdelivery");
    EXPECT_EQ(Labels::initial_preview()[6], "add1=address1");
    EXPECT_EQ(labels.default_actionlist.size(), 43);
    EXPECT_EQ(labels.default_actionlist[19], "newqty=newqty");
    EXPECT_EQ(core.logs.testmemo.lines().first(),
              "cmd list set to [" + labels.default_actionlist.join(',') + "]");
}

TEST_F(LabelsTest, IsaResolvesAsEachSetSays) {
    // The rows cover case (+N finds +n), punctuation around a word (:email. finds email) and words
    // outside the sets: ov! is accepted in lower case only, and ~ stands for itself.
    struct Row {
        int set;
        const char* word;
        // Empty when the set does not know the word.
        const char* command;
    } rows[] = {
        {3, "+n", "name"},   {3, "+N", "name"},  {4, "me", "asme"},      {4, "!", "reply"},
        {1, "name", "name"}, {1, "to", "name"},  {1, "email,", "email"}, {1, ":email.", "email"},
        {1, "ov!", "ov!"},   {1, "OV!", ""},     {1, "frob", ""},        {7, "*62", "name"},
        {7, "#*", "end"},    {5, "em", "email"}, {5, "@", ""},           {4, "@", "email"},
        {9, "to", "email"},  {9, "##", "end"},   {9, "fwd_on", ""},      {1, "EMAIL", "email"},
        {2, "rpy", "reply"}, {8, "to", "name"},  {6, "#$", "newprice"},  {1, "~", "~"},
    };
    for (const Row& r : rows) {
        // The set is reloaded for each row because a word's meaning depends on it: to gives name
        // in set 8 but email in set 9.
        load(r.set);
        EXPECT_EQ(labels.ISA(QString::fromUtf8(r.word)), QString::fromUtf8(r.command))
            << "set " << r.set << " word " << r.word;
    }
}

TEST_F(LabelsTest, EveryLabelOfEverySetResolvesToItsFirstCommand) {
    for (int n = 1; n <= 9; ++n) {
        load(n);
        for (const QString& line : Labels::label_set(n)) {
            // These are the free GL and GR, not the Labels members, so nothing is traced here.
            const QString label = GL(line);
            QString first;
            // A label may occur on more than one line of a set. ISA must return the command of the
            // topmost match, so the expected value is found by the same scan from the top,
            // ignoring case.
            for (const QString& l : Labels::label_set(n))
                if (GL(l).compare(label, Qt::CaseInsensitive) == 0) {
                    first = GR(l);
                    break;
                }
            EXPECT_EQ(labels.ISA(label), first) << "set " << n << " label " << qPrintable(label);
            EXPECT_EQ(labels.ISA(label.toUpper() + ","), first)
                << "set " << n << " label " << qPrintable(label);
        }
    }
}

TEST_F(LabelsTest, IsaWithTooShortAListReportsIa1) {
    labels.set_actionlist({"a=reply", "b=email"});
    // The word is in the list, yet a list of two lines counts as none: ISA finds nothing and
    // replaces the list with a single error line.
    EXPECT_EQ(labels.ISA("a"), "");
    EXPECT_EQ(labels.actionlist(), QStringList({"Error [was empty]"}));
    EXPECT_EQ(core.logs.error_memo.lines(), QStringList({"Warning: no command list found! [IA1]"}));
    EXPECT_TRUE(core.logs.testmemo.lines().contains("Error: no cmds for agent[Assistant] [IA1]"));
    EXPECT_TRUE(exists("trace.txt"));
    // This word needs no list, so it still resolves after the failure.
    EXPECT_EQ(labels.ISA("ov!"), "ov!");
}

TEST_F(LabelsTest, GlGrTraceTheirWork) {
    core.logs.testmemo.clear();
    // The label ends at the first equals sign and the command starts after the last one, so the x
    // between them is dropped.
    EXPECT_EQ(labels.GL("to=x=name"), "to");
    EXPECT_EQ(labels.GR("to=x=name"), "name");
    EXPECT_EQ(labels.GL("broken"), "");
    EXPECT_EQ(core.logs.testmemo.lines(),
              QStringList({"#--> GL using [to=x=name]", "#<-- GL cond1 returning [to]",
                           "#--> GR using [to=x=name]", "#<-- GR cond1 returning [name]",
                           "#--> GL using [broken]", "#<-- GL cond2 returning [] [error?]"}));
}

TEST_F(LabelsTest, SclAndScsNumbers) {
    // A number outside the sets is reported and leaves the preview as it was.
    labels.SCL(12);
    EXPECT_EQ(core.logs.error_memo.lines(), QStringList({"Error: Invalid tag value [SCL1]"}));
    EXPECT_EQ(labels.preview_Actionlist, Labels::initial_preview());

    // SCS loads the Assistant's UB5.ovc; a missing one is made from the preview list, which on
    // a new home is no cause for a warning.
    core.logs.error_memo.clear();
    // With no file there yet, set 9 has to reach the active list, the new file and the combo
    // alike.
    labels.SCS(9);
    EXPECT_EQ(labels.chosen_set, 9);
    EXPECT_EQ(labels.actionlist(), Labels::label_set(9));
    EXPECT_TRUE(core.logs.error_memo.lines().isEmpty())
        << qPrintable(core.logs.error_memo.lines().join('\n'));
    EXPECT_EQ(file_bytes("tasks/UB5.ovc"), list_text(Labels::label_set(9)).toUtf8());
    EXPECT_EQ(labels.cmd_combo, labels.actionlist());

    // One that is there but cannot be read is reported.
    ASSERT_TRUE(QFile::remove(home.file("tasks/UB5.ovc")));
    ASSERT_TRUE(QDir().mkpath(home.file("tasks/UB5.ovc")));
    labels.SCS(9);
    EXPECT_EQ(core.logs.error_memo.lines().value(0),
              "Warning: Could not load command set [tasks/UB5.ovc] [SCS2]");
    // Frees the name again, so that the next step can write an ordinary file there.
    ASSERT_TRUE(QDir(home.file("tasks/UB5.ovc")).removeRecursively());

    // A stored 12 chooses no set and is reported, and the file is still loaded.
    core.logs.error_memo.clear();
    write_lines(home.file("tasks/UB5.ovc"), Labels::label_set(3));
    labels.SCS(12);
    // Still the choice made by the earlier SCS(9).
    EXPECT_EQ(labels.chosen_set, 9);
    EXPECT_EQ(core.logs.error_memo.lines(),
              QStringList({"Error: Cmdset_id out of range, value [12] [SCS1]"}));
    EXPECT_EQ(labels.actionlist(), Labels::label_set(3));

    // On a first run the file is not read.
    labels.first_run = true;
    // The file now holds set 4, so a read would show: the active list must stay at set 3.
    write_lines(home.file("tasks/UB5.ovc"), Labels::label_set(4));
    labels.SCS(1);
    EXPECT_EQ(labels.actionlist(), Labels::label_set(3));
}

TEST_F(LabelsTest, RenamingALabelAndSavingWritesIt) {
    settings.resource_ID = "2_77";
    QDir().mkpath(home.file("tasks/2_77"));
    load(1);
    labels.cmd_combo = labels.actionlist();
    // Lines count from zero, so this is the third. Selecting it copies its label into label_field,
    // and CLS writes the edited label back to that same line, keeping the command: mail=email.
    ASSERT_TRUE(labels.select_editor_line(2));
    EXPECT_EQ(labels.label_field, "email");
    labels.label_field = "mail";
    labels.CLS(variables);
    QStringList saved;
    ASSERT_TRUE(read_lines(home.file("tasks/2_77/UB5.ovc"), saved));
    EXPECT_EQ(saved[2], "mail=email");
    EXPECT_EQ(labels.ISA("mail"), "email");
    EXPECT_TRUE(exists("tasks/2_77/0B5.ovc"));
    const QStringList& t = core.logs.testmemo.lines();
    EXPECT_TRUE(t.contains("CLS cond2 --> SCFG") && t.contains("CLBS cond 2 <-- SCFG") &&
                t.contains("CLS cond4 <-- SCFG"));
    EXPECT_EQ(variables.saves, 0);
}

// While the variable editor is open the save button is its: the variable and the settings are
// saved, the label files are not.
TEST_F(LabelsTest, SavingWithTheVariableEditorOpenSavesTheVariable) {
    load(1);
    labels.label_field = "mail";
    variables.open = true;
    core.logs.testmemo.clear();
    labels.CLS(variables);
    EXPECT_EQ(variables.saves, 1);
    EXPECT_EQ(settings_store.saves, 1);
    EXPECT_EQ(core.logs.testmemo.lines(),
              QStringList({"CLS cond1 --> SCFG", "CLS cond1 <-- SCFG"}));
    // The typed label is neither written nor lost; it stays in the field for a later save.
    EXPECT_FALSE(exists("tasks/UB5.ovc"));
    EXPECT_EQ(labels.label_field, "mail");
}

TEST_F(LabelsTest, LoadSetAsksAndRestoreBringsTheDefaults) {
    labels.SCL(2);
    ui.answers = {false};
    EXPECT_FALSE(labels.load_set(true));
    // Nothing has been loaded in this test yet, so a refusal leaves the list empty.
    EXPECT_TRUE(labels.actionlist().isEmpty());
    ui.answers = {true};
    EXPECT_TRUE(labels.load_set(true));
    EXPECT_EQ(labels.actionlist(), Labels::label_set(2));
    EXPECT_EQ(labels.actionlist_number(), 2);
    labels.CRT();
    EXPECT_EQ(labels.actionlist(), labels.default_actionlist);
    // Each call flips the view and returns the caption of the one now shown.
    EXPECT_EQ(labels.switch_view(), "Default Names In Set:");
    EXPECT_EQ(labels.switch_view(), "Your Custom Names:");
}

TEST_F(LabelsTest, CommandHelpListsTheLabels) {
    labels.SC();
    EXPECT_EQ(core.logs.error_memo.lines(), QStringList({"Error: Empty cmd set [SC1]"}));
    load(3);
    labels.SC();
    EXPECT_EQ(labels.cmd_cmds.size(), 43);
    EXPECT_EQ(labels.cmd_cmds[0], "!");
}

TEST_F(LabelsTest, ChoosingASetTracesItsButton) {
    core.logs.testmemo.clear();
    labels.choose_set(1); // already chosen: nothing
    // Had the call before it traced anything, the first memo line would not belong to this button.
    labels.choose_set(8);
    EXPECT_EQ(core.logs.testmemo.lines().first(), "cmd_portallbl.click --> SCL");
    EXPECT_EQ(core.logs.testmemo.lines().last(), "cmd_protallbl.click <-- SCL");
    EXPECT_EQ(labels.preview_Actionlist, Labels::label_set(8));
}
