/*
 * Checks which switches of the controls panel act on the engine at once and which wait for
 * "ctrl_save", and that saved values land in the CT section of the data file and come back when
 * the panel is reopened. Other tests follow the processing mode to its status labels and to the
 * check that "Ctrl_readnow" starts. The clock is held still for each test, so the time of the next
 * check can be compared exactly.
 */
#include "fixture.h"

#include "core/clock.h"
#include "ui/clock_face.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimeZone>

namespace orv::ui::test {
namespace {

class ControlPanel : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        // A full hour makes the schedule easy to follow: 15 minutes after 10:00 is 10:15. The
        // clock is set before the panel opens, so the panel never sees the real time.
        clock::set_fixed(QDateTime(QDate(2026, 12, 21), QTime(10, 0), QTimeZone::utc()));
        window.open_panel(Panel::Controls);
    }
    // The fixed time is not part of the fixture and would outlive it; without this reset, later
    // tests in the same process would still see 10:00.
    void TearDown() override { clock::set_fixed(std::nullopt); }
    QString text(const char* name) { return child<QLabel>(name)->text(); }
};

TEST_F(ControlPanel, IntervalChoiceAndSwitchesWorkAtOnceAndSaveKeepsThem) {
    QComboBox* interval = child<QComboBox>("Ctrl_combo");
    // The index runs from 0 to 20, so "Daily" is the last entry. The count is asserted, since the
    // next line relies on that entry.
    ASSERT_EQ(interval->count(), 21);
    EXPECT_EQ(interval->itemText(20), "Daily");
    interval->setCurrentIndex(3);
    // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // test sends it by hand to set off the panel's reaction.
    Q_EMIT interval->activated(3);
    EXPECT_EQ(engine.settings.Ctrl_combo, 3);
    EXPECT_EQ(engine.schedule.next_minute, 15);
    EXPECT_EQ(child<ClockFace>("status_clock")->next_check(), "10:15");

    child<QCheckBox>("Ctrl_sun")->click();
    // Compared with the box and not with a fixed value, as the click flips whatever state the
    // switch started in.
    EXPECT_EQ(engine.settings.Ctrl_sun, child<QCheckBox>("Ctrl_sun")->isChecked());
    child<QCheckBox>("Ctrl_workday")->click();
    EXPECT_TRUE(engine.settings.Ctrl_workday);

    click("ctrl_save");
    EXPECT_EQ(trace().filter("CTLR"), QStringList({"CTLR --> SCFG", "CTLR <-- SCFG"}));
    // The interval is stored as its place in the list, not in minutes: "3" stands for the 15
    // minute choice.
    EXPECT_EQ(value("CT", "tm"), "3");
    EXPECT_EQ(value("CT", "wd"), "true");
}

// A first start is in "no processing" mode, and its labels say so before any switch is touched.
TEST_F(ControlPanel, AFreshInstallShowsTheLabelsOfItsStartMode) {
    EXPECT_TRUE(child<QRadioButton>("Ctrl_noprocessing")->isChecked());
    EXPECT_EQ(text("Ctrl_readstatus"), "NoRead");
    EXPECT_EQ(text("Ctrl_sendstatus"), "NoRead");
    EXPECT_EQ(text("Ctrl_holdstatus"), "Manual");
    EXPECT_EQ(text("Ctrl_ignorestatus"), "Off");
}

TEST_F(ControlPanel, ProcessingModesShowTheirStatusLabels) {
    child<QRadioButton>("Ctrl_processhold")->click();
    EXPECT_EQ(text("Ctrl_readstatus"), "Online");
    EXPECT_EQ(text("Ctrl_sendstatus"), "Manual");
    EXPECT_EQ(text("Ctrl_holdstatus"), "Auto");
    EXPECT_FALSE(child<QCheckBox>("Ctrl_copysent")->isEnabled());

    // Hold is the selected mode when this switch disables it, so the selection has to move to
    // online processing. Sending then shows "Approve" in place of the "Manual" seen under hold.
    child<QCheckBox>("Ctrl_fcmode")->click();
    EXPECT_TRUE(child<QRadioButton>("Ctrl_processonline")->isChecked());
    EXPECT_FALSE(child<QRadioButton>("Ctrl_processhold")->isEnabled());
    EXPECT_EQ(text("Ctrl_sendstatus"), "Approve");

    child<QCheckBox>("Ctrl_fwdignored")->click();
    EXPECT_EQ(text("Ctrl_ignorestatus"), "Auto");
}

TEST_F(ControlPanel, ReadNowStartsACheckUnlessProcessingIsOff) {
    child<QRadioButton>("Ctrl_noprocessing")->click();
    click("Ctrl_readnow");
    EXPECT_FALSE(engine.cycle_state.working());
    child<QRadioButton>("Ctrl_processonline")->click();
    click("Ctrl_readnow");
    EXPECT_TRUE(engine.cycle_state.working());
    // The click only begins the check. It is still under way here with its timer running, which is
    // why the next click meets a busy engine and gets the message.
    EXPECT_TRUE(engine.cycle.conntimer.isActive());
    click("Ctrl_readnow");
    EXPECT_TRUE(ui.boxes.last().startsWith("Sorry - ")) << qPrintable(ui.boxes.last());
}

TEST_F(ControlPanel, ThePlainTextSwitchStartsOffAndIsSavedToTheDataFile) {
    QCheckBox* plain = child<QCheckBox>("Ctrl_readplaintext");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->text(), QStringLiteral("Read the plain text of HTML mail"));
    EXPECT_FALSE(plain->isChecked());
    EXPECT_EQ(value(QStringLiteral("CT"), QStringLiteral("PlainText")), QStringLiteral("false"));

    plain->setChecked(true);
    EXPECT_FALSE(engine.settings.Ctrl_readplaintext); // only the save writes it
    click("ctrl_save");
    EXPECT_TRUE(engine.settings.Ctrl_readplaintext);
    EXPECT_EQ(value(QStringLiteral("CT"), QStringLiteral("PlainText")), QStringLiteral("true"));
    ASSERT_GE(trace().size(), 2);
    EXPECT_EQ(trace().last(), QStringLiteral("CTLR <-- SCFG"));
}

// The switches kept by Save: each shows what the data file holds and goes back to its key.
TEST_F(ControlPanel, EverySavedSwitchAndThePriorityGoThroughTheDataFile) {
    const struct {
        const char* box;
        const char* key;
    } switches[] = {
        {"ctrl_agentmonitor", "Rt"}, {"ctrl_leaveonserver", "ri"}, {"Ctrl_holderrormsgs", "rh"},
        {"ctrl_errors", "re"},       {"Ctrl_sms", "sms1"},         {"Ctrl_logmsgs", "lms"},
        {"ctrl_transcripts", "pt"},  {"Ctrl_rules", "MPR"},
    };
    QStringList expected;
    // Each box must first agree with the file and is then flipped. The flipped values are the
    // expected ones, so a save that wrote nothing would fail for every key. The list keeps the
    // order of the table, so expected[1] belongs to "ctrl_leaveonserver".
    for (const auto& sw : switches) {
        QCheckBox* box = child<QCheckBox>(sw.box);
        EXPECT_EQ(box->isChecked(), value("CT", QLatin1String(sw.key)) == "true") << sw.box;
        box->click();
        expected << QLatin1String(box->isChecked() ? "true" : "false");
    }
    child<QComboBox>("Ctrl_Priority")->setCurrentIndex(4);
    click("ctrl_save");
    QStringList stored;
    for (const auto& sw : switches)
        stored << value("CT", QLatin1String(sw.key));
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(value("CT", "mpl"), "4");
    EXPECT_EQ(engine.core.settings.Ctrl_Priority, 4);

    // Read back into a panel opened again.
    window.hide_panel();
    window.open_panel(Panel::Controls);
    EXPECT_EQ(child<QComboBox>("Ctrl_Priority")->currentText(), "Lowest");
    EXPECT_EQ(child<QCheckBox>("ctrl_leaveonserver")->isChecked(), expected[1] == "true");
}

TEST_F(ControlPanel, TheRulesHideTheirSixOptionsAndKeepTheirValues) {
    QCheckBox* rules = child<QCheckBox>("Ctrl_rules");
    QWidget* options = child("ctrl_ruleoptions");
    // SetUp() opens the panel without showing the window, and in a hidden window the options would
    // count as invisible whatever the rules say.
    window.show();
    // Brings the switch to off from either start state, so that the next click is certain to turn
    // the rules on.
    if (rules->isChecked()) rules->click();
    EXPECT_FALSE(options->isVisible());
    rules->click();
    EXPECT_TRUE(options->isVisible());
    for (const char* name : {"Ctrl_copysent", "ctrl_sendstatusonly", "Ctrl_fwdignored",
                             "ctrl_leaveonserver", "Ctrl_holderrormsgs", "ctrl_errors"})
        EXPECT_TRUE(child(name)->isVisible()) << name;
    // Turned on while its box is in view; the next click hides it. The save must still write
    // "true" for a box that is hidden by then.
    child<QCheckBox>("ctrl_leaveonserver")->click();
    rules->click();
    click("ctrl_save");
    EXPECT_EQ(value("CT", "MPR"), "false");
    EXPECT_EQ(value("CT", "ri"), "true");
}

TEST_F(ControlPanel, TheTranscriptModeFollowsAlwaysPrintTranscript) {
    EXPECT_EQ(text("trans_status"), QStringLiteral("Manual"));
    child<QCheckBox>("ctrl_transcripts")->setChecked(true);
    click("ctrl_save");
    EXPECT_TRUE(engine.settings.ctrl_transcripts);
    EXPECT_EQ(text("trans_status"), QStringLiteral("Auto"));
}

} // namespace
} // namespace orv::ui::test
