/*
 * Shows the main Assistant, the service states and the sub-assistant roster in the sidebar, and
 * turns clicks there into calls on RosterDoor. The widgets hold no state of their own: a handler
 * asks the door to act, then the panel is redrawn from the door's settings and roster, or the
 * clicked box is put back if the door refused. refresh() redraws the whole panel, while
 * refresh_services() covers only the service lines and also runs when the gateways change.
 * Redrawing must not set off the handlers again, so the list is refilled with its signals blocked
 * and the boxes listen to clicked, which setChecked() does not emit.
 */
#include "ui/assistant_panel.h"

#include "core/mail_account.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {

AssistantPanel::AssistantPanel(RosterDoor& door, QWidget* parent) : QFrame(parent), door_(door) {
    setObjectName(QStringLiteral("ctrl_panel"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 8, 10, 10);
    v->setSpacing(5);
    v->addWidget(label(QStringLiteral("Main Assistant"), nullptr, "group"));
    main_name_ = label(QString(), "main_name");
    main_address_ = label(QString(), "main_address");
    main_owner_ = label(QString(), "main_owner");
    // These three start empty and are filled by refresh() while the main Assistant's settings are
    // loaded.
    for (QLabel* l : {main_name_, main_address_, main_owner_}) {
        // A long name or address is cut at the sidebar's edge and shows whole in its hint.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        l->setProperty("elides", true);
        v->addWidget(l);
    }
    auto* remember =
        label(QStringLiteral("^ Important - Remember to save your settings!"), nullptr, "note");
    remember->setWordWrap(true);
    v->addWidget(remember);

    // Wired to clicked rather than toggled, so show_checking() can set the box from the settings
    // without asking the door to switch checking again.
    Ctrl_monitor_ = new QCheckBox(QStringLiteral("Enable Checking"));
    Ctrl_monitor_->setObjectName(QStringLiteral("Ctrl_monitor"));
    // The switch reaction shows or hides the editing parts, as it does when a read changes it.
    connect(Ctrl_monitor_, &QCheckBox::clicked, this, [this](bool on) {
        // Refused, the box goes back to what the settings hold.
        if (!door_.set_checking(on)) show_checking(door_.settings().Ctrl_monitor);
    });
    v->addWidget(Ctrl_monitor_);
    auto* subsave = named_button(QStringLiteral("Save Settings"), "subsave", "primary");
    // The refresh follows the save whatever its outcome, so the panel shows what the settings hold
    // afterwards.
    connect(subsave, &QPushButton::clicked, this, [this] {
        guarded(door_, [this] { door_.save_settings(); });
        refresh();
    });
    v->addWidget(subsave);

    v->addWidget(label(QStringLiteral("Services"), nullptr, "group"));
    print_state_ = label(QStringLiteral("Fingerprints"), "ctrl_fprint");
    watch_state_ = label(QStringLiteral("Orvane Watch"), "ctrl_watch");
    watch_ok_ =
        label(QStringLiteral("Orvane Watch is properly configured"), "ctrl_watchok", "note");
    for (QLabel* l : {print_state_, watch_state_, watch_ok_})
        v->addWidget(l);
    sms_state_ = label(QStringLiteral("SMS Gateway"), "ctrl_sms");
    sms_ok_ = label(QStringLiteral("SMS Engine is properly configured"), "ctrl_smsok", "note");
    fax_state_ = label(QStringLiteral("Fax Gateway"), "ctrl_fax");
    fax_ok_ = label(QStringLiteral("Fax Engine is properly configured"), "ctrl_faxok", "note");
    for (QLabel* l : {sms_state_, sms_ok_, fax_state_, fax_ok_})
        v->addWidget(l);
    // A gateway change redraws the service lines alone and leaves the roster list and its
    // selection untouched.
    connect(&door_, &RosterDoor::gateways_changed, this, &AssistantPanel::refresh_services);

    v->addWidget(label(QStringLiteral("Sub-Assistants"), nullptr, "group"));
    loaded_ = label(QString(), "subagentname");
    loaded_->setWordWrap(true);
    v->addWidget(loaded_);
    Agentlist_ = new QListWidget;
    Agentlist_->setObjectName(QStringLiteral("Agentlist"));
    Agentlist_->setFixedHeight(72);
    // Choosing a row tells the door first, because refresh() takes the selected row back from the
    // roster and would otherwise restore the old one. The row is -1 when the list has no current
    // item.
    connect(Agentlist_, &QListWidget::currentRowChanged, this, [this](int row) {
        door_.select(row);
        refresh();
    });
    v->addWidget(Agentlist_);

    // Stored with the sub-assistant's settings; they take effect when those are saved.
    const struct {
        const char* caption;
        const char* name;
        RosterFlag flag;
        // Points at the member that is to receive the box, so one loop can build and store all
        // three.
        QCheckBox** box;
    } flags[] = {
        {"Enabled", "AgentEnabled", RosterFlag::Enabled, &AgentEnabled_},
        {"Remote Assistant", "AgentRemote", RosterFlag::Remote, &AgentRemote_},
        {"Map to Main Assistant", "AgentClone", RosterFlag::Clone, &AgentClone_},
    };
    for (const auto& f : flags) {
        auto* c = new QCheckBox(QLatin1String(f.caption));
        c->setObjectName(QLatin1String(f.name));
        // The flag is captured by value because the table is local to the constructor and is gone
        // by the time a click arrives. The box has already changed when clicked is emitted, so a
        // refusal sets it back to !on.
        connect(c, &QCheckBox::clicked, this, [this, c, flag = f.flag](bool on) {
            if (!door_.set_flag(flag, on)) c->setChecked(!on);
        });
        v->addWidget(c);
        *f.box = c;
    }

    // One container for the four buttons, so show_checking() can hide or show them together.
    edit_buttons_ = new QWidget;
    auto* grid = new QGridLayout(edit_buttons_);
    grid->setContentsMargins(0, 2, 0, 0);
    grid->setSpacing(4);
    auto* addagent = named_button(QStringLiteral("Add"), "addagent");
    editsecondary_ = named_button(QStringLiteral("Edit"), "editsecondary");
    editmain_ = named_button(QStringLiteral("Edit Main"), "editmain");
    delagent_ = named_button(QStringLiteral("Delete"), "delagent");
    connect(addagent, &QPushButton::clicked, this, [this] { roster_action(RosterAction::Add); });
    connect(editsecondary_, &QPushButton::clicked, this,
            [this] { roster_action(RosterAction::EditSecondary); });
    connect(editmain_, &QPushButton::clicked, this,
            [this] { roster_action(RosterAction::EditMain); });
    connect(delagent_, &QPushButton::clicked, this,
            [this] { roster_action(RosterAction::Delete); });
    grid->addWidget(addagent, 0, 0);
    grid->addWidget(editsecondary_, 0, 1);
    grid->addWidget(editmain_, 1, 0);
    grid->addWidget(delagent_, 1, 1);
    v->addWidget(edit_buttons_);
}

// Common path of the four roster buttons. The panel is redrawn even after a refusal, and before
// assistant_changed() goes out, so listeners reload when the sidebar is already up to date.
// refused turns true only if act() returns false.
void AssistantPanel::roster_action(RosterAction action) {
    // Each loads or saves an Assistant's settings.
    bool refused = false;
    guarded(door_, [&] { refused = !door_.act(action); });
    refresh();
    if (!refused) Q_EMIT assistant_changed();
}

// Redraws the service lines from the loaded settings and the gateway state. Enabled and configured
// are independent: a service that is switched off still shows its "properly configured" note if
// its details are complete.
void AssistantPanel::refresh_services() {
    const Settings& s = door_.settings();
    const GatewayState g = door_.gateways();
    show_service_state(print_state_, s.enable_fingerprint,
                       QStringLiteral("Fingerprints are currently enabled"),
                       QStringLiteral("Fingerprints are currently disabled"));
    show_service_state(watch_state_, s.watch_enabled,
                       QStringLiteral("Orvane Watch is currently enabled"),
                       QStringLiteral("Orvane Watch is currently disabled"));
    // For the Watch, configured means that its mail account is not incomplete; the SMS and fax
    // notes take their answer from the door instead.
    watch_ok_->setVisible(!mail_account(s, AccountOf::Watch).incomplete());
    show_service_state(sms_state_, s.support_sms,
                       QStringLiteral("SMS Gateway is currently enabled"),
                       QStringLiteral("SMS Gateway is currently disabled"));
    show_service_state(fax_state_, s.support_fax,
                       QStringLiteral("Fax Gateway is currently enabled"),
                       QStringLiteral("Fax Gateway is currently disabled"));
    sms_ok_->setVisible(g.sms_configured);
    fax_ok_->setVisible(g.fax_configured);
}

// Redraws the panel from the door. While a sub-assistant is loaded, the settings are not the main
// Assistant's, so the three main lines keep the text they were last given.
void AssistantPanel::refresh() {
    refresh_services();
    const Settings& s = door_.settings();
    const RosterState st = door_.roster();
    // These lines describe the main Assistant: only its own file's settings may change them.
    if (door_.main_loaded()) {
        main_name_->setText(s.agent_name);
        main_address_->setText(s.agent_monitoremail);
        main_owner_->setText(s.me_name.isEmpty() ? QString()
                                                 : QStringLiteral("Assigned to: ") + s.me_name);
        // An empty address or owner hides its line, so no blank gap is left in the sidebar.
        main_address_->setVisible(!s.agent_monitoremail.isEmpty());
        main_owner_->setVisible(!s.me_name.isEmpty());
        for (QLabel* l : {main_name_, main_address_, main_owner_})
            l->setToolTip(l->text());
    }
    // Checking is switched for the main Assistant only.
    Ctrl_monitor_->setVisible(!st.sub_loaded);

    loaded_->setText(st.sub_loaded
                         ? QStringLiteral("Editing: ") + st.subagentname
                         : QStringLiteral("Currently Enabled Assistant: ") + st.main_marks);
    {
        // Clearing and refilling the list moves its current row. Unblocked, each move would call
        // select() with a passing row such as -1 and start refresh() again from inside itself. The
        // block ends with this scope, so later choices by the user are heard.
        const QSignalBlocker block(Agentlist_);
        Agentlist_->clear();
        Agentlist_->addItems(st.Agentlist);
        Agentlist_->setCurrentRow(st.selected);
    }
    // Edit and Delete need a real row: with three sub-assistants only 0, 1 and 2 count, while -1
    // or 3 disables both buttons.
    const bool has_selection = st.selected >= 0 && st.selected < st.Agentlist.size();
    editsecondary_->setEnabled(has_selection);
    delagent_->setEnabled(has_selection);

    const std::pair<QCheckBox*, bool> flags[] = {{AgentEnabled_, s.AgentEnabled},
                                                 {AgentRemote_, s.AgentRemote},
                                                 {AgentClone_, s.AgentClone}};
    for (const auto& [box, on] : flags) {
        box->setChecked(on);
        // The main Assistant's file keeps no roster flags.
        box->setEnabled(st.sub_loaded);
    }
    // Runs on every refresh, so the edit buttons follow the Ctrl_monitor value of whichever
    // settings are loaded, even while the box itself is hidden for a sub-assistant.
    show_checking(s.Ctrl_monitor);
}

// Sets the box and the edit buttons together so that they cannot disagree: checking on means the
// buttons are hidden.
void AssistantPanel::show_checking(bool on) {
    Ctrl_monitor_->setChecked(on);
    edit_buttons_->setVisible(!on);
}

} // namespace orv::ui
