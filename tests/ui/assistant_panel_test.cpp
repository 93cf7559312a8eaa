/*
 * Drives the assistant page of the main window by clicking its named buttons and check boxes, then
 * checks the outcome in the widgets, in the engine's roster state and in the data files of the
 * temporary home. The tests turn on which assistant is being edited: adding a sub-assistant
 * switches to it, and "editmain" goes back to the main Assistant. That choice decides which
 * controls are shown or enabled, so the order of these clicks matters in each test that uses them.
 */
#include "fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>

namespace orv::ui::test {
namespace {

class AssistantPanel : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        // Fixes the part of the task folder's name that would otherwise vary: with 7, the first
        // sub-assistant's tasks are found in tasks/1_7.
        engine.roster.pin_random_part(7);
        // isVisible() is false for every child of a window that is not shown, so the visibility
        // checks below depend on this.
        window.show();
        button(QStringLiteral("Overview"))->click();
    }
};

TEST_F(AssistantPanel, GatewayStatesFollowTheSwitchesAndTheGatewayCheck) {
    Settings& s = engine.settings;
    s.support_sms = true;
    s.sms_gateway = QStringLiteral("sms@gw.example");
    s.sms_format = QStringLiteral("#|P|M");
    s.sms_pin = QStringLiteral("4711");
    s.support_fax = false;
    engine.mail.test_gateways(); // the check tells the panel
    EXPECT_EQ(child("ctrl_sms")->toolTip(), QStringLiteral("SMS Gateway is currently enabled"));
    EXPECT_TRUE(child("ctrl_smsok")->isVisible());
    EXPECT_EQ(child("ctrl_fax")->toolTip(), QStringLiteral("Fax Gateway is currently disabled"));
    EXPECT_FALSE(child("ctrl_faxok")->isVisible());
    // Gateway and format stay set and the switch stays on, so the empty PIN alone takes the mark
    // away. Clearing a string tells nobody, hence the second check.
    s.sms_pin.clear();
    engine.mail.test_gateways();
    EXPECT_FALSE(child("ctrl_smsok")->isVisible());
}

TEST_F(AssistantPanel, AddedSubAssistantIsListedLoadedAndShownInTheOpenPanel) {
    // Opened before the add, so the test covers the refresh of a panel already on screen, not just
    // its first load.
    window.open_panel(Panel::Agent);
    click("addagent");

    EXPECT_EQ(items("Agentlist"), QStringList{QStringLiteral("Assistant0")});
    EXPECT_EQ(child<QListWidget>("Agentlist")->currentRow(), 0);
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("assistant0.adf"))));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("tasks/1_7/UB5.ovc"))));
    EXPECT_EQ(child<QLabel>("subagentname")->text(), QStringLiteral("Editing: Assistant0"));
    // The open panel follows the loaded Assistant; the main Assistant's lines do not.
    EXPECT_EQ(child<QLineEdit>("agent_name")->text(), QStringLiteral("Assistant0"));
    EXPECT_EQ(child<QLabel>("main_name")->text(), QStringLiteral("Assistant"));
    // Checking is the main Assistant's; the roster flags are the sub-assistant's.
    EXPECT_FALSE(child("Ctrl_monitor")->isVisible());
    EXPECT_TRUE(child("AgentEnabled")->isEnabled());

    click("editmain");
    EXPECT_TRUE(child("Ctrl_monitor")->isVisible());
    EXPECT_FALSE(child("AgentEnabled")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("agent_name")->text(), QStringLiteral("Assistant"));
    EXPECT_EQ(child<QLabel>("subagentname")->text(),
              QStringLiteral("Currently Enabled Assistant: M"));
}

TEST_F(AssistantPanel, RosterFlagsAreSavedWithTheSubAssistant) {
    click("addagent");
    child<QCheckBox>("AgentEnabled")->click();
    child<QCheckBox>("AgentClone")->click();
    click("subsave");

    const QString file = QStringLiteral("assistant0.adf");
    EXPECT_EQ(value(QStringLiteral("Aset"), QStringLiteral("Enabled"), file),
              QStringLiteral("true"));
    // This flag was not clicked. Its false between two trues shows that each box is saved under
    // its own key.
    EXPECT_EQ(value(QStringLiteral("Aset"), QStringLiteral("Remote"), file),
              QStringLiteral("false"));
    EXPECT_EQ(value(QStringLiteral("Aset"), QStringLiteral("Clone"), file), QStringLiteral("true"));
    EXPECT_TRUE(child<QCheckBox>("AgentClone")->isChecked());
    // A clone uses the main Assistant's mailbox: its address cannot be edited.
    window.open_panel(Panel::Agent);
    EXPECT_FALSE(child("agent_monitoremail")->isEnabled());
    click("editmain");
    EXPECT_TRUE(child("agent_monitoremail")->isEnabled());
}

TEST_F(AssistantPanel, DeleteAsksAndRemovesOnlyTheSelectedFile) {
    click("addagent");
    click("editmain");
    click("addagent");
    click("editmain");
    ASSERT_EQ(items("Agentlist"),
              (QStringList{QStringLiteral("Assistant0"), QStringLiteral("Assistant1")}));
    child<QListWidget>("Agentlist")->setCurrentRow(0);
    EXPECT_EQ(engine.roster_state.selected, 0);

    // The reply to the confirmation is set before the click that asks for it. A "no" keeps both
    // entries.
    ui.answers = {false};
    click("delagent");
    EXPECT_EQ(items("Agentlist").size(), 2);
    ui.answers = {true};
    click("delagent");
    EXPECT_EQ(items("Agentlist"), QStringList{QStringLiteral("Assistant1")});
    // The remaining sub-assistant keeps its number: with Assistant0 gone, Assistant1 stays in
    // assistant1.adf and is not renumbered. 0A5.adf is the main data file.
    EXPECT_EQ(adf_files(),
              (QStringList{QStringLiteral("0A5.adf"), QStringLiteral("assistant1.adf")}));
    EXPECT_FALSE(child("delagent")->isEnabled()); // nothing is selected any more
}

TEST_F(AssistantPanel, CheckingOnHidesEveryEditButtonAndOffShowsThem) {
    const char* edits[] = {"addagent", "editsecondary", "editmain", "delagent"};
    child<QCheckBox>("Ctrl_monitor")->click();
    for (const char* b : edits)
        EXPECT_FALSE(child(b)->isVisible()) << b;
    child<QCheckBox>("Ctrl_monitor")->click();
    for (const char* b : edits)
        EXPECT_TRUE(child(b)->isVisible()) << b;
}

} // namespace
} // namespace orv::ui::test
