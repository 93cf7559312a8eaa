#include "fixture.h"

#include <QCheckBox>

namespace orv::ui::test {
namespace {

using ControlPanel = StartedWindowFixture;

TEST_F(ControlPanel, ThePlainTextSwitchStartsOffAndIsSavedToTheDataFile) {
    window.open_panel(6);
    QCheckBox* plain = child<QCheckBox>("Ctrl_readplaintext");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->text(), QStringLiteral("Read the plain text of HTML mail"));
    EXPECT_FALSE(plain->isChecked());
    EXPECT_EQ(value(QStringLiteral("CT"), QStringLiteral("PlainText")), QStringLiteral("false"));

    plain->setChecked(true);
    EXPECT_FALSE(engine.core.settings.Ctrl_readplaintext); // only the save writes it
    click("ctrl_save");
    EXPECT_TRUE(engine.core.settings.Ctrl_readplaintext);
    EXPECT_EQ(value(QStringLiteral("CT"), QStringLiteral("PlainText")), QStringLiteral("true"));
    ASSERT_GE(trace().size(), 2);
    EXPECT_EQ(trace().first(), QStringLiteral("CTLR --> SCFG"));
    EXPECT_EQ(trace().last(), QStringLiteral("CTLR <-- SCFG"));
}

} // namespace
} // namespace orv::ui::test
