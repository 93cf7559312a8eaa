/*
 * Lets the owner edit the second mailbox's account, its forwarding options and its two lists, and
 * passes the result to the WatchDoor. The widgets hold a draft: load fills them from the door's
 * settings, and edited lays the draft over a copy of those settings. Save hands that copy to the
 * door, while the enable box hands it over at once on a click. Both run inside guarded, so that no
 * std::exception reaches Qt's signal code.
 */
#include "ui/watch_panel.h"

#include "assist/doors/watch_door.h"
#include "core/mail_account.h"
#include "core/text.h"
#include "ui/security_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

// The name is what the edit can be found by from outside; the minimum height keeps a few lines
// readable when the panel is short.
QPlainTextEdit* list_edit(const char* name, const QString& placeholder) {
    auto* e = new QPlainTextEdit;
    e->setObjectName(QLatin1String(name));
    e->setPlaceholderText(placeholder);
    e->setMinimumHeight(90);
    return e;
}

// One entry a line, as the list files keep them; blank lines are no entries.
QStringList entries(const QPlainTextEdit* e) {
    // Each line is trimmed, so " a \n\n b" gives the two entries "a" and "b". Order and duplicates
    // are kept.
    QStringList out;
    for (const QString& line : split_lines(e->toPlainText()))
        if (!line.trimmed().isEmpty()) out << line.trimmed();
    return out;
}

} // namespace

WatchPanel::WatchPanel(WatchDoor& door, QWidget* parent)
    : PanelFrame(QStringLiteral("watch"), QStringLiteral("Watch mailbox"), parent), door_(door) {
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto [account, av] = card(QStringLiteral("Watch Email Account: (POP3 accounts only!)"));
    account->setObjectName(QStringLiteral("watch_account"));
    enabled_ = new QCheckBox(QStringLiteral("Enable Orvane Watch"));
    enabled_->setObjectName(QStringLiteral("watch_enabled"));
    // clicked comes from the owner alone, not from setChecked, so load and the line that resets
    // the box below do not switch the service.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        // The draft goes along with the new state, so account fields typed but not yet saved reach
        // the door too. Afterwards the box is set from the stored setting: if the door refused or
        // threw, the tick springs back.
        guarded(door_, [this, on] { door_.set_enabled(edited(), on); });
        enabled_->setChecked(door_.settings().watch_enabled);
        show_watch_state();
    });
    av->addWidget(enabled_);
    QFormLayout* form = caption_form();
    fields_.text(form, QStringLiteral("Host"), "watch_server", &Settings::watch_server);
    port_ = fields_.text(form, QStringLiteral("Port"), "watch_port", &Settings::watch_port);
    port_->setMaximumWidth(90);
    // The validator limits typing only; an empty field can stand, and text set by load does not
    // pass through it.
    port_->setValidator(new QIntValidator(1, 65535, this));
    port_->setToolTip(QStringLiteral("110, or 995 for SSL/TLS"));
    security_ = security_box("watch_security");
    form->addRow(QStringLiteral("Security"), security_);
    // The port's usual protection is only a suggestion; it never overrides the owner's pick.
    connect(security_, &QComboBox::activated, this, [this] { security_by_hand_ = true; });
    // This also fires while load fills the port, which is why load sets the security after the
    // fields.
    connect(port_, &QLineEdit::textChanged, this, [this] {
        if (!security_by_hand_) security_->setCurrentText(port_security(port_));
    });
    fields_.text(form, QStringLiteral("UserID"), "watch_add1", &Settings::watch_add1);
    fields_.text(form, QStringLiteral("Password"), "watch_pass", &Settings::watch_pass)
        ->setEchoMode(QLineEdit::Password);
    // The form has no parent until this call; its fields become children of the card here.
    av->addLayout(form);
    state_ = label(QStringLiteral("Orvane Watch"), "watch_state");
    configured_ =
        label(QStringLiteral("Orvane Watch is properly configured"), "watch_configured", "note");
    av->addWidget(state_);
    av->addWidget(configured_);
    columns->addWidget(account, 1, Qt::AlignTop);

    auto [what, wv] = card(QStringLiteral("Forwarding"));
    what->setObjectName(QStringLiteral("watch_what"));
    wv->setSpacing(4);
    fields_.flag(wv, QStringLiteral("Watch Addresses"), "watch_adds", &Settings::watch_adds);
    fields_.flag(wv, QStringLiteral("Watch Keywords"), "watch_keys", &Settings::watch_keys);
    fields_.flag(wv, QStringLiteral("Delete fwd mail"), "watch_del1", &Settings::watch_del1);
    fields_.flag(wv, QStringLiteral("Drop attachments"), "watch_attach", &Settings::watch_attach);
    columns->addWidget(what, 1, Qt::AlignTop);
    body()->addLayout(columns);

    auto* lists = new QHBoxLayout;
    lists->setSpacing(12);
    auto [adds, adds_body] = card(QStringLiteral("Watch for Email Addresses:"));
    addresses_ = list_edit("watch_address", QStringLiteral("one address a line; *@doe.example "
                                                           "watches a whole domain"));
    adds_body->addWidget(addresses_, 1);
    lists->addWidget(adds, 1);
    auto [keys, keys_body] = card(QStringLiteral("Watch for Keywords:"));
    keywords_ = list_edit("watch_keywords", QStringLiteral("one keyword a line; the case counts"));
    keys_body->addWidget(keywords_, 1);
    lists->addWidget(keys, 1);
    body()->addLayout(lists, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "watch_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &WatchPanel::save);
    row->addWidget(save_btn);
    body()->addLayout(row);
}

// Starts from the door's current settings so that everything this panel does not show passes
// through unchanged. Nothing is stored here; the caller decides what becomes of the copy.
Settings WatchPanel::edited() const {
    Settings s = door_.settings();
    fields_.store(s);
    s.watch_enabled = enabled_->isChecked();
    s.watch_security = security_->currentText();
    s.watch_address = entries(addresses_);
    s.watch_keywords = entries(keywords_);
    return s;
}

void WatchPanel::load() {
    const Settings& s = door_.settings();
    fields_.load(s);
    enabled_->setChecked(s.watch_enabled);
    // Must follow fields_.load: filling the port runs the handler that suggests a security, and
    // the stored choice has to come last to win. The result decides whether later port edits may
    // still change the box.
    security_by_hand_ = show_security(security_, s.watch_security, port_);
    addresses_->setPlainText(s.watch_address.join(u'\n'));
    keywords_->setPlainText(s.watch_keywords.join(u'\n'));
    show_watch_state();
}

void WatchPanel::show_watch_state() {
    const Settings& s = door_.settings();
    show_service_state(state_, s.watch_enabled, QStringLiteral("Orvane Watch is currently enabled"),
                       QStringLiteral("Orvane Watch is currently disabled"));
    // Whether the account is complete is judged apart from the switch, so the note can show while
    // the watch is disabled.
    configured_->setVisible(!mail_account(s, AccountOf::Watch).incomplete());
}

void WatchPanel::save() {
    guarded(door_, [this] {
        // A refused save leaves the draft in the widgets for correction. After a successful one
        // load shows what was stored, for example the lists without their blank lines, and only
        // then is saved sent.
        if (!door_.save(edited())) return;
        load();
        Q_EMIT saved();
    });
}

} // namespace orv::ui
