/*
 * Builds the form for the owner's name and addresses and carries it to and from the settings. The
 * constructor ties each edit to a Settings member through fields_; load() fills the edits from the
 * door, and save() writes them into a copy of the current settings that the door then stores. An
 * accepted save refills the form before it emits saved(), so listeners run when the form already
 * shows the stored values.
 */
#include "ui/me_panel.h"

#include "assist/doors/me_door.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

QFrame* later_texts_card(const char* name) {
    auto [f, v] = card(QStringLiteral("Introduction and business card"));
    f->setObjectName(QLatin1String(name));
    auto* note = label(QStringLiteral("Not available yet: these texts are kept with the task "
                                      "texts, which this version cannot edit here."),
                       nullptr, "empty_hint");
    note->setWordWrap(true);
    v->addWidget(note);
    auto* h = new QHBoxLayout;
    for (const char* placeholder : {"Introduction", "Business card"}) {
        // These editors are not bound through fields_, so load() and save() pass them by.
        auto* t = new QPlainTextEdit;
        t->setPlaceholderText(QLatin1String(placeholder));
        t->setFixedHeight(64);
        h->addWidget(t);
    }
    v->addLayout(h);
    // Disabling the frame disables the note and both editors inside it too.
    f->setEnabled(false);
    return f;
}

MePanel::MePanel(MeDoor& door, QWidget* parent)
    : PanelFrame(QStringLiteral("me"), QStringLiteral("Personal data"), parent), door_(door) {
    auto [who, who_form] = form_card(QStringLiteral("Owner"));
    // Kept as a member because save() has to clear this edit when the door refuses the name.
    me_name_ = fields_.text(who_form, QStringLiteral("First and last name"), "me_name",
                            &Settings::me_name);
    me_name_->setToolTip(QStringLiteral("Replies are signed with it: a real first and last name"));
    fields_.text(who_form, QStringLiteral("Nickname"), "me_nick", &Settings::me_nick);
    fields_.text(who_form, QStringLiteral("Homepage"), "me_homepage", &Settings::me_homepage);
    fields_.text(who_form, QStringLiteral("Infopage"), "me_infopage", &Settings::me_infopage);
    body()->addWidget(who);

    auto [mail, mail_form] = form_card(QStringLiteral("Addresses"));
    fields_.text(mail_form, QStringLiteral("Rply Email"), "me_email", &Settings::me_email);
    fields_.text(mail_form, QStringLiteral("Fwd all mail to"), "me_fwd", &Settings::me_fwd);
    fields_.text(mail_form, QStringLiteral("Mobile Device Email"), "me_mobile",
                 &Settings::me_mobile);
    fields_.text(mail_form, QStringLiteral("SMS Address"), "me_sms", &Settings::me_sms);
    body()->addWidget(mail);

    body()->addWidget(later_texts_card("me_texts"));
    body()->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "me_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &MePanel::save);
    row->addWidget(save_btn);
    body()->addLayout(row);
}

void MePanel::load() {
    fields_.load(door_.settings());
}

void MePanel::save() {
    guarded(door_, [this] {
        // Starting from the current settings keeps every value this form has no edit for.
        Settings edited = door_.settings();
        fields_.store(edited);
        const MeDoor::Saved result = door_.save(edited);
        // A refused name empties that edit only. The other edits keep what was typed, since the
        // return below skips the reload, and saved() is not emitted.
        if (result == MeDoor::Saved::NameRefused) me_name_->clear();
        if (result != MeDoor::Saved::Yes) return;
        // The read that ends every save applies the read rules; show what is now in force.
        load();
        Q_EMIT saved();
    });
}

} // namespace orv::ui
