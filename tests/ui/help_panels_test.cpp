/*
 * Tests the key and command help panels, which put a picked entry into a text editor. A panel
 * opens through the test_keys button or through HelpPanel::open with an editor, a row of its list
 * is made current, and the entry is inserted by button, double click or insert_selected. The
 * outcome is read from the editor's text, the clipboard and the panel's visibility. The clipboard
 * belongs to the whole application, so the tests that check it write a known text to it first.
 */
#include "fixture.h"

#include "ui/help_panels.h"
#include "ui/test_panel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>
#include <utility>

namespace orv::ui::test {
namespace {

class HelpPanels : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.show();
        window.open_panel(Panel::Test);
        // Needs the test panel to be open already, since the editor is fetched from it. The window
        // keeps ownership; the tests only borrow the pointer.
        memo = qobject_cast<TestPanel*>(window.panel(Panel::Test))->editor();
    }

    // Selects the row whose text is `entry` in a help panel's list.
    void pick(const char* list_name, const QString& entry) {
        QListWidget* l = child<QListWidget>(list_name);
        const QList<QListWidgetItem*> found = l->findItems(entry, Qt::MatchExactly);
        // Exactly one match is required, so a missing or doubled entry fails here with its text.
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(found.size(), 1) << qPrintable(entry);
        l->setCurrentItem(found.first());
    }
    void type_with_caret(const QString& text, int caret) {
        memo->setPlainText(text);
        // textCursor() hands out a copy, so the moved cursor has to be set back. The text goes in
        // first because setPlainText would put the caret back at the start.
        QTextCursor c = memo->textCursor();
        c.setPosition(caret);
        memo->setTextCursor(c);
    }

    QPlainTextEdit* memo = nullptr;
};

TEST_F(HelpPanels, KeyLandsAtTheCaretByWayOfTheClipboardAndThePanelCloses) {
    QGuiApplication::clipboard()->setText(QStringLiteral("owner's clipboard"));
    // Position 9 lies between the two spaces, after the nine characters of "msg Dear ". The nine
    // characters of "[firstnm]" then move the caret to 18, right behind the inserted key.
    type_with_caret(QStringLiteral("msg Dear  thanks"), 9);
    click("test_keys");
    ASSERT_TRUE(child("keyhelp")->isVisible());
    EXPECT_EQ(items("keyhelp_list"), Keys::key_panel_entries());
    EXPECT_TRUE(child<QCheckBox>("keyhelp_closesel")->isChecked());

    pick("keyhelp_list", QStringLiteral("[firstnm]"));
    click("keyhelp_insert");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("msg Dear [firstnm] thanks"));
    EXPECT_EQ(memo->textCursor().position(), 18);
    // The insertion goes through the clipboard and leaves the key there, in place of the owner's
    // text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("[firstnm]"));
    EXPECT_FALSE(child("keyhelp")->isVisible());
}

TEST_F(HelpPanels, CommandPanelServesEveryKindOfEditorAndStaysWithoutCloseOnSelect) {
    // Editors as other panels and dialogs hold them, in a window of their own.
    QWidget host;
    auto* v = new QVBoxLayout(&host);
    auto* line = new QLineEdit;
    auto* rich = new QTextEdit;
    auto* plain = new QPlainTextEdit;
    for (QWidget* e :
         {static_cast<QWidget*>(line), static_cast<QWidget*>(rich), static_cast<QWidget*>(plain)})
        v->addWidget(e);
    host.show();
    const std::pair<QWidget*, std::function<QString()>> editors[] = {
        {line, [line] { return line->text(); }},
        {rich, [rich] { return rich->toPlainText(); }},
        {plain, [plain] { return plain->toPlainText(); }},
    };
    // All three editors share one host window, so each round calls open while the panel of the
    // round before is still showing.
    for (const auto& [editor, text] : editors) {
        HelpPanel* p = HelpPanel::open(engine.doors().help, HelpPanel::Kind::Commands, editor);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->editor(), editor);
        auto* list = p->findChild<QListWidget*>(QStringLiteral("cmdhelp_list"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), Keys::command_panel_entries().size());
        // Unticked before the first insertion, as a panel with the box ticked closes after
        // inserting and the second entry would have no visible panel to come from.
        p->findChild<QCheckBox*>(QStringLiteral("cmdhelp_closesel"))->setChecked(false);

        list->setCurrentItem(list->findItems(QStringLiteral("<msgid>"), Qt::MatchExactly).first());
        // Two ways in are tried on each editor: the double click inserts <msgid>, the direct call
        // adds <date> behind it.
        Q_EMIT list->itemDoubleClicked(list->currentItem());
        list->setCurrentItem(list->findItems(QStringLiteral("<date>"), Qt::MatchExactly).first());
        EXPECT_TRUE(p->insert_selected());
        EXPECT_EQ(text(), QStringLiteral("<msgid><date>")) << editor->metaObject()->className();
        EXPECT_TRUE(p->isVisible());
    }
    // One panel per window, whichever editor opened it last.
    EXPECT_EQ(host.findChildren<HelpPanel*>().size(), 1);
    // The panel belongs to the window that holds the editor, so the main window has none.
    EXPECT_EQ(window.findChild<HelpPanel*>(QStringLiteral("cmdhelp")), nullptr);
}

TEST_F(HelpPanels, ReadOnlyEditorTakesNothingAndKeepsTheClipboard) {
    QGuiApplication::clipboard()->setText(QStringLiteral("owner's clipboard"));
    // Being a child of the main window, the line edit makes its help panel open there too, where
    // pick can find the list.
    auto* line = new QLineEdit(QStringLiteral("fixed"), &window);
    line->setReadOnly(true);
    HelpPanel* p = HelpPanel::open(engine.doors().help, HelpPanel::Kind::Keys, line);
    pick("keyhelp_list", QStringLiteral("[date]"));
    EXPECT_FALSE(p->insert_selected());
    EXPECT_EQ(line->text(), QStringLiteral("fixed"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("owner's clipboard"));
    EXPECT_TRUE(p->isVisible());
}

TEST_F(HelpPanels, ShowVarsListsTheVariablesAndInsertsTheirSystemToken) {
    // Saved in slot 3 before the panel opens; the same number returns as row 3 of the list and in
    // the token [var3].
    ASSERT_TRUE(engine.variables.save_variable(3, QStringLiteral("colour"), QStringLiteral("Paint"),
                                               QStringLiteral("blue")));
    // Caret 4 is right after "msg ", so the second space ends up behind the token.
    type_with_caret(QStringLiteral("msg  it is"), 4);
    click("test_keys");
    child<QCheckBox>("keyhelp_showvars")->setChecked(true);
    const QStringList shown = items("keyhelp_list");
    ASSERT_EQ(shown.size(), engine.variables.count());
    EXPECT_EQ(shown.value(0), QStringLiteral("[var0] var0"));
    EXPECT_EQ(shown.value(3), QStringLiteral("[var3] colour"));

    // The row shows token and name, but only the token part, [var3], reaches the editor.
    pick("keyhelp_list", QStringLiteral("[var3] colour"));
    click("keyhelp_insert");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("msg [var3] it is"));

    // Unticked, the keys are back.
    child<QCheckBox>("keyhelp_showvars")->setChecked(false);
    EXPECT_EQ(items("keyhelp_list"), Keys::key_panel_entries());
}

} // namespace
} // namespace orv::ui::test
