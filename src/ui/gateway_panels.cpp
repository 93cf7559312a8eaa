/*
 * Lays out the SMS and fax gateway settings as two pages of one stack and shows for each whether
 * the gateway is usable. Both pages come from gateway_card(), fed by a table of names and Settings
 * members, and each then adds the rows only it has. Editing goes through fields_: load() fills it,
 * and store() writes it into settings the caller owns and saves. After that save the caller is to
 * call saved(), which has the door check the gateways again. The state labels combine the door's
 * verdict with the enable boxes as they stand on the screen.
 */
#include "ui/gateway_panels.h"

#include "assist/doors/gateways_door.h"
#include "core/dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

// The %1 is filled in for each gateway with the letter that stands for the message: M on the SMS
// page, S on the fax page.
const char* const kTemplateHelp =
    "Subject template: _ a space, # the number, P the PIN, %1 the message, 1 2 3 the extra "
    "values; any other character as it stands";

// What differs between the two gateways in their shared rows: object names for the widgets and the
// Settings members they edit. A value's name and its member share an index in the two arrays of
// three.
struct GatewayFields {
    const char *enable_caption, *enable_name, *address_name, *format_name, *pin_name;
    const char* value_names[3];
    bool Settings::*enable;
    QString Settings::*address;
    QString Settings::*format;
    QString Settings::*pin;
    QString Settings::*values[3];
};

// The rows both gateways share; returns the card's body for the rows only one of them has.
QVBoxLayout* gateway_card(QStackedLayout* into, Bindings& fields, const QString& title,
                          const GatewayFields& g, const QChar data_letter, QLineEdit** format,
                          QLineEdit** pin, QCheckBox** enable) {
    auto [f, v] = card(title);
    *enable = fields.flag(v, QLatin1String(g.enable_caption), g.enable_name, g.enable);
    QFormLayout* form = caption_form();
    fields.text(form, QStringLiteral("Gateway address"), g.address_name, g.address);
    *format = fields.text(form, QStringLiteral("Format"), g.format_name, g.format);
    (*format)->setToolTip(QLatin1String(kTemplateHelp).arg(data_letter));
    *pin = fields.text(form, QStringLiteral("PIN"), g.pin_name, g.pin);
    // The captions count from 1 and the arrays from 0, so "Value 1" edits values[0].
    for (int i = 0; i < 3; ++i)
        fields.text(form, QStringLiteral("Value %1").arg(i + 1), g.value_names[i], g.values[i]);
    v->addLayout(form);
    into->addWidget(f);
    return v;
}

// The state label and the mark that shows while the gateway is usable.
void state_row(QVBoxLayout* v, const char* status_name, const char* ok_name, const QString& ok_hint,
               QLabel** status, QLabel** ok) {
    auto* row = new QHBoxLayout;
    row->addWidget(label(QStringLiteral("State:")));
    *status = label(QString(), status_name, "card_title");
    row->addWidget(*status);
    *ok = label(QString::fromUtf8("\u2714 ") + ok_hint, ok_name, "empty_hint");
    (*ok)->setToolTip(ok_hint);
    row->addWidget(*ok);
    row->addStretch(1);
    v->addLayout(row);
}

} // namespace

GatewayPanels::GatewayPanels(GatewaysDoor& door, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), door_(door), dialogs_(dialogs) {
    setObjectName(QStringLiteral("gateways"));
    // Pages are added in the order SMS, then fax, and show_gateway() picks them by that index: 0
    // for SMS, 1 for fax.
    pages_ = new QStackedLayout(this);
    pages_->setContentsMargins(0, 0, 0, 0);

    const GatewayFields sms = {
        "Enable SMS",
        "support_sms",
        "sms_gateway",
        "sms_format",
        "sms_pin",
        {"sms_value1", "sms_value2", "sms_value3"},
        &Settings::support_sms,
        &Settings::sms_gateway,
        &Settings::sms_format,
        &Settings::sms_pin,
        {&Settings::sms_value1, &Settings::sms_value2, &Settings::sms_value3},
    };
    // gateway_card() writes through both pointers without a test, so it needs somewhere to put
    // them; only the fax page uses these fields again, in apply_emailaspin().
    QLineEdit* unused_format = nullptr;
    QLineEdit* unused_pin = nullptr;
    QVBoxLayout* sv = gateway_card(pages_, fields_, QStringLiteral("SMS gateway"), sms, u'M',
                                   &unused_format, &unused_pin, &sms_on_);
    auto* file_row = new QHBoxLayout;
    auto* load_btn = named_button(QStringLiteral("Load SMS File"), "sms_loadfile");
    connect(load_btn, &QPushButton::clicked, this, &GatewayPanels::load_sms_file);
    file_row->addWidget(load_btn);
    sms_file_ = label(QString(), "sms_file");
    sms_file_->setWordWrap(true);
    file_row->addWidget(sms_file_, 1);
    sv->addLayout(file_row);
    state_row(sv, "sms_status", "sms_configured",
              QStringLiteral("SMS Engine is properly configured"), &sms_status_, &sms_ok_);
    sv->addStretch(1);

    const GatewayFields fax = {
        "Enable Fax Gateway",
        "support_fax",
        "Fax_gateway",
        "fax_format",
        "fax_pin",
        {"fax_value1", "fax_value2", "fax_value3"},
        &Settings::support_fax,
        &Settings::Fax_gateway,
        &Settings::fax_format,
        &Settings::fax_pin,
        {&Settings::fax_value1, &Settings::fax_value2, &Settings::fax_value3},
    };
    QVBoxLayout* fv = gateway_card(pages_, fields_, QStringLiteral("Fax gateway"), fax, u'S',
                                   &fax_format_, &fax_pin_, &fax_on_);
    emailaspin_ = fields_.flag(fv, QStringLiteral("Use mobile email address as PIN"),
                               "fax_emailaspin", &Settings::fax_emailaspin);
    // Acts on each change of the box, including one made while load() fills the fields.
    connect(emailaspin_, &QCheckBox::toggled, this, &GatewayPanels::apply_emailaspin);
    state_row(fv, "fax_status", "fax_configured",
              QStringLiteral("Fax Engine is properly configured"), &fax_status_, &fax_ok_);
    fv->addStretch(1);

    // The state is drawn again when the door reports a change and when an enable box is toggled,
    // since show_state() reads both.
    connect(&door_, &GatewaysDoor::state_changed, this, &GatewayPanels::show_state);
    for (QCheckBox* on : {sms_on_, fax_on_})
        connect(on, &QCheckBox::toggled, this, &GatewayPanels::show_state);
}

void GatewayPanels::load() {
    fields_.load(door_.settings());
    // Called after the fields are filled, because a box that was already checked sends no toggled,
    // and the stored PIN and format would then stand where the mobile address and N/A belong.
    apply_emailaspin(emailaspin_->isChecked());
    show_sms_file();
    show_state();
}

void GatewayPanels::store(Settings& s) const {
    fields_.store(s);
}

// Runs after the caller has saved the settings, as the door's check can only judge what it holds.
void GatewayPanels::saved() {
    door_.check_again();
    show_state();
}

void GatewayPanels::show_gateway(int which) {
    pages_->setCurrentIndex(which);
}

void GatewayPanels::show_state() {
    const GatewayState g = door_.state();
    // A gateway the owner has not switched on is off, not in error.
    const auto shown = [](QLabel* l, const QString& status, bool on, const QString& missing) {
        // With the status "Error", a clear box shows "Off" and no hint, and a checked box shows
        // "Error" with the hint on what to fill in. Other statuses are shown as they are.
        const bool off = !on && status == QLatin1String("Error");
        l->setText(off ? QStringLiteral("Off") : status);
        l->setToolTip(status == QLatin1String("Error") && !off ? missing : QString());
    };
    shown(sms_status_, g.sms_status, sms_on_->isChecked(),
          QStringLiteral("Fill in the gateway address, the format and the PIN, then save"));
    shown(fax_status_, g.fax_status, fax_on_->isChecked(),
          QStringLiteral("Fill in the gateway address, the format and the PIN, then save"));
    // The mark needs the status "On" as well as a complete configuration, so a gateway that is
    // configured but not on does not show it.
    sms_ok_->setVisible(g.sms_status == QLatin1String("On") && g.sms_configured);
    fax_ok_->setVisible(g.fax_status == QLatin1String("On") && g.fax_configured);
}

void GatewayPanels::apply_emailaspin(bool on) {
    if (on) {
        // Takes the address from the door's settings, so one being edited elsewhere counts only
        // once the settings hold it.
        fax_pin_->setText(door_.settings().me_mobile);
        fax_format_->setText(QStringLiteral("N/A"));
    }
    // Locked while the box is checked, so that typing cannot part the PIN from the mobile address.
    // Clearing the box only unlocks the two fields and leaves their texts.
    fax_pin_->setReadOnly(on);
    fax_format_->setReadOnly(on);
}

void GatewayPanels::load_sms_file() {
    // Refused before the file dialog, not after the owner has chosen a file.
    if (!door_.can_change()) return;
    const QString path =
        dialogs_.open_file({QStringLiteral("Load SMS File"), door_.data_folder(), QString(),
                            QStringLiteral("Text files (*.txt);;All files (*)")});
    // An empty path means the dialog was cancelled; the file loaded before stays in use.
    if (path.isEmpty()) return;
    // The label is drawn again only when the door took the file, so after a failed load it keeps
    // its earlier text.
    if (door_.load_sms_file(path)) show_sms_file();
}

void GatewayPanels::show_sms_file() {
    const Settings& s = door_.settings();
    // Shows the name kept in the settings, or "Empty" when there is none; the tooltip gives the
    // number of entries in the loaded list.
    sms_file_->setText(s.support_smsfile.isEmpty() ? QStringLiteral("Empty") : s.support_smsfile);
    sms_file_->setToolTip(QStringLiteral("%1 words").arg(s.sms_list.size()));
}

} // namespace orv::ui
