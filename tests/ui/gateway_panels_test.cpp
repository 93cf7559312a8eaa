/*
 * Checks the SMS and fax gateway settings on their way from the form to the SP section of the data
 * file and back, along with the state labels worked out from them. Most steps type into the
 * fields, click "useroptions_save" and then look at the file, the settings and the labels. The
 * engine's gateway check announces its result by a signal, which is how open panels learn of a new
 * state. Several tests close and reopen the support page to prove that the state comes from the
 * settings and not from the old widgets.
 */
#include "fixture.h"

#include "core/files.h"
#include "ui/gateway_panels.h"

#include <QCheckBox>
#include <QLabel>

namespace orv::ui::test {
namespace {

class GatewayPanels : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        // The mode that uses the mobile address as PIN takes its text from here, so the address is
        // set before a test switches that mode on.
        engine.settings.me_mobile = QStringLiteral("ann@phone.example");
        window.open_support(true);
    }
    ui::GatewayPanels* gateways() { return child<ui::GatewayPanels>("gateways"); }
    QString text(const char* name) { return child<QLineEdit>(name)->text(); }
    QString state(const char* name) { return child<QLabel>(name)->text(); }
    // isHidden() reads the widget's own flag. isVisible() would also need all its parents to be on
    // screen, which has nothing to do with the gateway's state.
    bool shown(const char* name) { return !child(name)->isHidden(); }
};

TEST_F(GatewayPanels, SaveWritesBothGatewaysAndChecksThemAgain) {
    // No two texts are alike, so a value saved under the wrong key is noticed.
    const struct {
        const char *field, *key, *text;
    } rows[] = {
        {"sms_gateway", "SMSgateway", "sms@gw.example"},
        {"sms_format", "SMSfmat", "#|P|M"},
        {"sms_pin", "SMSpin", "4711"},
        {"sms_value1", "SMSv1", "a"},
        {"sms_value2", "SMSv2", "b"},
        {"sms_value3", "SMSv3", "c"},
        {"Fax_gateway", "FAXgateway", "fax@gw.example"},
        {"fax_format", "FAXfmat", "#S"},
        {"fax_value1", "FAXv1", "x"},
        {"fax_value2", "FAXv2", "y"},
        {"fax_value3", "FAXv3", "z"},
    };
    for (const auto& r : rows)
        type(r.field, QLatin1String(r.text));
    child<QCheckBox>("support_sms")->click();
    click("useroptions_save");

    for (const auto& r : rows)
        EXPECT_EQ(value(QStringLiteral("SP"), QLatin1String(r.key)), QLatin1String(r.text))
            << r.key;
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("SMS")), QStringLiteral("true"));
    // The fax has no PIN, so only the SMS gateway is usable; the fax, not switched on, is off
    // rather than in error.
    EXPECT_EQ(state("sms_status"), QStringLiteral("On"));
    EXPECT_TRUE(shown("sms_configured"));
    EXPECT_EQ(state("fax_status"), QStringLiteral("Off"));
    // The label follows the switch at once, without a save. The missing PIN counts only while the
    // gateway is on: off gives "Off", on gives "Error".
    child<QCheckBox>("support_fax")->click();
    EXPECT_EQ(state("fax_status"), QStringLiteral("Error"));
    EXPECT_FALSE(child("fax_status")->toolTip().isEmpty());
    EXPECT_FALSE(shown("fax_configured"));

    // Swaps the two cases: the fax gets its PIN and the SMS gateway loses its own. After the save
    // the states must have changed places, so neither gateway can be reading the other's PIN.
    type("fax_pin", QStringLiteral("99"));
    type("sms_pin", QString());
    click("useroptions_save");
    EXPECT_EQ(state("sms_status"), QStringLiteral("Error"));
    EXPECT_FALSE(shown("sms_configured"));
    EXPECT_EQ(state("fax_status"), QStringLiteral("On"));
    EXPECT_TRUE(shown("fax_configured"));
    // Panels reopened later show the same state.
    window.hide_panel();
    window.open_support(true);
    EXPECT_EQ(state("fax_status"), QStringLiteral("On"));
}

TEST_F(GatewayPanels, MobileAddressAsPinLocksPinAndFormat) {
    // Both fields start with texts of their own, so the checks after the click show that the mode
    // replaces them and does not just fill empty fields.
    type("fax_pin", QStringLiteral("1234"));
    type("fax_format", QStringLiteral("#S"));
    QCheckBox* epin = child<QCheckBox>("fax_emailaspin");
    epin->click();
    EXPECT_EQ(text("fax_pin"), QStringLiteral("ann@phone.example"));
    EXPECT_EQ(text("fax_format"), QStringLiteral("N/A"));
    EXPECT_TRUE(child<QLineEdit>("fax_pin")->isReadOnly());
    EXPECT_TRUE(child<QLineEdit>("fax_format")->isReadOnly());

    click("useroptions_save");
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("FAXepin")), QStringLiteral("true"));
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("FAXpin")),
              QStringLiteral("ann@phone.example"));
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("FAXfmat")), QStringLiteral("N/A"));
    // Reopened, the mode still holds the fields and follows a changed mobile address.
    engine.settings.me_mobile = QStringLiteral("ann@new-phone.example");
    window.hide_panel();
    window.open_support(true);
    EXPECT_TRUE(child<QLineEdit>("fax_pin")->isReadOnly());
    EXPECT_EQ(text("fax_pin"), QStringLiteral("ann@new-phone.example"));

    // Leaving the mode unlocks both fields but leaves the address in the PIN; the "1234" typed at
    // the start does not come back. A new PIN has to be typed before the save.
    child<QCheckBox>("fax_emailaspin")->click();
    EXPECT_FALSE(child<QLineEdit>("fax_pin")->isReadOnly());
    EXPECT_FALSE(child<QLineEdit>("fax_format")->isReadOnly());
    EXPECT_EQ(text("fax_pin"), QStringLiteral("ann@new-phone.example"));
    type("fax_pin", QStringLiteral("5678"));
    click("useroptions_save");
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("FAXepin")), QStringLiteral("false"));
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("FAXpin")), QStringLiteral("5678"));
}

TEST_F(GatewayPanels, LoadSmsFileReadsTheWordListAndKeepsItOnFailure) {
    EXPECT_EQ(state("sms_file"), QStringLiteral("Empty"));
    const QString path = home.file(QStringLiteral("words.txt"));
    write_lines(path, {QStringLiteral("u=you"), QStringLiteral("thx=thanks")});
    QString answer = path;
    // Sets the path that the file dialog will hand back, so it must be in place before the click
    // that opens the dialog.
    ui.script.answers = {answer};

    click("sms_loadfile");
    const QStringList words{QStringLiteral("u=you"), QStringLiteral("thx=thanks")};
    EXPECT_EQ(engine.settings.sms_list, words);
    EXPECT_EQ(state("sms_file"), path);
    click("useroptions_save");
    EXPECT_EQ(value(QStringLiteral("SP"), QStringLiteral("SMSFile")), path);
    EXPECT_EQ(engine.settings.sms_list, words); // read again by the save's read-back

    answer.clear(); // cancelled
    // An empty path is how a cancelled dialog looks to the panel. It must end the load quietly,
    // without a message.
    ui.script.answers = {answer};
    click("sms_loadfile");
    answer = home.file(QStringLiteral("missing.txt"));
    ui.script.answers = {answer};
    click("sms_loadfile");
    // Exactly one message after two attempts: the missing file was reported and the cancelled
    // dialog was not.
    EXPECT_EQ(ui.boxes, QStringList{QStringLiteral("Could not read the SMS file ") + answer});
    EXPECT_EQ(engine.settings.sms_list, words);
    // The word list and the file name are kept together. If a failed load changed only the name,
    // the next save would store a path that does not match the words in use.
    EXPECT_EQ(engine.settings.support_smsfile, path);
    EXPECT_EQ(state("sms_file"), path);
}

TEST_F(GatewayPanels, StateSignalReachesEveryListenerAndOutlivesAClosedPanel) {
    int earlier = 0;
    QObject::connect(&engine.mail.events, &MailEvents::gateway_state_changed, [&] { ++earlier; });
    engine.settings.sms_gateway = QStringLiteral("sms@gw.example");
    engine.settings.sms_format = QStringLiteral("#M");
    engine.settings.sms_pin = QStringLiteral("1");
    {
        // Lives only inside this block, so the second check runs after the panel is gone.
        ui::GatewayPanels extra(engine.doors().gateways, ui.dialogs());
        extra.load();
        engine.mail.test_gateways();
        // One check raises the signal twice. The second check brings the count from 2 to 4, so
        // loading the extra panel added nothing, and closing it did not cut off the other
        // listener.
        EXPECT_EQ(earlier, 2);
        EXPECT_EQ(extra.findChild<QLabel*>(QStringLiteral("sms_status"))->text(),
                  QStringLiteral("On"));
    }
    engine.mail.test_gateways(); // the closed panel is skipped, the earlier listener still runs
    EXPECT_EQ(earlier, 4);
}

} // namespace
} // namespace orv::ui::test
