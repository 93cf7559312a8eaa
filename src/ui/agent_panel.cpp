/*
 * Edits the loaded Assistant's identity through AgentDoor. The constructor binds each line edit to
 * a Settings member but reads no values, so load() must run before save() can store anything
 * meaningful. save() sends the edits back through the door and, once accepted, reloads the panel
 * and tells its listeners.
 */
#include "ui/agent_panel.h"

#include "assist/doors/agent_door.h"
#include "ui/me_panel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

AgentPanel::AgentPanel(AgentDoor& door, QWidget* parent)
    : PanelFrame(QStringLiteral("Agent"), QStringLiteral("The Assistant"), parent), door_(door) {
    loaded_ = label(QString(), "agent_loaded", "empty_hint");
    body()->addWidget(loaded_);

    auto [who, form] = form_card(QStringLiteral("Assistant"));
    fields_.text(form, QStringLiteral("First name"), "agent_name", &Settings::agent_name);
    // Kept in address_ because load() switches this one edit on or off.
    address_ = fields_.text(form, QStringLiteral("E-mail address"), "agent_monitoremail",
                            &Settings::agent_monitoremail);
    fields_.text(form, QStringLiteral("Security code"), "agent_code", &Settings::agent_code);
    fields_.text(form, QStringLiteral("Fwd a copy of replies to"), "agent_fwd",
                 &Settings::agent_fwd);
    body()->addWidget(who);

    body()->addWidget(later_texts_card("agent_texts"));
    body()->addStretch(1);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "agent_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &AgentPanel::save);
    row->addWidget(save_btn);
    body()->addLayout(row);
}

void AgentPanel::load() {
    const AgentDoor::View v = door_.view();
    fields_.load(door_.settings());
    // A clone reads its mailbox through the main Assistant's account: nothing to edit here.
    address_->setEnabled(v.account_editable);
    loaded_->setText(v.sub_loaded ? QStringLiteral("Sub-assistant ") + v.sub_name
                                  : QStringLiteral("Main Assistant"));
}

void AgentPanel::save() {
    guarded(door_, [this] {
        // Starts from a copy of the current settings, so values with no field on this panel pass
        // through the save unchanged.
        Settings edited = door_.settings();
        fields_.store(edited);
        // A refusal returns before load(), so the typed entries stay on screen and saved() is not
        // emitted.
        if (!door_.save(edited)) return;
        load();
        Q_EMIT saved();
    });
}

} // namespace orv::ui
