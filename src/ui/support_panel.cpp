/*
 * Builds the program options panel and moves settings between its widgets and the SupportDoor. Two
 * blocks share the body, and show_user_options() shows one or the other. The constructor ties most
 * inputs to Settings members through fields_, so load() and save() need no list of them; the
 * gateway pages and the counters are handled beside it. Both Save buttons run the same save(),
 * while the counter and file reference buttons act on the door at once.
 */
#include "ui/support_panel.h"

#include "assist/doors/support_door.h"
#include "ui/gateway_panels.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace orv::ui {

// Only builds and connects: no setting is read here, so the widgets have no values until load()
// runs. The gateways door and the dialogs are passed on to GatewayPanels.
SupportPanel::SupportPanel(SupportDoor& door, GatewaysDoor& gateways, Dialogs& dialogs,
                           QWidget* parent)
    : PanelFrame(QStringLiteral("support"), QStringLiteral("Program options"), parent),
      door_(door) {
    auto [iface, iface_body] = card(QStringLiteral("Interface options"));
    interface_options_ = iface;
    interface_options_->setObjectName(QStringLiteral("support_interface"));
    auto* waits = new QFormLayout;
    waits->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The member pointer names the setting this input stands for; fields_.load() and
    // fields_.store() later copy in either direction through it.
    fields_.minutes(waits, QStringLiteral("Wait For Connection"), "support_waitforconnection",
                    &Settings::support_waitforconnection);
    fields_.minutes(waits, QStringLiteral("Wait For Disconnect"), "support_waitfordisconn",
                    &Settings::support_waitfordisconn);
    iface_body->addLayout(waits);
    auto* switches = new QVBoxLayout;
    switches->setSpacing(4);
    fields_.flag(switches, QStringLiteral("Enable Sliding Panel"), "support_slidingpnls",
                 &Settings::support_slidingpnls);
    fields_.flag(switches, QStringLiteral("Enable Pop-up Warning Messages"), "support_popupmsgs",
                 &Settings::support_popupmsgs);
    fields_.flag(switches, QStringLiteral("Start In Docked Mode"), "support_docked",
                 &Settings::support_docked);
    fields_.flag(switches, QStringLiteral("Enable Autorun at Windows Startup"), "support_startup",
                 &Settings::support_startup);
    iface_body->addLayout(switches);
    auto* iface_row = new QHBoxLayout;
    iface_row->addStretch(1);
    auto* support_save = named_button(QStringLiteral("Save"), "support_save", "primary");
    // This stores the user options as well, even while they are hidden, because save() reads every
    // bound field of the panel.
    connect(support_save, &QPushButton::clicked, this, &SupportPanel::save);
    iface_row->addWidget(support_save);
    iface_body->addLayout(iface_row);

    // The user options: their pages under one tab bar, and one save for all of them.
    user_options_ = new QFrame;
    user_options_->setObjectName(QStringLiteral("useroptions"));
    auto* user_body = new QVBoxLayout(user_options_);
    user_body->setContentsMargins(0, 0, 0, 0);
    user_body->setSpacing(0);
    auto* pages = new QTabBar;
    pages->setObjectName(QStringLiteral("useroptions_pages"));
    pages->setDrawBase(false);
    pages->setExpanding(false);
    for (const char* caption : {"Counters and options", "SMS gateway", "Fax gateway"})
        pages->addTab(QLatin1String(caption));
    user_body->addWidget(pages);
    // Three tabs share two pages: the first has its own, and both gateway tabs use the
    // GatewayPanels page.
    auto* stack = new QStackedWidget;
    user_body->addWidget(stack, 1);

    auto* options_page = new QWidget;
    auto* columns = new QHBoxLayout(options_page);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(12);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto [counters_card, counters_body] = card(QStringLiteral("Counters"));
    auto* counters = new QGridLayout;
    counters->setHorizontalSpacing(8);
    counters->addWidget(label(QStringLiteral("Counter")), 0, 0);
    counter_val_ = label(QString(), "counter_val", "card_title");
    counters->addWidget(counter_val_, 0, 1);
    counter_1_ = new QLineEdit;
    counter_1_->setObjectName(QStringLiteral("counter_1"));
    counter_1_->setFixedWidth(48);
    counter_1_->setToolTip(QStringLiteral("Letter part; it can be changed after a reset"));
    counters->addWidget(counter_1_, 0, 2);
    counter_updn_ = new QWidget;
    counter_updn_->setObjectName(QStringLiteral("counter_updn"));
    auto* arrows = new QHBoxLayout(counter_updn_);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(2);
    for (const auto& [text, name, up] :
         {std::tuple{"\u25b2", "counter_up", true}, std::tuple{"\u25bc", "counter_down", false}}) {
        auto* b = new QToolButton;
        // Each arrow is a single character that takes three bytes in UTF-8; read as Latin-1 it
        // would show as three characters.
        b->setText(QString::fromUtf8(text));
        b->setObjectName(QLatin1String(name));
        // Before C++20 a lambda cannot capture a structured binding by its plain name, so is_up
        // takes a copy of it.
        connect(b, &QToolButton::clicked, this, [this, is_up = up] {
            door_.counter_arrow(is_up);
            // The new value is read back from the door and not worked out here, so the display
            // follows the door's own counting rules.
            load_counters();
        });
        arrows->addWidget(b);
    }
    counters->addWidget(counter_updn_, 0, 3);
    auto* counter_reset = named_button(QStringLiteral("Reset Counter"), "Counter_reset");
    connect(counter_reset, &QPushButton::clicked, this, [this] {
        guarded(door_, [this] { door_.reset_counter(); });
        // A reset can free the letter part for editing as well as change the value, so the whole
        // counter block is read again.
        load_counters();
    });
    // The empty fifth column takes the spare width and keeps the counter's widgets together on the
    // left.
    counters->setColumnStretch(4, 1);
    counters_body->addLayout(counters);
    auto* resets = new QHBoxLayout;
    resets->addWidget(counter_reset);
    resets->addStretch(1);
    counters_body->addLayout(resets);
    auto* file_row = new QHBoxLayout;
    file_row->addWidget(label(QStringLiteral("File reference")));
    file_val_ = label(QString(), "file_val", "card_title");
    file_row->addWidget(file_val_);
    file_row->addStretch(1);
    counters_body->addLayout(file_row);
    auto* fileref_reset = named_button(QStringLiteral("Reset File Reference"), "fileref_reset");
    connect(fileref_reset, &QPushButton::clicked, this, [this] {
        guarded(door_, [this] { door_.reset_file_reference(); });
        load_counters();
    });
    auto* file_resets = new QHBoxLayout;
    file_resets->addWidget(fileref_reset);
    file_resets->addStretch(1);
    counters_body->addLayout(file_resets);
    left->addWidget(counters_card);

    auto [options_card, options] = card(QStringLiteral("OutMsgs"));
    options->setSpacing(4);
    fields_.flag(options, QStringLiteral("Enable Auto Blanking (eg: Name:_________)"),
                 "support_blanking", &Settings::support_blanking);
    fields_.flag(options, QStringLiteral("Auto Caps"), "support_autocaps",
                 &Settings::support_autocaps);
    fields_.flag(options, QStringLiteral("Archive OutMsgs"), "support_archive",
                 &Settings::support_archive);
    left->addWidget(options_card);
    left->addStretch(1);

    // The fingerprint marks every reply as this installation's; the read puts the installation's
    // own in place of whatever the file held.
    auto [marks_card, marks] = card(QStringLiteral("Fingerprint and spam key"));
    fields_.flag(marks, QStringLiteral("Enable fingerprint"), "enable_fingerprint",
                 &Settings::enable_fingerprint);
    QFormLayout* marks_form = caption_form();
    QLineEdit* print = fields_.text(marks_form, QStringLiteral("Fingerprint"),
                                    "support_fingerprint", &Settings::support_fingerprint);
    // The field is still tied to its setting and filled by load() like the others; this only stops
    // typing.
    print->setReadOnly(true);
    print->setToolTip(QStringLiteral("This installation's own mark; it cannot be changed"));
    marks->addLayout(marks_form);
    fields_.flag(marks, QStringLiteral("Enable spam key"), "enable_spamkey",
                 &Settings::enable_spamkey);
    // A second form is needed because the spam key switch stands between the two text fields in
    // the card's own layout.
    QFormLayout* spam_form = caption_form();
    fields_
        .text(spam_form, QStringLiteral("Spam key"), "support_spamkey", &Settings::support_spamkey)
        ->setToolTip(QStringLiteral("Added to the subject of every OutMsg sent, so that the "
                                    "recipients' spam filters let it through"));
    marks->addLayout(spam_form);
    right->addWidget(marks_card);
    right->addStretch(1);
    stack->addWidget(options_page);

    // Made without a parent: the stack takes ownership when the page is added to it.
    gateways_ = new GatewayPanels(gateways, dialogs);
    stack->addWidget(gateways_);
    // Connected after the tabs were added, so the change to tab 0 that the first addTab() causes
    // is not seen here. None is needed, as the stack also starts on its first page.
    connect(pages, &QTabBar::currentChanged, this, [this, stack](int page) {
        // Tab 0 gives page 0. Tab 2, the fax gateway, gives page 1 and then show_gateway(1), as
        // the gateways count from 0.
        stack->setCurrentIndex(page == 0 ? 0 : 1);
        if (page > 0) gateways_->show_gateway(page - 1);
    });

    auto* user_row = new QHBoxLayout;
    user_row->setContentsMargins(0, 10, 0, 0);
    user_row->addStretch(1);
    auto* useroptions_save = named_button(QStringLiteral("Save"), "useroptions_save", "primary");
    connect(useroptions_save, &QPushButton::clicked, this, &SupportPanel::save);
    user_row->addWidget(useroptions_save);
    user_body->addLayout(user_row);

    body()->addWidget(interface_options_);
    body()->addWidget(user_options_, 1);
    body()->addStretch(0);
    // The panel starts with the interface options in view, and user_options_shown() is false until
    // show_user_options(true).
    user_options_->hide();
}

// Changes visibility alone. Nothing is loaded or saved, so unsaved edits in the block that goes
// out of sight stay in its widgets.
void SupportPanel::show_user_options(bool on) {
    // "OutMsg" shows the user options in the interface options' place, "Runtime" these.
    user_options_->setVisible(on);
    interface_options_->setVisible(!on);
}

bool SupportPanel::user_options_shown() const {
    // isVisible() would be false whenever the panel itself is not on screen; isHidden() tells
    // which block was chosen even then.
    return !user_options_->isHidden();
}

// Replaces whatever is in the widgets with the door's settings, so edits not yet saved are lost.
void SupportPanel::load() {
    fields_.load(door_.settings());
    gateways_->load();
    load_counters();
}

// Runs on every load() and after each counter or file reference button. It also puts the stored
// letter back, so a letter typed but not saved is replaced.
void SupportPanel::load_counters() {
    const SupportDoor::CounterView c = door_.counters();
    counter_val_->setText(c.value);
    counter_1_->setText(door_.settings().counter_1);
    // The letter is the owner's to choose only after a reset.
    counter_1_->setReadOnly(!c.letter_editable);
    counter_updn_->setEnabled(c.arrows_enabled);
    file_val_->setText(door_.settings().file_val);
}

// Stores both blocks together, whichever Save button was pressed.
void SupportPanel::save() {
    guarded(door_, [this] {
        // Starting from the door's current settings keeps the values that have no input in this
        // panel; only the fields stored below are replaced.
        Settings edited = door_.settings();
        fields_.store(edited);
        gateways_->store(edited);
        // The door is asked again at the moment of saving. While the letter is locked, the copy
        // keeps the one already in the settings.
        if (door_.counters().letter_editable) edited.counter_1 = counter_1_->text();
        // When the door declines, the edits stay in the widgets: nothing is reloaded and no signal
        // goes out.
        if (!door_.save(edited)) return;
        gateways_->saved();
        // Shows the settings as the door now holds them. The signal comes after this, so its
        // receivers find the panel already up to date.
        load();
        Q_EMIT saved();
    });
}

} // namespace orv::ui
