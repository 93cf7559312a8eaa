#include "ui/watch_panel.h"

#include "assist/doors/watch_door.h"
#include "core/mail_account.h"
#include "mail/security.h"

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

#include <optional>

namespace orv::ui {

namespace {

QString port_default(const QLineEdit* port) {
    return security_name(default_security_for_port(port->text().trimmed().toInt()));
}

QStringList list_lines(const QPlainTextEdit* edit) {
    QStringList out;
    for (const QString& line : edit->toPlainText().split(u'\n'))
        if (!line.trimmed().isEmpty()) out << line.trimmed();
    return out;
}

} // namespace

WatchPanel::WatchPanel(WatchDoor& door, QWidget* parent)
    : PanelFrame(QStringLiteral("watch"),
                 QStringLiteral("Watch Email Account: (POP3 accounts only!)"), parent),
      door_(door) {
    auto [account, form] = form_card(QStringLiteral("Watch mailbox"));
    account->setObjectName(QStringLiteral("watch_account"));
    enabled_ = new QCheckBox(QStringLiteral("Enable Orvane Watch"));
    enabled_->setObjectName(QStringLiteral("watch_enabled"));
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) {
        guarded(door_, [this, on] { door_.set_enabled(on, typed()); });
        // Refused or turned off by the check: the box shows what the settings hold.
        enabled_->setChecked(door_.settings().watch_enabled);
        show_watch_state();
    });
    form->addRow(QString(), enabled_);
    fields_.text(form, QStringLiteral("Host"), "watch_server", &Settings::watch_server);
    port_ = fields_.text(form, QStringLiteral("Port"), "watch_port", &Settings::watch_port);
    port_->setValidator(new QIntValidator(1, 65535, this));
    port_->setMaximumWidth(90);
    security_ = new QComboBox;
    security_->setObjectName(QStringLiteral("watch_security"));
    for (Security s : {Security::None, Security::StartTls, Security::Tls})
        security_->addItem(security_name(s));
    security_->setToolTip(QStringLiteral("How the connection is protected; the server's "
                                         "certificate is always checked"));
    form->addRow(QStringLiteral("Security"), security_);
    // The port's usual protection is only a suggestion; it never overrides the owner's pick.
    connect(security_, &QComboBox::activated, this, [this] { security_by_hand_ = true; });
    connect(port_, &QLineEdit::textChanged, this, [this] {
        if (!security_by_hand_) security_->setCurrentText(port_default(port_));
    });
    fields_.text(form, QStringLiteral("UserID"), "watch_add1", &Settings::watch_add1);
    fields_.text(form, QStringLiteral("Password"), "watch_pass", &Settings::watch_pass)
        ->setEchoMode(QLineEdit::Password);
    auto* switches = new QVBoxLayout;
    fields_.flag(switches, QStringLiteral("Watch Addresses"), "watch_adds", &Settings::watch_adds);
    fields_.flag(switches, QStringLiteral("Watch Keywords"), "watch_keys", &Settings::watch_keys);
    fields_.flag(switches, QStringLiteral("Delete fwd mail"), "watch_del1", &Settings::watch_del1);
    fields_.flag(switches, QStringLiteral("Drop attachments"), "watch_attach",
                 &Settings::watch_attach);
    form->addRow(QString(), switches);
    state_ = label(QStringLiteral("Orvane Watch"), "watch_state");
    configured_ =
        label(QStringLiteral("Orvane Watch is properly configured"), "watch_configured", "note");
    form->addRow(QString(), state_);
    form->addRow(QString(), configured_);

    auto [lists, lists_body] = card(QStringLiteral("Watch lists"));
    lists_body->addWidget(label(QStringLiteral("Watch for Email Addresses:")));
    addresses_ = new QPlainTextEdit;
    addresses_->setObjectName(QStringLiteral("watch_address"));
    addresses_->setToolTip(QStringLiteral("One per line; a part of the sender's address, such as "
                                          "*@example.com for everyone there"));
    lists_body->addWidget(addresses_, 1);
    lists_body->addWidget(label(QStringLiteral("Watch for Keywords:")));
    keywords_ = new QPlainTextEdit;
    keywords_->setObjectName(QStringLiteral("watch_keywords"));
    keywords_->setToolTip(QStringLiteral("One per line; matched in the exact case"));
    lists_body->addWidget(keywords_, 1);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    cards->addWidget(account, 1, Qt::AlignTop);
    cards->addWidget(lists, 1);
    body()->addLayout(cards, 1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "watch_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &WatchPanel::save);
    row->addWidget(save_btn);
    body()->addLayout(row);
}

Settings WatchPanel::typed() const {
    Settings s = door_.settings();
    fields_.store(s);
    s.watch_enabled = enabled_->isChecked();
    s.watch_security = security_->currentText();
    s.watch_address = list_lines(addresses_);
    s.watch_keywords = list_lines(keywords_);
    return s;
}

void WatchPanel::show_watch_state() {
    const Settings& s = door_.settings();
    // 33023 is orange (#ff8000) in the colour's own byte order.
    state_->setStyleSheet(s.watch_enabled ? QStringLiteral("color: #ff8000")
                                          : QStringLiteral("color: silver"));
    state_->setToolTip(s.watch_enabled ? QStringLiteral("Orvane Watch is currently enabled")
                                       : QStringLiteral("Orvane Watch is currently disabled"));
    configured_->setVisible(!mail_account(s, AccountOf::Watch).incomplete());
}

void WatchPanel::load() {
    const Settings& s = door_.settings();
    fields_.load(s);
    enabled_->setChecked(s.watch_enabled);
    const std::optional<Security> stored = security_from_name(s.watch_security);
    const QString name = stored ? security_name(*stored) : port_default(port_);
    security_->setCurrentText(name);
    security_by_hand_ = name != port_default(port_);
    addresses_->setPlainText(s.watch_address.join(u'\n'));
    keywords_->setPlainText(s.watch_keywords.join(u'\n'));
    show_watch_state();
}

void WatchPanel::save() {
    guarded(door_, [this] {
        if (!door_.save(typed())) return;
        load();
        Q_EMIT saved();
    });
}

} // namespace orv::ui
