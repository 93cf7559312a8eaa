// The watch panel: the watch account, the switches and the two lists go through the data file and
// the list files; the watch is enabled only with its account filled.
#include "fixture.h"

#include "core/files.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace orv::ui::test {
namespace {

class WatchPanel : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.open_panel(Panel::Watch);
    }
    QStringList lines_of(const char* file) {
        QStringList lines;
        read_lines(home.file(QLatin1String(file)), lines);
        return lines;
    }
};

TEST_F(WatchPanel, SaveWritesTheAccountTheSwitchesAndTheLists) {
    type("watch_server", "pop.watch.example");
    type("watch_add1", "ann");
    type("watch_pass", "s3cret");
    child<QCheckBox>("watch_attach")->click();
    child<QPlainTextEdit>("watch_address")->setPlainText("*@big.example\n\nboss@doe.example\n");
    child<QPlainTextEdit>("watch_keywords")->setPlainText("invoice\nURGENT");
    click("watch_save");

    EXPECT_EQ(trace().filter("WSA"), QStringList({"WSA --> SCFG", "WSA <-- SCFG"}));
    EXPECT_EQ(value("WA", "wad2"), "pop.watch.example");
    EXPECT_EQ(value("WA", "wad1"), "ann");
    EXPECT_NE(value("WA", "wad3"), "s3cret"); // the password is never stored in clear
    EXPECT_EQ(value("WA", "datt"), "true");
    EXPECT_EQ(lines_of("wadds.ovc"), QStringList({"*@big.example", "boss@doe.example"}));
    EXPECT_EQ(lines_of("wkeys.ovc"), QStringList({"invoice", "URGENT"}));
    EXPECT_EQ(engine.core.settings.watch_pass, "s3cret");

    // A panel opened again shows what was read back.
    window.hide_panel();
    window.open_panel(Panel::Watch);
    EXPECT_EQ(child<QLineEdit>("watch_server")->text(), "pop.watch.example");
    EXPECT_EQ(child<QPlainTextEdit>("watch_keywords")->toPlainText(), "invoice\nURGENT");
}

TEST_F(WatchPanel, EnableNeedsTheWholeAccountAndSaysWhatIsMissing) {
    QCheckBox* enabled = child<QCheckBox>("watch_enabled");
    if (enabled->isChecked()) enabled->click();
    type("watch_server", "pop.watch.example");
    enabled->click();
    EXPECT_FALSE(enabled->isChecked());
    EXPECT_FALSE(engine.core.settings.watch_enabled);
    EXPECT_EQ(ui.boxes,
              QStringList{"Orvane Watch cannot be enabled - critical setup data is missing!"});

    type("watch_add1", "ann");
    type("watch_pass", "s3cret");
    enabled->click();
    EXPECT_TRUE(enabled->isChecked());
    EXPECT_TRUE(engine.core.settings.watch_enabled);
    click("watch_save");
    EXPECT_EQ(value("WA", "wenb"), "true");
}

} // namespace
} // namespace orv::ui::test
