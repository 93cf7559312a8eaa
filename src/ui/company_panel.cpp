/*
 * Shows the company settings as two cards of text fields and writes them back when Save is
 * pressed. The constructor binds each field to a member of Settings through fields_, so load() can
 * fill them all from the door's settings and save() can store them all into a copy. That copy
 * counts only once the door accepts it. A further field needs just a row in one of the two tables.
 */
#include "ui/company_panel.h"

#include "assist/doors/company_door.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

CompanyPanel::CompanyPanel(CompanyDoor& door, QWidget* parent)
    : PanelFrame(QStringLiteral("company"), QStringLiteral("Company details"), parent),
      door_(door) {
    struct Field {
        const char* caption;
        const char* name;
        // Pointer to the Settings member the field edits; it lets one loop bind every row of a
        // table.
        QString Settings::*field;
    };
    const Field address[] = {
        {"Company", "Co_name", &Settings::Co_name},
        {"Address 1", "co_address1", &Settings::co_address1},
        {"Address 2", "co_address2", &Settings::co_address2},
        {"City", "co_city", &Settings::co_city},
        {"State", "co_state", &Settings::co_state},
        {"Country", "co_country", &Settings::co_country},
        {"ZIP", "co_zip", &Settings::co_zip},
    };
    const Field contact[] = {
        {"Phone", "co_phone", &Settings::co_phone},  {"Fax", "co_fax", &Settings::co_fax},
        {"E-mail", "co_email", &Settings::co_email}, {"Web site", "co_web", &Settings::co_web},
        {"Logo URL", "co_logo", &Settings::co_logo}, {"Blank URL", "co_blank", &Settings::co_blank},
    };
    auto [card_a, form_a] = form_card(QStringLiteral("Address"));
    for (const Field& f : address)
        fields_.text(form_a, QLatin1String(f.caption), f.name, f.field);
    auto [card_c, form_c] = form_card(QStringLiteral("Contact and pictures"));
    for (const Field& f : contact)
        fields_.text(form_c, QLatin1String(f.caption), f.name, f.field);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    cards->addWidget(card_a, 1, Qt::AlignTop);
    cards->addWidget(card_c, 1, Qt::AlignTop);
    body()->addLayout(cards);
    body()->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "co_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &CompanyPanel::save);
    row->addWidget(save_btn);
    body()->addLayout(row);
}

void CompanyPanel::load() {
    fields_.load(door_.settings());
}

void CompanyPanel::save() {
    guarded(door_, [this] {
        // Starts from a copy of the current settings, so members without a field here keep their
        // values.
        Settings edited = door_.settings();
        fields_.store(edited);
        // Refused, the method returns before the reload, so the typed text is not overwritten and
        // saved() is not emitted.
        if (!door_.save(edited)) return;
        load();
        Q_EMIT saved();
    });
}

} // namespace orv::ui
