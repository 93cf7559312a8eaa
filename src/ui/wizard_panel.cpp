/*
 * Builds the setup wizard's frame and keeps it in step with the Wizard object, which holds the
 * current page, its texts and the step. Input goes to the Wizard through its setters as it
 * changes; button clicks run through act, which does the work and then calls refresh. Refresh also
 * runs when the Wizard signals a change. It chooses the visible parts each time, but refills the
 * inputs only when the page's serial is new, so repainting a page does not disturb typing.
 */
#include "ui/wizard_panel.h"

#include "assist/doors/doors.h"
#include "setup/installer.h"
#include "ui/connection_test.h"
#include "ui/panel_frame.h"
#include "ui/security_box.h"
#include "ui/self_test_group.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orv::ui {

namespace {

using Device = Wizard::Device;
using Shortcut = Wizard::Shortcut;

// The index is the row in the device list: row 1 is Device::Laptop, both when the owner picks it
// and when refresh looks for the page's device.
constexpr std::array<Device, 6> kDevices = {Device::Pc,   Device::Laptop,    Device::Blackberry,
                                            Device::Palm, Device::CellPhone, Device::Other};
// The position also names the button: MeCards at index 0 is wiz_shortcut1, Commands at index 7 is
// wiz_shortcut8. Reordering changes which button carries which name.
constexpr std::array<Shortcut, 8> kShortcuts = {
    Shortcut::MeCards,  Shortcut::AgentCards, Shortcut::Tasks, Shortcut::Dialup,
    Shortcut::Controls, Shortcut::Company,    Shortcut::Items, Shortcut::Commands};

} // namespace

// Since guarded catches a std::exception and hands it to the wizard's door, refresh runs after a
// failure too and shows the state the Wizard was left in.
template <class Work> void WizardPanel::act(Work&& work) {
    guarded(doors_.wizard, std::forward<Work>(work));
    refresh();
}

// Creates every part once. The steps have no widgets of their own: the same fields are relabelled
// and shown or hidden for each.
WizardPanel::WizardPanel(Installer& installer, const Doors& doors, QWidget* parent)
    : QFrame(parent), installer_(installer), wizard_(installer.wizard), doors_(doors) {
    setObjectName(QStringLiteral("wizard"));
    // The pages differ in height; none may stretch the window (a taller one scrolls, as the
    // panels do).
    auto* v = new QVBoxLayout(scrolling_content(this));
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->addWidget(
        label(QStringLiteral("Orvane Assist Configuration Wizard"), "wiz_caption", "panel_title"));
    head->addStretch(1);
    step_ = label(QString(), "wiz_step", "wiz_step");
    head->addWidget(step_);
    exit_ = tool_button(QStringLiteral("X"), "wiz_exit",
                        QStringLiteral("Exit the Install Wizard  and run Orvane"));
    connect(exit_, &QToolButton::clicked, this, [this] { act([this] { wizard_.exit(); }); });
    head->addWidget(exit_);
    v->addLayout(head);

    // A null title gives a card without a heading; title_ stands in for it because its text
    // changes with the page.
    auto [body, body_layout] = card(QString());
    body->setObjectName(QStringLiteral("wiz_body"));
    body_ = body;
    title_ = label(QString(), "wiz_title", "wiz_title");
    body_layout->addWidget(title_);
    completed_ = label(QString(), "wiz_completed", "wiz_completed");
    completed_->setWordWrap(true);
    body_layout->addWidget(completed_);
    welcome_ = build_welcome();
    body_layout->addWidget(welcome_, 1);
    page_ = build_page();
    body_layout->addWidget(page_);
    // An empty widget that takes the spare height below a page. The welcome part stretches by
    // itself, so refresh hides this one then.
    stretch_ = new QWidget;
    body_layout->addWidget(stretch_, 1);
    v->addWidget(body, 1);

    group_ = new SelfTestGroup(installer_.self_test, installer_.state, doors_.self_test);
    v->addWidget(group_);
    // Does the same below the self-test group, while the body that otherwise takes the spare
    // height is hidden.
    group_stretch_ = new QWidget;
    v->addWidget(group_stretch_, 1);

    v->addWidget(build_footer());

    // Connected only now, because refresh touches widgets from all the build functions and they
    // must exist before it first runs.
    connect(&wizard_, &Wizard::changed, this, &WizardPanel::refresh);
    refresh();
}

QWidget* WizardPanel::build_welcome() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("wiz_welcome"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    auto* terms = new QPlainTextEdit(Wizard::terms_of_use());
    terms->setObjectName(QStringLiteral("wiz_terms"));
    terms->setReadOnly(true);
    v->addWidget(terms, 1);
    auto* accept = named_button(QStringLiteral("I accept the terms of use (start the install)"),
                                "wiz_accept", "primary");
    connect(accept, &QPushButton::clicked, this,
            [this] { act([this] { wizard_.accept_terms(); }); });
    auto* decline = named_button(
        QStringLiteral("I do not accept the terms of use (exit this install)"), "wiz_decline");
    connect(decline, &QPushButton::clicked, this,
            [this] { act([this] { wizard_.decline_terms(); }); });
    // A row of its own with a stretch behind it keeps each button at its natural width.
    for (QPushButton* b : {accept, decline}) {
        auto* row = new QHBoxLayout;
        row->addWidget(b);
        row->addStretch(1);
        v->addLayout(row);
    }
    return w;
}

// Builds the one set of inputs that serves the numbered steps. Each input reports its changes
// straight to the Wizard, so nothing has to be collected before Next or a connection test.
QWidget* WizardPanel::build_page() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("wiz_page"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    memo_ = label(QString(), "wiz_memo");
    memo_->setWordWrap(true);
    v->addWidget(memo_);

    QFormLayout* form = caption_form();
    form->setHorizontalSpacing(12);
    for (int i = 0; i < Wizard::kFields; ++i) {
        // Names count from one: field 0 gets wiz_lbl1 and wiz_edit1. The joined byte arrays are
        // temporaries, which suffices because the name is copied within the same statement.
        const QByteArray n = QByteArray::number(i + 1);
        labels_[i] = label(QString(), QByteArray("wiz_lbl") + n);
        edits_[i] = new QLineEdit;
        edits_[i]->setObjectName(QLatin1String(QByteArray("wiz_edit") + n));
        // The index is captured by value so that each edit keeps its own. The signal also fires
        // when refresh fills the edit, which hands the page's own text back to the Wizard.
        connect(edits_[i], &QLineEdit::textChanged, this,
                [this, i](const QString& t) { wizard_.set_field(i, t); });
        form->addRow(labels_[i], edits_[i]);
    }
    security_label_ = label(QStringLiteral("Security"), "wiz_security_label");
    security_ = security_box("wiz_security");
    connect(security_, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { wizard_.set_security(t); });
    form->addRow(security_label_, security_);
    v->addLayout(form);

    option_ = new QCheckBox;
    option_->setObjectName(QStringLiteral("wiz_optionbox"));
    connect(option_, &QCheckBox::toggled, this, [this](bool on) { wizard_.set_option(on); });
    v->addWidget(option_);

    test_ =
        new ConnectionTest(doors_.server.streams(), QStringLiteral("wiz_test_connection"), this);
    auto* test_row = new QHBoxLayout;
    test_row->addWidget(test_->button());
    test_row->addStretch(1);
    v->addLayout(test_row);
    // Both servers' findings have a place here, since the page is built once and the step decides
    // later which server is tested.
    v->addWidget(test_->findings(ServerFinding::Server::Pop3));
    v->addWidget(test_->findings(ServerFinding::Server::Smtp));
    connect(test_, &ConnectionTest::requested, this, &WizardPanel::test_connection);

    devices_ = build_devices();
    v->addWidget(devices_);
    next_steps_ = build_next_steps();
    v->addWidget(next_steps_);
    optional_note_ = label(QStringLiteral("* Optional field or setting"), "wiz_note", "wiz_note");
    v->addWidget(optional_note_);
    return w;
}

QWidget* WizardPanel::build_devices() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("wiz_cmds"));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(label(QStringLiteral("I'm Sending Email From:"), nullptr, "card_title"));
    device_list_ = new QListWidget;
    device_list_->setObjectName(QStringLiteral("wiz_cmdsbox"));
    for (Device d : kDevices)
        device_list_->addItem(Wizard::device_name(d));
    device_list_->setMaximumHeight(130);
    connect(device_list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // With no current row the list reports -1, which must not index the array; the Wizard then
        // keeps the device it had.
        if (row >= 0 && row < int(kDevices.size())) wizard_.set_device(kDevices[row]);
    });
    v->addWidget(device_list_);
    read_plain_ = new QCheckBox(QStringLiteral("Read the plain text of HTML mail"));
    read_plain_->setObjectName(QStringLiteral("wiz_readplaintext"));
    read_plain_->setToolTip(QStringLiteral(
        "For phones that send every message as HTML with a plain text copy: the Assistant reads "
        "the plain copy instead of ignoring the message"));
    connect(read_plain_, &QCheckBox::toggled, this,
            [this](bool on) { wizard_.set_read_plain_text(on); });
    v->addWidget(read_plain_);
    return w;
}

QWidget* WizardPanel::build_next_steps() {
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("wiz_nextsteps"));
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    for (int i = 0; i < int(kShortcuts.size()); ++i) {
        const Shortcut s = kShortcuts[i];
        auto* b = named_button(Wizard::shortcut_caption(s),
                               QByteArray("wiz_shortcut") + QByteArray::number(i + 1));
        // The shortcut is captured by value, because the click comes after the loop variable is
        // gone.
        connect(b, &QPushButton::clicked, this,
                [this, s] { act([this, s] { wizard_.shortcut(s); }); });
        b->setStyleSheet(QStringLiteral("text-align: left;"));
        grid->addWidget(b, i, 0);
    }
    return w;
}

QWidget* WizardPanel::build_footer() {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    to_panel_ = named_button(
        QStringLiteral("Click to fully configure the panel for this install step"), "wiz_topanel");
    connect(to_panel_, &QPushButton::clicked, this,
            [this] { act([this] { wizard_.to_panel(); }); });
    row->addWidget(to_panel_);
    row->addStretch(1);
    back_ = named_button(QStringLiteral("< Back"), "wiz_last");
    connect(back_, &QPushButton::clicked, this, [this] { act([this] { wizard_.back(); }); });
    row->addWidget(back_);
    next_ = named_button(QStringLiteral("Next >"), "wiz_next", "primary");
    connect(next_, &QPushButton::clicked, this, [this] { act([this] { wizard_.next(); }); });
    row->addWidget(next_);
    return w;
}

// Tests the account on show with the values typed so far: step 3 is the POP3 server, step 4 the
// SMTP server, and other steps have nothing to test.
void WizardPanel::test_connection() {
    const int step = wizard_.shown_step();
    if (step != 3 && step != 4) return;
    guarded(doors_.wizard, [&] {
        const Wizard::Page& p = wizard_.page();
        // A copy, so the typed values serve the test without changing the door's settings, and
        // settings not on the page keep their stored values.
        Settings s = doors_.wizard.settings();
        if (step == 3) {
            // Position gives a field its meaning: on both account steps 0 is the host, 1 the port,
            // 2 the user ID and 3 the password. The Wizard's pages must keep that order.
            s.POP_host = p.fields[0];
            s.POP_port = p.fields[1];
            s.POP_userID = p.fields[2];
            s.pop_password = p.fields[3];
            s.POP_security = p.security;
            test_->run(s, ServerFinding::Server::Pop3);
        } else {
            s.SMTP_host = p.fields[0];
            s.SMTP_port = p.fields[1];
            s.SMTP_userID = p.fields[2];
            s.SMTP_password = p.fields[3];
            s.SMTP_AuthType = p.option_on ? 1 : 0;
            s.SMTP_security = p.security;
            test_->run(s, ServerFinding::Server::Smtp);
        }
    });
}

// Works in two parts: the inputs are refilled only for a new page, while visibility and enabling
// are worked out on every call. It can therefore be called after any click or change.
void WizardPanel::refresh() {
    const Wizard::Page& p = wizard_.page();
    const SetupState& state = installer_.state;
    const bool group = state.self_test_shown();
    const int shown = wizard_.shown_step();
    // Step 3 reads "Step 3 of 6"; below 1 there is no step to number, so the label is emptied and
    // hidden.
    step_->setText(shown >= 1 ? QStringLiteral("Step %1 of 6").arg(shown) : QString());
    step_->setVisible(shown >= 1);
    exit_->setVisible(wizard_.buttons_shown());

    title_->setText(p.title);
    completed_->setText(state.completed_note());
    completed_->setVisible(!group && !state.completed_note().isEmpty() && shown == 6);
    welcome_->setVisible(p.welcome);
    page_->setVisible(!p.welcome);
    stretch_->setVisible(!p.welcome);
    // The body and the self-test group take turns; the group's stretch goes with it.
    body_->setVisible(!group);
    group_->setVisible(group);
    group_stretch_->setVisible(group);

    // An unchanged serial means the edits already hold what the owner is typing. Setting their
    // text again would move the cursor to the end.
    if (wizard_.page_serial() != painted_step_) {
        // Recorded before the filling, because the edits and the security box still send signals
        // below; a refresh reached through one of them must not start filling again.
        painted_step_ = wizard_.page_serial();
        memo_->setText(p.memo);
        for (int i = 0; i < Wizard::kFields; ++i) {
            labels_[i]->setText(p.labels[i]);
            edits_[i]->setText(p.fields[i]);
            // Normal has to be set explicitly, as an edit that hid a password on one step may hold
            // plain text on the next.
            edits_[i]->setEchoMode(p.secret[i] ? QLineEdit::Password : QLineEdit::Normal);
            // A field without a caption is grey: the page has no use for it.
            edits_[i]->setEnabled(!p.labels[i].isEmpty());
        }
        security_->setCurrentText(p.security);
        {
            // The blockers here and below keep the filling from reaching the Wizard as if the
            // owner had chosen. Each lasts only for its own scope.
            const QSignalBlocker quiet(option_);
            option_->setText(p.option);
            option_->setChecked(p.option_on);
        }
        {
            const QSignalBlocker quiet(device_list_);
            const auto at = std::find(kDevices.begin(), kDevices.end(), p.device);
            // Laptop is found at position 1 and becomes row 1; a device not in the array gives -1,
            // which leaves no row selected.
            device_list_->setCurrentRow(at == kDevices.end() ? -1 : int(at - kDevices.begin()));
        }
        {
            const QSignalBlocker quiet(read_plain_);
            read_plain_->setChecked(p.read_plain_text);
        }
        // Findings belong to the account tested before, so a new page starts without them.
        test_->clear();
    }
    // These are the two steps test_connection accepts; change both places together, or the button
    // shows where a click does nothing.
    const bool account = shown == 3 || shown == 4;
    const bool fields = shown >= 1 && shown <= 4;
    for (int i = 0; i < Wizard::kFields; ++i) {
        labels_[i]->setVisible(fields);
        edits_[i]->setVisible(fields);
    }
    security_label_->setVisible(!p.security.isEmpty());
    security_->setVisible(!p.security.isEmpty());
    option_->setVisible(!p.option.isEmpty());
    test_->button()->setVisible(account);
    devices_->setVisible(p.devices);
    next_steps_->setVisible(p.next_steps);
    optional_note_->setVisible(shown == 4 || shown == 6);

    const bool buttons = wizard_.buttons_shown();
    // While either test runs, the buttons that could leave the page or the wizard are greyed,
    // though they stay visible.
    const bool busy = installer_.self_test.running() || test_->running();
    to_panel_->setVisible(buttons && p.target != Panel::None && !group);
    back_->setVisible(buttons);
    // Next follows a rule of its own, while Back and the exit button share buttons_shown.
    next_->setVisible(wizard_.next_shown());
    for (QWidget* b : std::initializer_list<QWidget*>{to_panel_, back_, next_, exit_})
        b->setEnabled(!busy);
}

} // namespace orv::ui
