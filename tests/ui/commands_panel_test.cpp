#include "fixture.h"

#include "core/files.h"

#include <QLabel>

namespace orv::ui::test {
namespace {

class CommandsPanel : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.show();
        window.open_panel(3);
    }
    QStringList ub5() {
        QStringList lines;
        EXPECT_TRUE(read_lines(home.file(QStringLiteral("tasks/UB5.ovc")), lines));
        return lines;
    }
};

TEST_F(CommandsPanel, RenamedLabelIsSavedToTheActionListFileAndDecodes) {
    ui.answers = {true};
    click("set_load");
    ASSERT_EQ(items("cmd_combo"), Labels::initial_preview());

    child<QListWidget>("cmd_combo")->setCurrentRow(2);
    EXPECT_EQ(child<QLineEdit>("cmd_label")->text(), QStringLiteral("email"));
    EXPECT_EQ(child<QLabel>("cmd_selected")->text(), QStringLiteral("Line 3, command: email"));
    type("cmd_label", QStringLiteral("mail"));
    click("cmd_labelsave");

    EXPECT_EQ(ub5().value(2), QStringLiteral("mail=email"));
    EXPECT_EQ(items("cmd_combo").value(2), QStringLiteral("mail=email"));
    EXPECT_EQ(items("actionlist").value(2), QStringLiteral("mail=email"));
    EXPECT_EQ(child<QLineEdit>("cmd_label")->text(), QString());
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
    EXPECT_EQ(items("preview_Actionlist"), Labels::label_set(5));
    EXPECT_TRUE(child("actionlist")->isVisible());
    EXPECT_FALSE(child("preview_Actionlist")->isVisible());

    click("set_view");
    EXPECT_EQ(child<QLabel>("set_caption")->text(), QStringLiteral("Default Names In Set:"));
    EXPECT_TRUE(child("preview_Actionlist")->isVisible());
    EXPECT_FALSE(child("actionlist")->isVisible());
    click("set_view");
    EXPECT_EQ(child<QLabel>("set_caption")->text(), QStringLiteral("Your Custom Names:"));

    ui.answers = {false};
    click("set_load");
    EXPECT_EQ(items("actionlist"), before);
    ui.answers = {true};
    click("set_load");
    EXPECT_EQ(items("actionlist"), Labels::label_set(5));
    EXPECT_EQ(items("cmd_combo"), Labels::label_set(5));
    EXPECT_EQ(engine.labels.ISA(QStringLiteral("em")), QStringLiteral("email"));
}

} // namespace
} // namespace orv::ui::test
