/*
 * Tests the server panel of a started window: the POP and SMTP accounts, the security choice of
 * each, and the connection to dial. The tests put values into the engine's settings, open the
 * panel, change fields as the owner would and click its buttons. Results are checked in the data
 * file, in the settings after a new read with RCFG, and in the widgets. A panel that is already
 * open is hidden and opened again where it has to show a changed state.
 */
#include "fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace orv::ui::test {
namespace {

class ServerPanel : public StartedWindowFixture {
protected:
    void open() { window.open_panel(Panel::Server); }
    QComboBox* combo(const char* name) { return child<QComboBox>(name); }
    // The owner's own pick, as a click in the list makes it.
    void pick(const char* name, const QString& text) {
        // In a list that cannot be edited, a text that matches no entry leaves the selection as it
        // was, so the names passed in must match the entries exactly.
        QComboBox* c = combo(name);
        c->setCurrentText(text);
        // Qt raises activated() only for a choice made by the user, not for setCurrentText(), so
        // it is emitted by hand. Without it the panel could not tell the owner's pick from a value
        // it filled in itself.
        Q_EMIT c->activated(c->currentIndex());
    }
    // The owner typing into a field.
    void edit(const char* name, const QString& text) {
        QLineEdit* e = child<QLineEdit>(name);
        e->setText(text);
        // setText() does not raise textEdited() either, and the port suggestions depend on telling
        // typing from filling in.
        Q_EMIT e->textEdited(text);
    }
};

TEST_F(ServerPanel, ShowsTheAccountsAndSaveWritesThemWithPasswordsNeverInClear) {
    Settings& s = engine.settings;
    s.POP_host = QStringLiteral("pop.example.com");
    s.POP_port = QStringLiteral("110");
    s.POP_userID = QStringLiteral("ann");
    s.pop_password = QStringLiteral("pop-secret");
    s.SMTP_host = QStringLiteral("smtp.example.com");
    s.SMTP_port = QStringLiteral("25");
    s.SMTP_userID = QStringLiteral("ann-out");
    s.SMTP_password = QStringLiteral("smtp-secret");
    // The setting is a number while the list shows names: 1 appears as "Simple Login", and the
    // later pick of "None" is stored as "0".
    s.SMTP_AuthType = 1;
    open();
    EXPECT_EQ(window.panel_caption(), QStringLiteral("Server"));
    EXPECT_EQ(child<QLineEdit>("POP_host")->text(), QStringLiteral("pop.example.com"));
    EXPECT_EQ(child<QLineEdit>("SMTP_userID")->text(), QStringLiteral("ann-out"));
    EXPECT_EQ(combo("SMTP_AuthType")->currentText(), QStringLiteral("Simple Login"));
    for (const char* name : {"pop_password", "SMTP_password"})
        EXPECT_EQ(child<QLineEdit>(name)->echoMode(), QLineEdit::Password) << name;

    type("POP_host", QStringLiteral("mail.example.org"));
    type("POP_port", QStringLiteral("1110"));
    type("POP_userID", QStringLiteral("bob"));
    type("pop_password", QStringLiteral("new-pop-secret"));
    type("SMTP_host", QStringLiteral("out.example.org"));
    type("SMTP_port", QStringLiteral("587"));
    type("SMTP_userID", QStringLiteral("bob-out"));
    type("SMTP_password", QStringLiteral("new-smtp-secret"));
    pick("SMTP_AuthType", QStringLiteral("None"));
    // Nothing above sets this limit, so 50 is what the started engine already holds.
    EXPECT_EQ(child<QLineEdit>("POP_maxsize")->text(), QStringLiteral("50"));
    type("POP_maxsize", QStringLiteral("20"));
    click("server_save");

    const struct {
        const char *section, *key, *stored;
    } file[] = {
        {"Pop3", "ServerName", "mail.example.org"},
        {"Pop3", "ServerPort", "1110"},
        {"Pop3", "ServerUser", "bob"},
        {"Pop3", "MaxMessageMB", "20"},
        {"Smtp", "SMTPName", "out.example.org"},
        {"Smtp", "SMTPPort", "587"},
        {"Smtp", "SMTPUser", "bob-out"},
        {"Smtp", "SMTPtype", "0"},
    };
    for (const auto& f : file)
        EXPECT_EQ(value(QLatin1String(f.section), QLatin1String(f.key)), QLatin1String(f.stored))
            << f.key;
    const QString stored_pop = value(QStringLiteral("Pop3"), QStringLiteral("ServerPassword"));
    const QString stored_smtp = value(QStringLiteral("Smtp"), QStringLiteral("SMTPPassword"));
    // Needed beside the next check, since an empty value would also pass for one that does not
    // contain the password.
    EXPECT_FALSE(stored_pop.isEmpty());
    EXPECT_FALSE(stored_pop.contains(QStringLiteral("new-pop-secret")));
    EXPECT_FALSE(stored_smtp.contains(QStringLiteral("new-smtp-secret")));
    EXPECT_EQ(trace().first(), QStringLiteral("SS --> SCFG"));
    EXPECT_EQ(trace().last(), QStringLiteral("SS <-- SCFG"));
    // Every password used in this test contains this word, so one search covers the old and the
    // new ones.
    EXPECT_FALSE(trace().join(u'\n').contains(QStringLiteral("secret")));

    // What the read that ends the save brought back is what the panel shows.
    engine.data_file.RCFG();
    // The typed text comes back after a new read, so the stored form has to be reversible: a
    // one-way digest would fail here.
    EXPECT_EQ(s.pop_password, QStringLiteral("new-pop-secret"));
    EXPECT_EQ(s.SMTP_password, QStringLiteral("new-smtp-secret"));
    EXPECT_EQ(s.SMTP_AuthType, 0);
    EXPECT_EQ(child<QLineEdit>("SMTP_password")->text(), QStringLiteral("new-smtp-secret"));
}

TEST_F(ServerPanel, EverySecurityChoiceRoundTripsThroughTheDataFile) {
    open();
    // From the second round on, the file still holds the previous choice, so each save has to
    // replace a value and not just add one.
    for (const char* choice : {"None", "SSL/TLS", "STARTTLS"}) {
        pick("POP_security", QLatin1String(choice));
        pick("SMTP_security", QLatin1String(choice));
        click("server_save");
        EXPECT_EQ(value(QStringLiteral("Pop3"), QStringLiteral("ServerSecurity")),
                  QLatin1String(choice));
        EXPECT_EQ(value(QStringLiteral("Smtp"), QStringLiteral("SMTPSecurity")),
                  QLatin1String(choice));
        engine.data_file.RCFG();
        // The box still shows the pick itself. Closing and opening the panel makes it fill from
        // the settings that were just read.
        window.hide_panel();
        open();
        EXPECT_EQ(combo("POP_security")->currentText(), QLatin1String(choice));
        EXPECT_EQ(combo("SMTP_security")->currentText(), QLatin1String(choice));
    }
}

TEST_F(ServerPanel, APortSuggestsItsSecurityUntilTheOwnerPicksOne) {
    engine.settings.POP_port = QStringLiteral("110");
    engine.settings.POP_security = QStringLiteral("STARTTLS");
    engine.settings.SMTP_port = QStringLiteral("25");
    engine.settings.SMTP_security = QStringLiteral("None"); // an earlier pick of the owner
    open();
    // The saved pair of 110 and STARTTLS does not count as the owner's pick, so the choice still
    // follows the port: 995 gives SSL/TLS, and 110 brings STARTTLS back.
    edit("POP_port", QStringLiteral("995"));
    EXPECT_EQ(combo("POP_security")->currentText(), QStringLiteral("SSL/TLS"));
    edit("POP_port", QStringLiteral("110"));
    EXPECT_EQ(combo("POP_security")->currentText(), QStringLiteral("STARTTLS"));
    edit("SMTP_port", QStringLiteral("465"));
    EXPECT_EQ(combo("SMTP_security")->currentText(), QStringLiteral("None"));

    // From here the choice is the owner's, so the same 995 that gave SSL/TLS above now leaves
    // "None" alone.
    pick("POP_security", QStringLiteral("None"));
    edit("POP_port", QStringLiteral("995"));
    EXPECT_EQ(combo("POP_security")->currentText(), QStringLiteral("None"));
}

TEST_F(ServerPanel, ConnectionChoiceAndCloneAccounts) {
    engine.connectivity.entries = {QStringLiteral("Office ISP"), QStringLiteral("Backup ISP")};
    engine.settings.Server_DSL = false;
    // The index counts from zero, so 1 selects "Backup ISP", the second entry.
    engine.settings.Server_connect = 1;
    open();
    QComboBox* entries = combo("Server_connect");
    EXPECT_EQ(entries->currentText(), QStringLiteral("Backup ISP"));
    EXPECT_TRUE(entries->isEnabled());
    child<QCheckBox>("Server_DSL")->click();
    EXPECT_FALSE(entries->isEnabled());
    click("server_save");
    EXPECT_EQ(value(QStringLiteral("Conn"), QStringLiteral("isDSL")), QStringLiteral("true"));
    // Switching to DSL only disables the list. The chosen index is still saved, so the choice is
    // there if DSL is turned off again.
    EXPECT_EQ(value(QStringLiteral("Conn"), QStringLiteral("Connection")), QStringLiteral("1"));

    // A clone reads through the main Assistant's account: nothing of it is editable there.
    engine.roster_state.account_fields_enabled = false;
    window.hide_panel();
    open();
    for (const char* name : {"POP_host", "pop_password", "SMTP_port", "SMTP_AuthType",
                             "POP_security", "Server_DSL", "Server_connect"})
        EXPECT_FALSE(child(name)->isEnabled()) << name;
}

TEST_F(ServerPanel, DialConnectionShowsTheChosenEntryAndHangsUp) {
    Settings& s = engine.settings;
    s.Server_DSL = true;
    open();
    // isVisibleTo() asks whether the button would show along with the window, so the state of the
    // window itself does not matter.
    EXPECT_FALSE(child("server_dial")->isVisibleTo(&window));
    child<QCheckBox>("Server_DSL")->click();
    EXPECT_TRUE(child("server_dial")->isVisibleTo(&window));
    s.Server_connect = 1;
    click("server_dial");
    EXPECT_TRUE(child("dial_panel")->isVisible());
    EXPECT_EQ(child<QLabel>("dial_name")->text(), "Home");
    EXPECT_EQ(child<QLabel>("dial_phone")->text(), "555-0100");
    EXPECT_EQ(child<QLabel>("dial_state")->text(), "Disconnected");

    click("dial_dial");
    EXPECT_EQ(ui.boxes.last(), "Sorry - function current disabled.");
    s.dialup_mode = true;
    engine.connectivity.ras_state_text = "Connected";
    click("dial_hangup");
    // Exactly one call also proves that the earlier click on the dial button never reached the
    // dialer.
    EXPECT_EQ(dialer->calls, QStringList({"hang up Home"}));
    EXPECT_EQ(engine.core.logs.dial_text.lines().last(), "RAS Hangup [DHC] (1)");
}

} // namespace
} // namespace orv::ui::test
