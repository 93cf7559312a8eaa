// Changes from the window while a mail pass runs: refused with a word to the owner, the settings
// and the data file as they were, the owner's edits still in the fields; the same change after
// the pass goes through.
#include "fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>

namespace orv::ui::test {
namespace {

class DuringAPass : public StartedWindowFixture {
protected:
    QByteArray data_file() const {
        QFile f(home.file(QStringLiteral("0A5.adf")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // What the owner was told since the last look.
    QStringList told() {
        QStringList b = ui.boxes;
        ui.boxes.clear();
        return b;
    }
    static QStringList refusal() { return {SettingsEdit::refusal_text()}; }
};

TEST_F(DuringAPass, PanelSaveChangesNothingAndTellsTheOwnerThenWorksAfter) {
    const struct {
        Panel panel;
        const char* field;
        const char* save;
        QString Settings::*setting;
        const char* typed;
    } cases[] = {
        {Panel::Me, "me_nick", "me_save", &Settings::me_nick, "Janie"},
        {Panel::Agent, "agent_fwd", "agent_save", &Settings::agent_fwd, "copy@doe.example"},
        {Panel::Server, "POP_host", "server_save", &Settings::POP_host, "pop.doe.example"},
        {Panel::Company, "co_city", "co_save", &Settings::co_city, "Springfield"},
        {Panel::Support, "sms_gateway", "useroptions_save", &Settings::sms_gateway,
         "sms.doe.example"},
    };
    // The personal panel saves only with a real name.
    engine.settings.me_name = QStringLiteral("Jane Doe");
    for (const auto& c : cases) {
        window.open_panel(c.panel);
        const QString before = engine.settings.*c.setting;
        const QByteArray file_before = data_file();
        const QString typed = QLatin1String(c.typed);
        type(c.field, typed);

        engine.core.flags.busy = true;
        click(c.save);
        EXPECT_EQ(told(), refusal()) << c.field;
        EXPECT_EQ(engine.settings.*c.setting, before) << c.field;
        EXPECT_EQ(data_file(), file_before) << c.field;
        // Nothing is lost: the save can be repeated once the pass is over.
        EXPECT_EQ(child<QLineEdit>(c.field)->text(), typed) << c.field;

        engine.core.flags.busy = false;
        click(c.save);
        EXPECT_EQ(told(), QStringList()) << c.field;
        EXPECT_EQ(engine.settings.*c.setting, typed) << c.field;
        EXPECT_NE(data_file(), file_before) << c.field;
    }
}

TEST_F(DuringAPass, LiveSwitchesAreRefusedAndShowTheSettingsAgain) {
    window.open_panel(Panel::Controls);
    const struct {
        const char* box;
        bool Settings::*setting;
    } cases[] = {
        {"Ctrl_workday", &Settings::Ctrl_workday}, // written at once
        {"Ctrl_fcmode", &Settings::Ctrl_fcmode},   // through its switch reaction
        {"Ctrl_monitor", &Settings::Ctrl_monitor}, // "Enable Checking" in the sidebar
    };
    for (const auto& c : cases) {
        auto* box = child<QCheckBox>(c.box);
        const bool before = engine.settings.*c.setting;
        engine.core.flags.busy = true;
        box->click();
        EXPECT_EQ(told(), refusal()) << c.box;
        EXPECT_EQ(engine.settings.*c.setting, before) << c.box;
        EXPECT_EQ(box->isChecked(), before) << c.box;

        engine.core.flags.busy = false;
        box->click();
        EXPECT_EQ(told(), QStringList()) << c.box;
        EXPECT_EQ(engine.settings.*c.setting, !before) << c.box;
        EXPECT_EQ(box->isChecked(), !before) << c.box;
    }

    auto* interval = child<QComboBox>("Ctrl_combo");
    const int combo = engine.settings.Ctrl_combo;
    const int shown = interval->currentIndex();
    engine.core.flags.busy = true;
    interval->setCurrentIndex(3);
    Q_EMIT interval->activated(3);
    EXPECT_EQ(told(), refusal());
    EXPECT_EQ(engine.settings.Ctrl_combo, combo);
    EXPECT_EQ(interval->currentIndex(), shown);
}

TEST_F(DuringAPass, AssistantsAreNeitherAddedNorSaved) {
    const QStringList files = adf_files();
    const QByteArray file_before = data_file();
    engine.settings.agent_fwd = QStringLiteral("changed by the pass");
    engine.core.flags.busy = true;
    click("addagent");
    click("subsave");
    EXPECT_EQ(told(), refusal() + refusal());
    EXPECT_EQ(adf_files(), files);
    EXPECT_EQ(data_file(), file_before);

    engine.core.flags.busy = false;
    click("subsave");
    EXPECT_EQ(told(), QStringList());
    EXPECT_NE(data_file(), file_before);
}

} // namespace
} // namespace orv::ui::test
