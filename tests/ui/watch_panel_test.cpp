#include "fixture.h"

#include "core/files.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace orv::ui::test {
namespace {

class WatchPanel : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.open_panel(Panel::Watch);
    }
    void fill_account() {
        type("watch_server", QStringLiteral("pop.watch.example"));
        type("watch_add1", QStringLiteral("jane watch"));
        type("watch_pass", QStringLiteral("watch-pw"));
    }
};

TEST_F(WatchPanel, SaveWritesTheAccountTheSwitchesAndBothLists) {
    fill_account();
    type("watch_port", QStringLiteral("995"));
    // Typing the port suggests its security until the owner picks one.
    EXPECT_EQ(child<QComboBox>("watch_security")->currentText(), QStringLiteral("SSL/TLS"));
    child<QCheckBox>("watch_attach")->setChecked(true);
    child<QPlainTextEdit>("watch_address")->setPlainText("*@client.example\n\nboss@acme.example");
    child<QPlainTextEdit>("watch_keywords")->setPlainText("URGENT");
    click("watch_save");

    EXPECT_EQ(value(QStringLiteral("WA"), QStringLiteral("wad2")),
              QStringLiteral("pop.watch.example"));
    EXPECT_EQ(value(QStringLiteral("WA"), QStringLiteral("wad1")), QStringLiteral("jane_watch"));
    EXPECT_EQ(value(QStringLiteral("WA"), QStringLiteral("wport")), QStringLiteral("995"));
    EXPECT_EQ(value(QStringLiteral("WA"), QStringLiteral("wsec")), QStringLiteral("SSL/TLS"));
    EXPECT_EQ(value(QStringLiteral("WA"), QStringLiteral("datt")), QStringLiteral("true"));
    QStringList lines;
    ASSERT_TRUE(read_lines(home.file(QStringLiteral("wadds.ovc")), lines));
    EXPECT_EQ(lines, (QStringList{"*@client.example", "boss@acme.example"}));
    ASSERT_TRUE(read_lines(home.file(QStringLiteral("wkeys.ovc")), lines));
    EXPECT_EQ(lines, QStringList{"URGENT"});
    ASSERT_GE(trace().size(), 2);
    EXPECT_EQ(trace().first(), QStringLiteral("WSA --> SCFG"));
    EXPECT_EQ(trace().last(), QStringLiteral("WSA <-- SCFG"));
}

TEST_F(WatchPanel, EnableStaysOffUntilTheAccountIsComplete) {
    engine.settings.support_popupmsgs = true;
    auto* enable = child<QCheckBox>("watch_enabled");
    type("watch_server", QString());
    enable->click();
    EXPECT_FALSE(enable->isChecked());
    EXPECT_FALSE(engine.settings.watch_enabled);
    EXPECT_TRUE(ui.boxes.contains(
        QStringLiteral("Orvane Watch cannot be enabled - critical setup data is missing!")))
        << qPrintable(ui.boxes.join('\n'));
    EXPECT_EQ(child<QLabel>("watch_state")->toolTip(),
              QStringLiteral("Orvane Watch is currently disabled"));

    fill_account();
    enable->click();
    EXPECT_TRUE(enable->isChecked());
    EXPECT_TRUE(engine.settings.watch_enabled);
    EXPECT_TRUE(engine.mail.watch_ready());
    EXPECT_EQ(child<QLabel>("watch_state")->toolTip(),
              QStringLiteral("Orvane Watch is currently enabled"));
    EXPECT_FALSE(child<QLabel>("watch_configured")->isHidden());
}

} // namespace
} // namespace orv::ui::test
