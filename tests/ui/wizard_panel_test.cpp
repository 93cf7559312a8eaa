// The install wizard in the real window, offscreen, as a new owner meets it: it opens by itself
// on a new data home, and is driven page by page through its buttons, with its back and exit
// rules and the panels it sends the owner to.
#include "fixture.h"

#include "ui/wizard_pad.h"
#include "ui/wizard_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>

namespace orv::ui::test {
namespace {

class Wizard : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.show();
        // Start-up asks for the wizard; it opens once start-up is over.
        QCoreApplication::processEvents();
    }

    // The wizard's own widget of that name (the Settings panel has a self-test group too).
    template <class W = QWidget> W* page_child(const char* name) {
        W* w = window.wizard_page()->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString text(const char* name) {
        if (auto* l = page_child<QLabel>(name)) return l->text();
        return QStringLiteral("<missing>");
    }
    bool shown(const char* name) {
        QWidget* w = page_child(name);
        return w && w->isVisible();
    }
    QString title() { return text("wiz_title"); }
    void fields(const QStringList& values) {
        for (int i = 0; i < int(values.size()); ++i)
            type(QByteArray("wiz_edit" + QByteArray::number(i + 1)).constData(), values[i]);
    }
    QString field(int n) {
        auto* e = child<QLineEdit>(QByteArray("wiz_edit" + QByteArray::number(n)).constData());
        return e ? e->text() : QStringLiteral("<missing>");
    }
    void next() { click("wiz_next"); }
    void choose_device(const QString& name) {
        auto* list = child<QListWidget>("wiz_cmdsbox");
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << qPrintable(name);
        list->setCurrentItem(found[0]);
    }
    bool wizard_in_front() {
        return window.findChild<QStackedWidget*>("main_tabset")->currentWidget() ==
               window.wizard_page();
    }
    // Every button the page shows lies inside the window: none is cut off.
    void expect_buttons_inside() {
        const QRect area = window.rect();
        for (QAbstractButton* b : window.wizard_page()->findChildren<QAbstractButton*>()) {
            if (!b->isVisible()) continue;
            const QRect r(b->mapTo(&window, QPoint(0, 0)), b->size());
            EXPECT_TRUE(area.contains(r)) << qPrintable(b->objectName() + " " + b->text());
        }
    }
    QStringList home_files() {
        QStringList out;
        QDirIterator it(home.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }
};

TEST_F(Wizard, ANewDataHomeOpensOnTheWelcomePageWithCheckingHeld) {
    ASSERT_TRUE(installer.wizard.open());
    EXPECT_TRUE(wizard_in_front());
    EXPECT_EQ(title(), "Welcome New User!");
    EXPECT_TRUE(shown("wiz_terms"));
    EXPECT_TRUE(shown("wiz_accept"));
    EXPECT_TRUE(shown("wiz_decline"));
    EXPECT_FALSE(shown("wiz_next"));
    EXPECT_FALSE(shown("wiz_last"));
    EXPECT_FALSE(engine.task_timer.isActive());
    EXPECT_TRUE(engine.displays.status_line.startsWith("Welcome - Thank you for purchasing"));
    expect_buttons_inside();

    // The buttons that open a panel by its index and docking do nothing; the logs still open,
    // and closing them shows the wizard again.
    show_menu();
    button(QStringLiteral("Personal"))->click();
    EXPECT_TRUE(wizard_in_front());
    child<QAbstractButton>("dock")->click();
    EXPECT_FALSE(window.docked());
    show_menu();
    button(QStringLiteral("Logs"))->click();
    EXPECT_FALSE(wizard_in_front());
    window.hide_panel();
    EXPECT_TRUE(wizard_in_front());
}

TEST_F(Wizard, PageByPageEachLeavingPageIsSavedAndReadBack) {
    Settings& s = engine.settings;
    s.POP_port.clear();
    s.SMTP_port.clear();
    click("wiz_accept");
    EXPECT_EQ(title(), "Setting Up Your Personal Data");
    EXPECT_EQ(text("wiz_lbl1"), "Your Full Name");
    EXPECT_EQ(text("wiz_step"), "Step 1 of 6");
    EXPECT_FALSE(child("wiz_edit4")->isEnabled()); // no caption: grey
    expect_buttons_inside();
    fields({"Jane Doe", "jane@doe.example", "jane.mobile@doe.example"});
    next();
    EXPECT_EQ(value("SYS", "mymail"), "jane@doe.example");
    EXPECT_EQ(s.me_name, "Jane Doe");

    EXPECT_EQ(title(), "Setting Up Your Assistant`s Data");
    EXPECT_EQ(text("wiz_lbl3"), "Your Assistant`s Security Code");
    fields({"Sally", "sally@doe.example", "1234"});
    next();
    EXPECT_EQ(value("SYS", "agentmail"), "sally@doe.example");

    EXPECT_EQ(title(), "Setting Up Your POP3 Server Data");
    EXPECT_EQ(field(2), "110"); // an empty port shows the usual one
    EXPECT_EQ(child<QLineEdit>("wiz_edit4")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QCheckBox>("wiz_optionbox")->text(),
              "Check this box if using a DSL/ Cable connection");
    EXPECT_TRUE(shown("wiz_security"));
    EXPECT_TRUE(shown("wiz_test_connection"));
    EXPECT_TRUE(window.panel(Panel::Server)
                    ->findChild<QWidget*>("server_pop")
                    ->property("marked")
                    .toBool());
    expect_buttons_inside();
    fields({"pop.doe.example", "995", "sally", "pop-secret"});
    child<QComboBox>("wiz_security")->setCurrentText("SSL/TLS");
    // Back saves the page it leaves as well.
    click("wiz_last");
    EXPECT_EQ(title(), "Setting Up Your Assistant`s Data");
    EXPECT_EQ(value("Pop3", "ServerName"), "pop.doe.example");
    EXPECT_EQ(s.POP_security, "SSL/TLS");
    EXPECT_NE(value("Pop3", "ServerPassword"), "pop-secret"); // protected as the panel does
    next();
    EXPECT_EQ(field(1), "pop.doe.example");
    next();

    EXPECT_EQ(title(), "Setting Up Your SMTP Server Data");
    EXPECT_EQ(field(2), "25");
    EXPECT_TRUE(shown("wiz_note")); // "* Optional field or setting"
    fields({"smtp.doe.example", "587", "sally", "smtp-secret"});
    child<QCheckBox>("wiz_optionbox")->setChecked(true);
    next();
    EXPECT_EQ(s.SMTP_AuthType, 1);
    EXPECT_EQ(value("Smtp", "SMTPName"), "smtp.doe.example");

    EXPECT_EQ(title(), "Setting Up Orvane for PDA Access");
    EXPECT_TRUE(shown("wiz_cmds"));
    EXPECT_EQ(items("wiz_cmdsbox"),
              QStringList({"PC", "Laptop", "Blackberry", "Palm", "Cell Phone", "Other"}));
    choose_device("Laptop");
    child<QCheckBox>("wiz_readplaintext")->setChecked(true);
    next();
    EXPECT_EQ(engine.labels.chosen_set, 2);
    EXPECT_EQ(value("CMD", "cset"), "2");
    EXPECT_EQ(value("CT", "PlainText"), "true");
    // The labels in force are ShortOnes', and stay so through the wizard's saves.
    EXPECT_EQ(engine.labels.ISA("rpy"), "reply");

    // The self-test waits for its run: no next until it completes.
    EXPECT_TRUE(shown("etest_group"));
    EXPECT_FALSE(shown("wiz_next"));
    EXPECT_TRUE(shown("wiz_last"));
    EXPECT_EQ(text("etest_status1"), "*");
    expect_buttons_inside();
    // Back from the self-test lands on the POP3 page, not the device page.
    click("wiz_last");
    EXPECT_FALSE(shown("etest_group"));
    EXPECT_EQ(title(), "Setting Up Your POP3 Server Data");
    EXPECT_EQ(field(1), "pop.doe.example");
    EXPECT_EQ(value("Smtp", "SMTPName"), "smtp.doe.example"); // the SMTP page was not taken empty
    EXPECT_TRUE(shown("wiz_next"));

    // Exit from here keeps everything and starts checking.
    click("wiz_exit");
    EXPECT_FALSE(installer.wizard.open());
    EXPECT_FALSE(wizard_in_front());
    EXPECT_TRUE(engine.task_timer.isActive());
    EXPECT_EQ(engine.labels.ISA("rpy"), "reply");
    EXPECT_EQ(value("SYS", "username"), "Jane_Doe");
    show_menu();
    button(QStringLiteral("Personal"))->click();
    EXPECT_EQ(window.open_tab(), Panel::Me);
}

TEST_F(Wizard, ExitFromAnyPageKeepsWhatThePageHolds) {
    click("wiz_accept");
    next();
    fields({"Sally", "sally@doe.example", "9876"});
    click("wiz_exit");
    EXPECT_EQ(value("SYS", "agentcode"), "9876");
    EXPECT_TRUE(engine.task_timer.isActive());
    EXPECT_EQ(window.open_tab(), Panel::None);
    EXPECT_FALSE(window.wizard_pad()->isVisible());

    // "Reopen Install Wizard" on the Settings panel starts again at the welcome page.
    window.open_support(false);
    click("Support_doinstall");
    EXPECT_TRUE(installer.wizard.open());
    EXPECT_TRUE(wizard_in_front());
    EXPECT_EQ(title(), "Welcome New User!");
    EXPECT_FALSE(engine.task_timer.isActive());
    click("wiz_accept");
    EXPECT_EQ(text("wiz_step"), "Step 1 of 6");
}

TEST_F(Wizard, OtherKeepsTheLabelSetChosenBefore) {
    // PalmKeys, chosen and saved on the Cmds panel before.
    engine.labels.chosen_set = 6;
    engine.labels.SCL(6);
    engine.labels.load_set(false);
    engine.data_file.SCFG();
    click("wiz_accept");
    for (int i = 0; i < 4; ++i)
        next();
    ASSERT_EQ(title(), "Setting Up Orvane for PDA Access");
    choose_device("Other");
    next();
    EXPECT_EQ(engine.labels.chosen_set, 6);
    EXPECT_EQ(value("CMD", "cset"), "6");
}

TEST_F(Wizard, TheBackPadReturnsFromThePanelTheOwnerWasSentTo) {
    click("wiz_accept");
    next();
    next();
    ASSERT_EQ(title(), "Setting Up Your POP3 Server Data");
    click("wiz_topanel");
    EXPECT_EQ(window.open_tab(), Panel::Server);
    WizardPad* pad = window.wizard_pad();
    ASSERT_TRUE(pad->isVisible());
    EXPECT_TRUE(pad->text().contains("Click here to return to the Orvane Install Wizard"));
    EXPECT_TRUE(pad->text().contains("Step 3"));
    EXPECT_TRUE(window.rect().contains(pad->geometry()));
    // The owner still cannot wander off to other panels.
    show_menu();
    button(QStringLiteral("Company"))->click();
    EXPECT_EQ(window.open_tab(), Panel::Server);
    pad->click();
    EXPECT_FALSE(pad->isVisible());
    EXPECT_TRUE(wizard_in_front());
    EXPECT_EQ(title(), "Setting Up Your POP3 Server Data");

    // The dial-up shortcut of the next steps marks the connection frame until the pad.
    for (int i = 0; i < 3; ++i)
        next();                       // the device page starts the self-test
    installer.state.self_test_done(); // a mailbox visit completed it
    ASSERT_EQ(title(), "Next Steps...");
    EXPECT_EQ(text("wiz_completed"), SetupState::completion_text());
    button(QStringLiteral("Your Dial-up connection *"))->click();
    QWidget* frame = window.panel(Panel::Server)->findChild<QWidget*>("server_connection");
    EXPECT_EQ(window.open_tab(), Panel::Server);
    EXPECT_TRUE(frame->property("marked").toBool());
    pad->click();
    EXPECT_FALSE(frame->property("marked").toBool());
    // Next on the last page finishes: saved, checking on, the wizard gone.
    next();
    EXPECT_FALSE(installer.wizard.open());
    EXPECT_TRUE(engine.task_timer.isActive());
}

TEST_F(Wizard, DecliningTheTermsEndsTheProgramAndWritesNothing) {
    const QStringList before = home_files();
    QSignalSpy quit(&installer.wizard, &orv::Wizard::quit_requested);
    click("wiz_decline");
    EXPECT_EQ(quit.count(), 1);
    EXPECT_EQ(ui.boxes.value(ui.boxes.size() - 1),
              "You have opted to cancel the Orvane install, Orvane will now shut down");
    EXPECT_EQ(home_files(), before);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(Wizard, AHomeSetUpBeforeOpensNoWizard) {
    installer.wizard.exit();
    SetupState again_state;
    orv::test::TestEngine again(home, ui, again_state.ports(),
                                orv::test::fake_connections(dialer, watcher));
    QSignalSpy asked(&again.doors().window, &WindowDoor::wizard_requested);
    again.apply_system_changes = false;
    again.FormCreate();
    EXPECT_EQ(asked.count(), 0);
}

// The Settings panel: the remote test Assistant, and the self-test on a page of its own.
TEST_F(Wizard, TheSettingsPanelRunsTheSelfTestOnItsOwnPage) {
    installer.wizard.exit();
    window.open_support(false);
    type("support_etestmail", "guide@orvane.example");
    type("support_etestname", "Guide");
    type("support_etestcode", "77");
    click("support_setup_save");
    EXPECT_EQ(value("SP", "ETestMail"), "guide@orvane.example");
    EXPECT_EQ(value("SP", "ETestName"), "Guide");

    click("support_etest");
    EXPECT_EQ(window.panel_caption(), "Email Engine Test");
    EXPECT_TRUE(installer.state.self_test_shown());
    QWidget* page = window.findChild<QWidget*>("etest_page");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->findChild<QLabel*>("etest_row2")->text(), "SMTP server test");
    EXPECT_EQ(page->findChild<QLabel*>("etest_connection")->text(),
              "(Ready - internet connection detected)");
    installer.state.self_test_done(); // the next mailbox visit
    EXPECT_EQ(page->findChild<QLabel*>("etest_done")->text(), SetupState::completion_text());
    EXPECT_TRUE(page->findChild<QLabel*>("etest_done")->isVisible());
    click("support_etest");
    EXPECT_TRUE(installer.state.self_test_shown());
    window.hide_panel();
    EXPECT_FALSE(installer.state.self_test_shown());
}

// "Test connection" checks what the fields hold, and says so beside them.
TEST_F(Wizard, TestConnectionShowsItsFindingsBesideTheFields) {
    installer.wizard.exit();
    window.open_panel(Panel::Server);
    type("POP_host", QString());
    type("SMTP_host", QString());
    click("test_connection");
    QLabel* pop = window.panel(Panel::Server)->findChild<QLabel*>("test_connection_pop");
    QLabel* smtp = window.panel(Panel::Server)->findChild<QLabel*>("test_connection_smtp");
    ASSERT_TRUE(pop && smtp);
    EXPECT_TRUE(pop->isVisible());
    EXPECT_TRUE(pop->text().contains("settings: FAILED")) << qPrintable(pop->text());
    EXPECT_TRUE(smtp->text().contains("settings: FAILED")) << qPrintable(smtp->text());
    EXPECT_TRUE(child("test_connection")->isEnabled());
    // Nothing was saved by the check.
    EXPECT_EQ(engine.core.settings.POP_host, value("Pop3", "ServerName"));
}

} // namespace
} // namespace orv::ui::test
