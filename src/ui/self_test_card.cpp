/*
 * Builds the card that edits the self-test's remote address, name and code, reopens the install
 * wizard and asks for the engine test. The edits are bound to Settings members through fields_,
 * filled whenever the card is shown and written back by save().
 */
#include "ui/self_test_card.h"

#include "assist/doors/doors.h"
#include "setup/installer.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

SelfTestCard::SelfTestCard(Installer& installer, const Doors& doors, QWidget* parent)
    : QFrame(parent), installer_(installer), door_(doors.support) {
    setObjectName(QStringLiteral("support_setup"));
    QVBoxLayout* v = make_card(this, QStringLiteral("Install wizard and e-mail engine test"));

    QFormLayout* form = caption_form();
    QLineEdit* mail = fields_.text(form, QStringLiteral("Remote test Assistant"),
                                   "support_etestmail", &Settings::support_etestmail);
    mail->setPlaceholderText(QStringLiteral("its e-mail address; empty sends no fourth message"));
    fields_.text(form, QStringLiteral("Its name"), "support_etestname",
                 &Settings::support_etestname);
    QLineEdit* code = fields_.text(form, QStringLiteral("Its security code"), "support_etestcode",
                                   &Settings::support_etestcode);
    // Masks the code on screen only; the edit's text is still the real value.
    code->setEchoMode(QLineEdit::Password);
    v->addLayout(form);

    auto* row = new QHBoxLayout;
    auto* reopen = named_button(QStringLiteral("Reopen Install Wizard"), "Support_doinstall");
    connect(reopen, &QPushButton::clicked, this,
            [this] { guarded(door_, [this] { installer_.wizard.reopen(); }); });
    row->addWidget(reopen);
    auto* test = named_button(QStringLiteral("Email Engine Test"), "support_etest");
    test->setToolTip(QStringLiteral("Sends four test messages and has the next mail check read "
                                    "the one the Assistant sent itself"));
    // The click is passed on as the card's own signal, so the test itself is started by whoever
    // listens.
    connect(test, &QPushButton::clicked, this, &SelfTestCard::test_requested);
    row->addWidget(test);
    row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "support_setup_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &SelfTestCard::save);
    row->addWidget(save_btn);
    v->addLayout(row);
}

// Refilling at each showing picks up settings changed elsewhere, and drops edits that were typed
// but not saved.
void SelfTestCard::showEvent(QShowEvent* event) {
    load();
    QFrame::showEvent(event);
}

void SelfTestCard::load() {
    fields_.load(door_.settings());
}

void SelfTestCard::save() {
    // The copy of the current settings keeps the values this card does not edit. When the door
    // returns false there is no reload, so what was typed stays for another try.
    guarded(door_, [this] {
        Settings edited = door_.settings();
        fields_.store(edited);
        if (door_.save(edited)) load();
    });
}

} // namespace orv::ui
