/*
 * Checks the commands panel against the two files it edits, tasks/UB5.ovc for the action labels
 * and tasks/vars.ovc for the variables. A test types into the fields, clicks a save button, reads
 * the file back from disk and compares it with the lists on screen and with the engine's own
 * lookups. The second fixture builds on the first and starts on the variables page with variable 3
 * picked. Both pages share the panel's save button, and the page that shows decides which file it
 * writes.
 */
#include "fixture.h"

#include "core/files.h"
#include "ui/commands_panel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabBar>

namespace orv::ui::test {
namespace {

class CommandsPanel : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.show();
        window.open_panel(Panel::Commands);
    }
    // Reads the file anew on each call, so a check sees what is on disk at that moment and not the
    // panel's copy. An unreadable file fails the test but does not stop it; the checks then go on
    // with whatever lines were read.
    QStringList ub5() {
        QStringList lines;
        EXPECT_TRUE(read_lines(home.file(QStringLiteral("tasks/UB5.ovc")), lines));
        return lines;
    }
};

TEST_F(CommandsPanel, RenamedLabelIsSavedToTheActionListFileAndDecodes) {
    // Loading a set asks the owner first, so the reply must be in place before the click. The load
    // gives the test known labels, with "email" in row 2.
    ui.answers = {true};
    click("set_load");
    ASSERT_EQ(items("cmd_combo"), Labels::initial_preview());

    child<QListWidget>("cmd_combo")->setCurrentRow(2);
    EXPECT_EQ(child<QLineEdit>("cmd_label")->text(), QStringLiteral("email"));
    EXPECT_EQ(child<QLabel>("cmd_selected")->text(), QStringLiteral("Line 3, command: email"));
    EXPECT_EQ(child<QLabel>("cmd_help")->text(), Listings::command_help(QStringLiteral("email")));
    type("cmd_label", QStringLiteral("mail"));
    click("cmd_labelsave");

    // The file has one line per list row, so row 2 is line index 2. value() gives an empty string
    // for a file that is too short, which fails the check without a crash.
    EXPECT_EQ(ub5().value(2), QStringLiteral("mail=email"));
    EXPECT_EQ(items("cmd_combo").value(2), QStringLiteral("mail=email"));
    EXPECT_EQ(items("actionlist").value(2), QStringLiteral("mail=email"));
    EXPECT_EQ(child<QLineEdit>("cmd_label")->text(), QString());
    // Resolves the new label to its command, which shows that the save reached the engine's labels
    // and not just the file and the lists.
    EXPECT_EQ(engine.labels.ISA(QStringLiteral("mail")), QStringLiteral("email"));
    EXPECT_TRUE(trace().contains(QStringLiteral("CLS cond4 <-- SCFG")));

    // Restoring the defaults is shown at once and reaches the file only with the next save.
    click("cmd_restorelbl");
    EXPECT_EQ(items("cmd_combo"), engine.labels.default_actionlist);
    EXPECT_EQ(ub5().value(2), QStringLiteral("mail=email"));
}

TEST_F(CommandsPanel, ChosenSetIsPreviewedAndLoadedOnlyWhenTheOwnerAgrees) {
    const QStringList before = items("actionlist");
    click("cmd_set5");
    EXPECT_TRUE(child<QAbstractButton>("cmd_set5")->isChecked());
    EXPECT_FALSE(child<QAbstractButton>("cmd_set1")->isChecked());
    // Picking a set fills the preview list but leaves it hidden. The active list stays in view
    // until "set_view" swaps the two, and a second click swaps them back.
    EXPECT_EQ(items("preview_Actionlist"), Labels::label_set(5));
    EXPECT_TRUE(child("actionlist")->isVisible());
    EXPECT_FALSE(child("preview_Actionlist")->isVisible());

    click("set_view");
    EXPECT_EQ(child<QLabel>("set_caption")->text(), QStringLiteral("Default Names In Set:"));
    EXPECT_TRUE(child("preview_Actionlist")->isVisible());
    EXPECT_FALSE(child("actionlist")->isVisible());
    click("set_view");
    EXPECT_EQ(child<QLabel>("set_caption")->text(), QStringLiteral("Your Custom Names:"));

    // First a refusal, then consent, with the same set still picked. Only the second load may
    // replace the active list.
    ui.answers = {false};
    click("set_load");
    EXPECT_EQ(items("actionlist"), before);
    ui.answers = {true};
    click("set_load");
    EXPECT_EQ(items("actionlist"), Labels::label_set(5));
    EXPECT_EQ(items("cmd_combo"), Labels::label_set(5));
    EXPECT_EQ(engine.labels.ISA(QStringLiteral("em")), QStringLiteral("email"));
}

// The variables page of the commands panel, with variable 3 picked.
class VariableEditor : public CommandsPanel {
protected:
    void SetUp() override {
        CommandsPanel::SetUp();
        // Inside this namespace the plain name CommandsPanel means the fixture above, so the
        // widget class needs the ui:: prefix. The fixture's member called ui does not get in the
        // way, as a name before :: is looked up among namespaces and types only.
        panel = qobject_cast<ui::CommandsPanel*>(window.panel(Panel::Commands));
        // A fatal failure in SetUp() keeps the test body from running, so no test goes on to use a
        // null panel.
        ASSERT_NE(panel, nullptr);
        panel->show_variables_page(true);
        combo = child<QComboBox>("var_combo");
        combo->setCurrentIndex(3);
    }
    QString field(const char* name) { return child<QLineEdit>(name)->text(); }
    QStringList vars_file() {
        QStringList lines;
        EXPECT_TRUE(read_lines(home.file(QStringLiteral("tasks/vars.ovc")), lines));
        return lines;
    }
    // Only types into the fields. Nothing reaches the engine or the file until a save button is
    // clicked.
    void enter(const QString& label, const QString& description, const QString& value) {
        type("var_label", label);
        type("var_description", description);
        type("var_default", value);
    }

    ui::CommandsPanel* panel = nullptr;
    QComboBox* combo = nullptr;
};

TEST_F(VariableEditor, PickShowsTheVariableAndSaveWritesItToTheFile) {
    EXPECT_EQ(combo->count(), engine.variables.count());
    EXPECT_EQ(child<QLabel>("var_number")->text(), QStringLiteral("3"));
    EXPECT_EQ(field("var_label"), QStringLiteral("var3"));
    EXPECT_EQ(field("var_sysname"), QStringLiteral("var3"));
    EXPECT_TRUE(child<QLineEdit>("var_sysname")->isReadOnly());
    EXPECT_EQ(field("var_description"), QStringLiteral("undefined"));
    EXPECT_EQ(field("var_default"), QString());
    EXPECT_EQ(child<QLabel>("var_note")->text(), kVariablesSharedNote);
    EXPECT_FALSE(child("var_locked")->isVisible());

    enter(QStringLiteral("colour"), QStringLiteral("Paint colour"), QStringLiteral("blue"));
    click("var_save");
    EXPECT_EQ(combo->itemText(3), QStringLiteral("colour=var3"));
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(field("var_label"), QStringLiteral("colour"));
    EXPECT_EQ(vars_file().mid(10, 3),
              QStringList({QStringLiteral("colour=var3"), QStringLiteral("Paint colour"),
                           QStringLiteral("blue")}));
    // The lookup ignores case: "Colour" finds "colour". It is asserted, because the next line
    // dereferences the result.
    ASSERT_TRUE(engine.variables.find_variable(QStringLiteral("Colour")));
    EXPECT_EQ(engine.variables.find_variable(QStringLiteral("Colour"))->n, 3);

    // Another pick shows that variable; coming back shows the saved one.
    combo->setCurrentIndex(4);
    EXPECT_EQ(field("var_label"), QStringLiteral("var4"));
    combo->setCurrentIndex(3);
    EXPECT_EQ(field("var_default"), QStringLiteral("blue"));
}

TEST_F(VariableEditor, PanelSaveButtonSavesTheVariableWhileItsPageShows) {
    const QString label_file = home.file(QStringLiteral("tasks/UB5.ovc"));
    // The label file must be absent at the start; otherwise its absence after the first save would
    // prove nothing about which page was saved.
    ASSERT_FALSE(QFile::exists(label_file));
    enter(QStringLiteral("size"), QStringLiteral("Shoe size"), QString());
    click("cmd_labelsave");
    EXPECT_EQ(vars_file().value(10), QStringLiteral("size=var3"));
    EXPECT_TRUE(trace().contains(QStringLiteral("CLS cond1 <-- SCFG")));
    EXPECT_FALSE(QFile::exists(label_file));

    // Back on the labels page the same button saves the labels.
    child<QTabBar>("cmd_pages")->setCurrentIndex(0);
    click("cmd_labelsave");
    EXPECT_TRUE(trace().contains(QStringLiteral("CLBS cond 2 <-- SCFG")));
    EXPECT_TRUE(QFile::exists(label_file));
}

TEST_F(VariableEditor, LockedFileMakesTheFieldsReadOnly) {
    QStringList lines = vars_file();
    lines[0] = QStringLiteral("ov_secure variables");
    write_lines(home.file(QStringLiteral("tasks/vars.ovc")), lines);
    // The engine works on its own copy of the file, so it must load again before the panel is
    // reopened to show the new state.
    engine.variables.load_variables();
    window.open_panel(Panel::Commands);

    EXPECT_EQ(field("var_label"), QStringLiteral("var3"));
    for (const char* name : {"var_label", "var_description", "var_default", "var_sysname"})
        EXPECT_TRUE(child<QLineEdit>(name)->isReadOnly()) << name;
    EXPECT_FALSE(child("var_save")->isEnabled());
    EXPECT_TRUE(child("var_locked")->isVisible());
    EXPECT_EQ(child<QLabel>("var_locked")->text(), kVariablesLockedSign);

    // Not even the panel's save button gets past the lock.
    click("cmd_labelsave");
    EXPECT_EQ(vars_file(), lines);
}

TEST_F(VariableEditor, UnwritableFileIsReportedAndTheEntryKept) {
    // A folder where the file should be cannot be replaced, whoever runs the test.
    const QString path = home.file(QStringLiteral("tasks/vars.ovc"));
    // The file has to go first, as mkpath() cannot make a folder under a name that a file already
    // holds.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    enter(QStringLiteral("colour"), QStringLiteral("Paint colour"), QStringLiteral("blue"));
    click("var_save");

    ASSERT_EQ(ui.boxes.size(), 1);
    EXPECT_TRUE(ui.boxes[0].contains(path)) << qPrintable(ui.boxes[0]);
    // The fields keep what was typed, so the owner can try again, while the list and the engine
    // still hold the old variable. A failed save must not leave the engine ahead of the file.
    EXPECT_EQ(field("var_label"), QStringLiteral("colour"));
    EXPECT_EQ(field("var_default"), QStringLiteral("blue"));
    EXPECT_EQ(combo->itemText(3), QStringLiteral("var3=var3"));
    EXPECT_FALSE(engine.variables.find_variable(QStringLiteral("colour")));
}

} // namespace
} // namespace orv::ui::test
