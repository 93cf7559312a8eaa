/*
 * Shows the chosen dial-up entry with its state and the server log, and passes the Dial and Hang
 * up buttons on to the door. The constructor builds the labels empty; load() fills them and has to
 * be called for the entry to appear. The log alone is kept up to date by a timer, while the
 * entry's fields change only with load().
 */
#include "ui/dial_panel.h"

#include "assist/doors/server_door.h"
#include "ui/log_view.h"
#include "ui/widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

DialPanel::DialPanel(ServerDoor& door, QWidget* parent) : QDialog(parent), door_(door) {
    setObjectName(QStringLiteral("dial_panel"));
    setWindowTitle(QStringLiteral("Dial connection"));
    resize(420, 360);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 10, 12, 10);
    v->addWidget(label(QStringLiteral("Dial information"), nullptr, "card_title"));
    auto* form = new QFormLayout;
    // Pairs each caption with the address of the member that keeps its label, so the loop can fill
    // the members that load() writes to.
    const std::pair<const char*, QLabel**> rows[] = {
        {"Entry", &name_},
        {"Phone number", &phone_},
        {"Device type", &device_type_},
        {"Device name", &device_name_},
        {"User name", &user_},
        {"State", &state_},
    };
    // Parallel to rows: the third name, dial_devicetype, goes to the third row, Device type. A row
    // added to one list needs its name at the same place in the other.
    const char* names[] = {"dial_name",       "dial_phone", "dial_devicetype",
                           "dial_devicename", "dial_user",  "dial_state"};
    int n = 0;
    for (const auto& [caption, target] : rows) {
        *target = label(QString(), names[n++]);
        form->addRow(QLatin1String(caption), *target);
    }
    v->addLayout(form);
    log_ = new LogView(door_.server_log(), QStringLiteral("dial_log"));
    log_->setMinimumHeight(90);
    v->addWidget(log_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* dial = named_button(QStringLiteral("Dial"), "dial_dial");
    connect(dial, &QPushButton::clicked, this,
            [this] { guarded(door_, [this] { door_.dial(); }); });
    auto* hangup = named_button(QStringLiteral("Hang up"), "dial_hangup");
    connect(hangup, &QPushButton::clicked, this, [this] {
        guarded(door_, [this] { door_.hang_up(); });
        // Reads the entry again, so that the state shown is the one after the hang-up.
        load();
    });
    auto* close = named_button(QStringLiteral("Close"), "dial_close");
    // Hides the window and does not destroy it, so it can be shown again with its labels and log
    // in place.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    buttons->addWidget(dial);
    buttons->addWidget(hangup);
    buttons->addWidget(close);
    v->addLayout(buttons);
    // Once a second, counted in milliseconds.
    refresh_.setInterval(1000);
    connect(&refresh_, &QTimer::timeout, log_, &LogView::refresh);
    refresh_.start();
}

void DialPanel::load() {
    const std::optional<Connectivity::DialInfo> chosen = door_.dial_info();
    // Gives the lines below an object to read from when no entry is chosen; each of them then sets
    // an empty text, which also clears an entry shown earlier.
    const Connectivity::DialInfo info = chosen.value_or(Connectivity::DialInfo{});
    name_->setText(chosen ? info.entry.name : QString());
    phone_->setText(chosen ? info.entry.phone : QString());
    device_type_->setText(chosen ? info.entry.device_type : QString());
    device_name_->setText(chosen ? info.entry.device_name : QString());
    user_->setText(chosen ? info.entry.user : QString());
    state_->setText(chosen ? info.state_name : QString());
    log_->refresh();
}

} // namespace orv::ui
