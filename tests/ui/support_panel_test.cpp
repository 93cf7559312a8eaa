/*
 * Works the support panel through its widgets and compares what they show with what was stored
 * under "SP". The fixture opens the panel once the window has started; a test then scripts the
 * answers to confirmations, clicks, and reads the stored values back. The trace tells in which
 * order a save wrote and read the settings.
 */
#include "fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>

namespace orv::ui::test {
namespace {

class SupportPanel : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.open_support(true);
    }
    QString counter() { return child<QLabel>("counter_val")->text(); }
};

TEST_F(SupportPanel, CounterResetUnlocksTheArrowsAndTheLetter) {
    EXPECT_EQ(counter(), QStringLiteral("A-1"));
    EXPECT_FALSE(child("counter_updn")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("counter_1")->isReadOnly());

    // The scripted "no" must leave the number, the arrows and the stored state of the panel as
    // they were; the "yes" further down takes the same click through to the reset.
    ui.answers = {false};
    click("Counter_reset");
    EXPECT_EQ(counter(), QStringLiteral("A-1"));
    EXPECT_FALSE(child("counter_updn")->isEnabled());

    ui.answers = {true};
    click("Counter_reset");
    EXPECT_EQ(counter(), QStringLiteral("A-0"));
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("Ctr2")), QStringLiteral("0"));
    EXPECT_TRUE(child("counter_updn")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("counter_1")->isReadOnly());

    // The number part takes the arrows' position before it moves, so it lags one click.
    click("counter_up");
    // The readings 1, 11 and 21 fit a position that starts at 1 and moves by 10. The down click
    // therefore still shows 21, the position reached by the second up click.
    EXPECT_EQ(counter(), QStringLiteral("A-1"));
    click("counter_up");
    EXPECT_EQ(counter(), QStringLiteral("A-11"));
    click("counter_down");
    EXPECT_EQ(counter(), QStringLiteral("A-21"));

    type("counter_1", QStringLiteral("B"));
    click("useroptions_save");
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("Ctr1")), QStringLiteral("B"));
    // The save takes the number on show, 21, and not the position the arrows have moved on to.
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("Ctr2")), QStringLiteral("21"));
    EXPECT_EQ(counter(), QStringLiteral("B-21"));
}

TEST_F(SupportPanel, FileReferenceResetStartsMessageIdsAgain) {
    engine.settings.file_val = QStringLiteral("57");
    // The setting was changed in memory, so the panel is opened again to pick up 57 before the
    // reset.
    window.open_support(true);
    EXPECT_EQ(child<QLabel>("file_val")->text(), QStringLiteral("57"));
    ui.answers = {true};
    click("fileref_reset");
    EXPECT_EQ(child<QLabel>("file_val")->text(), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("Ctr3")), QStringLiteral("1"));
    EXPECT_TRUE(trace().contains(QStringLiteral("FREF <-- SCFG")));
}

TEST_F(SupportPanel, EitherSaveWritesEverySwitchThenReadsBack) {
    // Each switch is turned to the opposite of its start value, so a switch left unbound shows.
    const struct {
        const char* box;
        const char* key;
    } switches[] = {
        {"support_slidingpnls", "Sliding"}, {"support_popupmsgs", "Popups"},
        {"support_docked", "Docked"},       {"support_startup", "Autostart"},
        {"support_blanking", "Blanking"},   {"support_autocaps", "Autocaps"},
        {"support_archive", "Archive"},
    };
    // Both buttons run over the same open panel. The second round clicks every box back, so its
    // save must write the opposite values and cannot pass on what the first one stored.
    for (const char* save : {"support_save", "useroptions_save"}) {
        // Without this the second round would find the first round's SUPS lines too, and the exact
        // comparison below would fail.
        engine.core.logs.testmemo.clear();
        QStringList expected;
        for (const auto& s : switches) {
            QCheckBox* box = child<QCheckBox>(s.box);
            box->click();
            // The expected value is read from the box after the click, so the test does not depend
            // on the defaults.
            expected << QLatin1String(box->isChecked() ? "true" : "false");
        }
        child<QSpinBox>("support_waitforconnection")->setValue(7);
        child<QSpinBox>("support_waitfordisconn")->setValue(3);
        click(save);

        QStringList stored;
        for (const auto& s : switches)
            stored << value(QStringLiteral("SP"), QLatin1String(s.key));
        EXPECT_EQ(stored, expected) << save;
        EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("Connwait")), QStringLiteral("7"));
        EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("Disconnwait")), QStringLiteral("3"));
        // The order matters here: SCFG is written and read back before RCFG is.
        EXPECT_EQ(trace().filter(QRegularExpression(QStringLiteral("^SUPS "))),
                  (QStringList{QStringLiteral("SUPS --> SCFG"), QStringLiteral("SUPS <-- SCFG"),
                               QStringLiteral("SUPS --> RCFG"), QStringLiteral("SUPS <-- RCFG")}))
            << save;
    }
}

// The marks of every OutMsg: the installation's fingerprint, which the owner cannot change, and
// the spam key with its switch.
TEST_F(SupportPanel, FingerprintIsTheInstallationsAndTheSpamKeyIsSaved) {
    QLineEdit* print = child<QLineEdit>("support_fingerprint");
    EXPECT_TRUE(print->isReadOnly());
    // The expected text is worked out from the same home folder the fixture runs in, so no fixed
    // fingerprint is needed.
    EXPECT_EQ(print->text(), Engine::installation_id(home));
    child<QCheckBox>("enable_fingerprint")->click();
    child<QCheckBox>("enable_spamkey")->click();
    type("support_spamkey", QStringLiteral("OK from Jane"));
    click("useroptions_save");
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("Fprint")), QStringLiteral("true"));
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("Skey")), QStringLiteral("true"));
    // The stored form has underscores for the spaces, while the setting in memory, checked next,
    // keeps the spaces.
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("SkeyID")),
              QStringLiteral("OK_from_Jane"));
    EXPECT_EQ(engine.core.settings.support_spamkey, QStringLiteral("OK from Jane"));
}

} // namespace
} // namespace orv::ui::test
