/*
 * Lets the owner edit the two mail accounts and the way the computer connects, and try them out
 * before saving. Values travel in a circle: load() fills the widgets from the door's settings,
 * edited() lays the widgets' contents over a copy of those settings, and save() hands that copy to
 * the door and loads again. The connection test works on the same copy. Widgets that belong to the
 * account are also gathered in account_, which load() enables or disables as one.
 */
#include "ui/server_panel.h"

#include "assist/doors/server_door.h"
#include "ui/connection_test.h"
#include "ui/dial_panel.h"
#include "ui/security_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

ServerPanel::ServerPanel(ServerDoor& door, QWidget* parent)
    : PanelFrame(QStringLiteral("server"), QStringLiteral("Mail servers and connection"), parent),
      door_(door) {
    auto* ports = new QIntValidator(1, 65535, this);
    // Pointers to members tie each field to the setting it edits, so one lambda can build both
    // accounts.
    struct Account {
        const char *host_name, *port_name, *user_name, *password_name;
        QString Settings::*host;
        QString Settings::*port;
        QString Settings::*user;
        QString Settings::*password;
    };
    // Adds four rows and enters them in account_, so that load() locks them with the rest. The
    // port field is returned because security_combo() needs it for its suggestion.
    auto account = [&](QFormLayout* form, const Account& a) {
        QLineEdit* h = fields_.text(form, QStringLiteral("Host"), a.host_name, a.host);
        QLineEdit* n = fields_.text(form, QStringLiteral("Port"), a.port_name, a.port);
        n->setValidator(ports);
        n->setMaximumWidth(90);
        QLineEdit* u = fields_.text(form, QStringLiteral("User"), a.user_name, a.user);
        QLineEdit* w = fields_.text(form, QStringLiteral("Password"), a.password_name, a.password);
        w->setEchoMode(QLineEdit::Password);
        account_.insert(account_.end(), {h, n, u, w});
        return n;
    };

    auto [pop, pop_form] = form_card(QStringLiteral("Incoming mail (POP3)"));
    pop->setObjectName(QStringLiteral("server_pop"));
    QLineEdit* pop_port = account(pop_form, {"POP_host", "POP_port", "POP_userID", "pop_password",
                                             &Settings::POP_host, &Settings::POP_port,
                                             &Settings::POP_userID, &Settings::pop_password});
    security_combo(pop_form, "POP_security", pop_security_, pop_port, &Settings::POP_security);
    QLineEdit* max_size = fields_.text(pop_form, QStringLiteral("Largest message (MB)"),
                                       "POP_maxsize", &Settings::POP_maxsize);
    max_size->setValidator(new QIntValidator(1, 2000, this));
    max_size->setMaximumWidth(90);
    max_size->setToolTip(
        QStringLiteral("Larger messages are not fetched; you get a notice naming them instead"));

    auto [smtp, smtp_form] = form_card(QStringLiteral("Outgoing mail (SMTP)"));
    smtp->setObjectName(QStringLiteral("server_smtp"));
    QLineEdit* smtp_port = account(
        smtp_form, {"SMTP_host", "SMTP_port", "SMTP_userID", "SMTP_password", &Settings::SMTP_host,
                    &Settings::SMTP_port, &Settings::SMTP_userID, &Settings::SMTP_password});
    auth_ = new QComboBox;
    auth_->setObjectName(QStringLiteral("SMTP_AuthType"));
    // The positions in this list are the values of SMTP_AuthType: load() and edited() translate by
    // index, so a new entry or another order means changing both.
    auth_->addItems({QStringLiteral("None"), QStringLiteral("Simple Login")});
    smtp_form->addRow(QStringLiteral("Authentication"), auth_);
    account_.push_back(auth_);
    security_combo(smtp_form, "SMTP_security", smtp_security_, smtp_port, &Settings::SMTP_security);

    // One test object spreads its widgets over the panel: findings at the foot of each server's
    // card, the button in the bottom row.
    test_ = new ConnectionTest(door_.streams(), QStringLiteral("test_connection"), this);
    pop_form->addRow(test_->findings(ServerFinding::Server::Pop3));
    smtp_form->addRow(test_->findings(ServerFinding::Server::Smtp));
    // Runs on edited(), the fields as they stand, so an account can be tried without saving it
    // first.
    connect(test_, &ConnectionTest::requested, this,
            [this] { guarded(door_, [this] { test_->run(edited()); }); });

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    cards->addWidget(pop, 1, Qt::AlignTop);
    cards->addWidget(smtp, 1, Qt::AlignTop);
    body()->addLayout(cards);

    auto [conn, conn_form] = form_card(QStringLiteral("Connection"));
    conn->setObjectName(QStringLiteral("server_connection"));
    connect_ = new QComboBox;
    connect_->setObjectName(QStringLiteral("Server_connect"));
    conn_form->addRow(QStringLiteral("Dial-up entry"), connect_);
    dsl_ = new QCheckBox(QStringLiteral("DSL "));
    dsl_->setObjectName(QStringLiteral("Server_DSL"));
    dsl_->setToolTip(QStringLiteral("The computer has a standing connection (broadband)"));
    conn_form->addRow(QString(), dsl_);
    connect(dsl_, &QCheckBox::toggled, this, &ServerPanel::show_dsl);
    // The size limit and the dial button are not in this list, so they stay usable while the
    // account is locked.
    account_.insert(account_.end(), {connect_, dsl_});
    dial_ = named_button(QStringLiteral("Dial connection"), "server_dial");
    dial_->setToolTip(QStringLiteral("The chosen dial-up entry, its state and the server log"));
    conn_form->addRow(QString(), dial_);
    body()->addWidget(conn);
    dial_panel_ = new DialPanel(door_, this);
    // The dial panel is loaded afresh on each click, before it shows; raise() matters when it is
    // already open but covered.
    connect(dial_, &QPushButton::clicked, this, [this] {
        dial_panel_->load();
        dial_panel_->show();
        dial_panel_->raise();
    });
    body()->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addWidget(test_->button());
    row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "server_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &ServerPanel::save);
    row->addWidget(save_btn);
    body()->addLayout(row);
}

// Adds the security row and links it to the port field. Both handlers keep a reference to choice,
// so it must live as long as the widgets: pass a member of the panel, not a local.
QComboBox* ServerPanel::security_combo(QFormLayout* form, const char* name, SecurityChoice& choice,
                                       QLineEdit* port, QString Settings::*field) {
    QComboBox* c = security_box(name);
    form->addRow(QStringLiteral("Security"), c);
    account_.push_back(c);
    choice = {c, port, field, false};
    // The port's usual protection is only a suggestion; it never overrides the owner's pick.
    connect(c, &QComboBox::activated, this, [&choice] { choice.by_hand = true; });
    // textEdited and activated come from the user's own actions, not from setText() or
    // setCurrentText(). Loading therefore triggers no suggestion, and a suggestion does not count
    // as a pick by hand. Typing 995 into an empty field asks three times, for 9, 99 and 995,
    // unless the owner has picked.
    connect(port, &QLineEdit::textEdited, this, [&choice] {
        if (!choice.by_hand) choice.combo->setCurrentText(port_security(choice.port));
    });
    return c;
}

// The dial-up list needs two things at once: no standing connection and an editable account.
// Switching DSL off shows the button again but does not reopen a dial panel that was hidden.
void ServerPanel::show_dsl(bool on) {
    connect_->setEnabled(!on && door_.account_editable());
    // A standing connection dials nothing.
    dial_->setVisible(!on);
    if (on) dial_panel_->hide();
}

void ServerPanel::load() {
    const Settings& s = door_.settings();
    fields_.load(s);
    // Comes after fields_.load(), since show_security() is handed the port field too. Its result
    // restores whether the stored choice counts as the owner's own.
    for (SecurityChoice* c : {&pop_security_, &smtp_security_}) {
        c->by_hand = show_security(c->combo, s.*c->field, c->port);
    }
    // A stored value other than 1 shows as None, and edited() writes it back as 0.
    auth_->setCurrentIndex(s.SMTP_AuthType == 1 ? 1 : 0);

    connect_->clear();
    connect_->addItems(door_.dialup_entries());
    // The stored index may point past the entries the computer has now: 3 with three entries
    // selects nothing (-1).
    connect_->setCurrentIndex(s.Server_connect < connect_->count() ? s.Server_connect : -1);
    dsl_->setChecked(s.Server_DSL);

    const bool editable = door_.account_editable();
    for (QWidget* w : account_)
        w->setEnabled(editable);
    // Called directly because toggled is silent when setChecked() changes nothing, and after the
    // loop because the loop enables the dial-up list without regard to DSL.
    show_dsl(s.Server_DSL);
    test_->clear();
}

// Starts from the door's current settings, so values this panel does not show pass through
// unchanged.
Settings ServerPanel::edited() const {
    Settings s = door_.settings();
    fields_.store(s);
    s.POP_security = pop_security_.combo->currentText();
    s.SMTP_security = smtp_security_.combo->currentText();
    s.SMTP_AuthType = auth_->currentIndex() == 1 ? 1 : 0;
    s.Server_connect = connect_->currentIndex();
    s.Server_DSL = dsl_->isChecked();
    return s;
}

// When the door returns false, the typed values stay on screen and saved is not emitted. On
// success the panel reloads before the signal, so a listener finds it showing the stored settings.
void ServerPanel::save() {
    guarded(door_, [this] {
        const Settings s = edited();
        if (!door_.save(s)) return;
        load();
        Q_EMIT saved();
    });
}

} // namespace orv::ui
