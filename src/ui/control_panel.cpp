/*
 * Builds the mail processing panel from five cards and keeps its controls in step with the
 * settings behind the door. Controls follow one of two paths: those bound in fields_, and the
 * priority, wait for save(), while the interval, the day and hour boxes and the processing
 * switches go to the door as soon as they are clicked. The door's changed signal leads back to
 * load(), which sets the controls from the settings. A refused change also calls load(), so a
 * control does not go on showing a value that was not taken.
 */
#include "ui/control_panel.h"

#include "assist/message_stats.h"
#include "assist/schedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv::ui {

namespace {

QLabel* note(const QString& text, const char* name = nullptr) {
    QLabel* l = label(text, name, "empty_hint");
    l->setWordWrap(true);
    return l;
}

} // namespace

ControlPanel::ControlPanel(ControlsDoor& door, QWidget* parent)
    : PanelFrame(QStringLiteral("Control"), QStringLiteral("Mail processing options"), parent),
      door_(door) {
    // One switch may change others, so a change reloads the whole panel rather than the one box
    // that was clicked.
    connect(&door_, &ControlsDoor::changed, this, &ControlPanel::load);

    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    left->addWidget(build_checking());
    left->addWidget(build_rules());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(build_processing());
    right->addWidget(build_messages());
    right->addWidget(build_reading());
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    body()->addLayout(columns, 1);

    auto* save_row = new QHBoxLayout;
    save_row->addWidget(label(QStringLiteral("The days, the hours and the processing switches work "
                                             "at once; Save keeps everything."),
                              "ctrl_save_note", "empty_hint"),
                        1);
    auto* save_btn = named_button(QStringLiteral("Save"), "ctrl_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &ControlPanel::save);
    save_row->addWidget(save_btn);
    body()->addLayout(save_row);
}

QWidget* ControlPanel::build_checking() {
    auto [checking, v] = card(QStringLiteral("Checking"));
    checking->setObjectName(QStringLiteral("ctrl_checking"));
    // Bound through fields_, so load() fills it and save() stores it; a click alone changes
    // nothing in the settings.
    fields_
        .flag(v, QStringLiteral("Monitor Email Account for Parlix messages"), "ctrl_agentmonitor",
              &Settings::ctrl_agentmonitor)
        ->setToolTip(QStringLiteral("Read the Assistant's own mailbox at each check"));

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    interval_ = new QComboBox;
    interval_->setObjectName(QStringLiteral("Ctrl_combo"));
    // The entries keep the order of interval_table(), since the door is given, and gives back, a
    // plain index into this list.
    for (const Interval& i : interval_table())
        interval_->addItem(QLatin1String(i.shown));
    // activated fires only on the owner's choice, not on setCurrentIndex(), so load() can set the
    // box without choosing an interval again.
    connect(interval_, &QComboBox::activated, this, [this](int index) {
        guarded(door_, [this, index] {
            // Refused, the list goes back to the interval the door still holds.
            if (!door_.choose_interval(index)) load();
        });
    });
    form->addRow(QStringLiteral("Check every"), interval_);
    v->addLayout(form);

    auto* days = new QGridLayout;
    days->setHorizontalSpacing(10);
    days->setVerticalSpacing(2);
    // Each row ties a box to the switch that a click sends to the door and to the Settings member
    // that load() reads back; the two must name the same day.
    const struct {
        const char* caption;
        const char* name;
        ControlSwitch which;
        bool Settings::*field;
    } day_flags[] = {
        {"Sun", "Ctrl_sun", ControlSwitch::Sunday, &Settings::Ctrl_sun},
        {"Mon", "Ctrl_mon", ControlSwitch::Monday, &Settings::Ctrl_mon},
        {"Tue", "Ctrl_tues", ControlSwitch::Tuesday, &Settings::Ctrl_tues},
        {"Wed", "Ctrl_wed", ControlSwitch::Wednesday, &Settings::Ctrl_wed},
        {"Thu", "Ctrl_thurs", ControlSwitch::Thursday, &Settings::Ctrl_thurs},
        {"Fri", "Ctrl_fri", ControlSwitch::Friday, &Settings::Ctrl_fri},
        {"Sat", "Ctrl_sat", ControlSwitch::Saturday, &Settings::Ctrl_sat},
    };
    int n = 0;
    for (const auto& d : day_flags) {
        // Four boxes to a row: Sun to Wed are n = 0 to 3 in row 0, Thu to Sat are 4 to 6 in row 1.
        // Fri, with n = 5, lands in row 1, column 1.
        days->addWidget(live_flag(QLatin1String(d.caption), d.name, d.which, d.field), n / 4,
                        n % 4);
        ++n;
    }
    v->addLayout(days);
    v->addWidget(live_flag(QStringLiteral(" 6AM to 8PM Only"), "Ctrl_workday",
                           ControlSwitch::SixToEight, &Settings::Ctrl_workday));
    v->addWidget(live_flag(QStringLiteral("Realtime mode"), "Ctrl_realtime",
                           ControlSwitch::Realtime, &Settings::Ctrl_realtime));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* readnow = named_button(QStringLiteral("Read now"), "Ctrl_readnow");
    readnow->setToolTip(QStringLiteral("Read the mailbox now"));
    connect(readnow, &QPushButton::clicked, this,
            [this] { guarded(door_, [this] { door_.read_now(); }); });
    row->addWidget(readnow);
    v->addLayout(row);
    return checking;
}

QWidget* ControlPanel::build_processing() {
    auto [processing, v] = card(QStringLiteral("Processing"));
    processing->setObjectName(QStringLiteral("ctrl_processing"));
    v->setSpacing(4);
    // The last column holds the address of the member that keeps the button, so the loop both
    // creates the three and fills online_, noprocessing_ and hold_ for load().
    const struct {
        const char* caption;
        const char* name;
        ControlSwitch which;
        QRadioButton** radio;
    } modes[] = {
        {"Process while online", "Ctrl_processonline", ControlSwitch::ProcessOnline, &online_},
        {"No processing", "Ctrl_noprocessing", ControlSwitch::NoProcessing, &noprocessing_},
        {"Process and hold", "Ctrl_processhold", ControlSwitch::ProcessHold, &hold_},
    };
    for (const auto& m : modes) {
        auto* r = new QRadioButton(QLatin1String(m.caption));
        r->setObjectName(QLatin1String(m.name));
        // The switch is copied into the lambda, which outlives the loop and its table. Only true
        // is sent: a radio button is chosen by a click, and cleared by the choice of another.
        connect(r, &QRadioButton::clicked, this, [this, which = m.which] { react(which, true); });
        v->addWidget(r);
        *m.radio = r;
    }
    // Made without an entry in flags_, so load() sets this box by name.
    fcmode_ = reaction_flag(QStringLiteral("Run in file clerk mode"), "Ctrl_fcmode",
                            ControlSwitch::FileClerk);
    v->addWidget(fcmode_);
    v->addWidget(note(QStringLiteral("(create mail and forward it to me for review and mailing)")));

    auto* statuses = new QGridLayout;
    statuses->setHorizontalSpacing(14);
    statuses->setVerticalSpacing(0);
    const std::pair<const char*, QLabel**> status_labels[] = {{"Read", &readstatus_},
                                                              {"Send", &sendstatus_},
                                                              {"Hold", &holdstatus_},
                                                              {"Ignored", &ignorestatus_}};
    // Runs parallel to status_labels: the name at an index belongs to the caption at that index,
    // so a new status needs a row in both, in the same place.
    const char* status_names[] = {"Ctrl_readstatus", "Ctrl_sendstatus", "Ctrl_holdstatus",
                                  "Ctrl_ignorestatus"};
    int column = 0;
    for (const auto& [caption, target] : status_labels) {
        statuses->addWidget(label(QLatin1String(caption), nullptr, "stat_caption"), 0, column);
        *target = label(QString(), status_names[column], "card_title");
        statuses->addWidget(*target, 1, column);
        ++column;
    }
    // After the loop, column is 4, one past the last label; stretching that empty column takes up
    // the spare width and keeps the four statuses together at the left.
    statuses->setColumnStretch(column, 1);
    v->addSpacing(4);
    v->addLayout(statuses);
    return processing;
}

QWidget* ControlPanel::build_rules() {
    auto [rules, v] = card(QStringLiteral("Rules"));
    rules->setObjectName(QStringLiteral("ctrl_rules"));
    v->setSpacing(4);
    rules_ = fields_.flag(v, QStringLiteral("Mail processing rules:"), "Ctrl_rules",
                          &Settings::Ctrl_rules);
    // toggled fires on a click and also when load() changes the box, so the options follow both.
    connect(rules_, &QCheckBox::toggled, this, &ControlPanel::show_rules);
    // The options sit in a widget of their own so that show_rules() can hide them in one step; the
    // left margin of 22 sets them in under the rules box.
    rule_options_ = new QWidget;
    rule_options_->setObjectName(QStringLiteral("ctrl_ruleoptions"));
    auto* o = new QVBoxLayout(rule_options_);
    o->setContentsMargins(22, 0, 0, 0);
    o->setSpacing(4);
    copysent_ = reaction_flag(QStringLiteral("Copy me on all sent mail "), "Ctrl_copysent",
                              ControlSwitch::CopySent);
    statusonly_ = reaction_flag(QStringLiteral("Send status message only"), "ctrl_sendstatusonly",
                                ControlSwitch::StatusOnly);
    fwdignored_ = reaction_flag(QStringLiteral("Forward me all ingored mail "), "Ctrl_fwdignored",
                                ControlSwitch::ForwardIgnored);
    // Only adds the three to the layout; they reach the door through react(), unlike the three
    // below, which wait for Save.
    for (QCheckBox* c : {copysent_, statusonly_, fwdignored_})
        o->addWidget(c);
    fields_.flag(o, QStringLiteral("Leave ignored mail on server"), "ctrl_leaveonserver",
                 &Settings::ctrl_leaveonserver);
    fields_.flag(o, QStringLiteral("Hold all messages with errors"), "Ctrl_holderrormsgs",
                 &Settings::Ctrl_holderrormsgs);
    fields_.flag(o, QStringLiteral("Notify me of any processing errors"), "ctrl_errors",
                 &Settings::ctrl_errors);
    v->addWidget(rule_options_);
    return rules;
}

QWidget* ControlPanel::build_messages() {
    auto [messages, v] = card(QStringLiteral("Messages"));
    messages->setObjectName(QStringLiteral("ctrl_messages"));
    v->setSpacing(4);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    priority_ = new QComboBox;
    priority_->setObjectName(QStringLiteral("Ctrl_Priority"));
    // The position is the stored value, from 0 for Highest to 4 for Lowest. A change of order
    // would give saved settings another meaning, and a change of count must be matched by the
    // bounds in load().
    priority_->addItems({QStringLiteral("Highest"), QStringLiteral("High"),
                         QStringLiteral("Normal"), QStringLiteral("Low"),
                         QStringLiteral("Lowest")});
    form->addRow(QStringLiteral("Priority"), priority_);
    v->addLayout(form);
    fields_.flag(v, QStringLiteral("as SMS"), "Ctrl_sms", &Settings::Ctrl_sms)
        ->setToolTip(QStringLiteral("My notices go to the SMS Address of the Personal panel"));
    fields_.flag(v, QStringLiteral("Log message stats"), "Ctrl_logmsgs", &Settings::Ctrl_logmsgs);
    // The mode it gives beside it: a row of its own would not fit the window's default size.
    auto* trans = new QHBoxLayout;
    fields_
        .flag(trans, QStringLiteral("Always print transcript"), "ctrl_transcripts",
              &Settings::ctrl_transcripts)
        ->setToolTip(QStringLiteral("Shown as the transcripts' mode in the statistics; a message "
                                    "asks for its transcript with the print command. With no "
                                    "printer it is saved as a PDF in the create folder"));
    trans->addSpacing(8);
    // Left empty here; load() fills it from MessageStats, so it tells the mode of the settings in
    // force and not of a box that has yet to be saved.
    transstatus_ = label(QString(), "trans_status", "stat_caption");
    trans->addWidget(transstatus_);
    trans->addStretch(1);
    v->addLayout(trans);
    return messages;
}

QWidget* ControlPanel::build_reading() {
    auto [reading, v] = card(QStringLiteral("Reading CmdMsgs"));
    reading->setObjectName(QStringLiteral("ctrl_reading"));
    fields_.flag(v, QStringLiteral("Read the plain text of HTML mail"), "Ctrl_readplaintext",
                 &Settings::Ctrl_readplaintext);
    v->addWidget(note(QStringLiteral("Phones send plain text with an HTML copy: such a CmdMsg is "
                                     "read from its plain text. Mail that is only HTML is still "
                                     "ignored."),
                      "Ctrl_readplaintext_note"));
    return reading;
}

// A reaction_flag() that is also listed in flags_, so load() refreshes it in its loop. A box made
// with reaction_flag() directly needs its own line in load().
QCheckBox* ControlPanel::live_flag(const QString& caption, const char* name, ControlSwitch which,
                                   bool Settings::*field) {
    QCheckBox* c = reaction_flag(caption, name, which);
    flags_.emplace_back(c, field);
    return c;
}

QCheckBox* ControlPanel::reaction_flag(const QString& caption, const char* name,
                                       ControlSwitch which) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(QLatin1String(name));
    // clicked comes only from the owner, whereas toggled would also fire on the setChecked() calls
    // in load() and send the switches back to the door while they are being shown.
    connect(c, &QCheckBox::clicked, this, [this, which](bool on) { react(which, on); });
    return c;
}

void ControlPanel::react(ControlSwitch which, bool on) {
    // Done, the door's `changed` shows it; refused, the boxes go back to the settings, so that
    // none shows what the settings do not hold.
    if (!door_.set_switch(which, on)) load();
}

void ControlPanel::show_rules(bool on) {
    // Hidden, the six keep their values.
    rule_options_->setVisible(on);
}

// Sets every control from the door's settings and changes none of them. It runs at the panel's
// opening, after a change at the door and after a refusal, so it must not depend on what the
// controls showed before.
void ControlPanel::load() {
    const Settings& s = door_.settings();
    fields_.load(s);
    // Called outright because toggled fires only when the box changes: if it was clear and stays
    // clear, the signal would not come and the options would stay visible.
    show_rules(s.Ctrl_rules);
    interval_->setCurrentIndex(door_.shown_interval());
    // Keeps a stored value outside the list from leaving the box without a choice: 7 shows as 4,
    // Lowest, and -1 as 0, Highest.
    priority_->setCurrentIndex(qBound(0, s.Ctrl_Priority, 4));
    for (const auto& [box, field] : flags_)
        box->setChecked(s.*field);
    online_->setChecked(s.Ctrl_processonline);
    noprocessing_->setChecked(s.Ctrl_noprocessing);
    hold_->setChecked(s.Ctrl_processhold);
    if (!s.Ctrl_processonline && !s.Ctrl_noprocessing && !s.Ctrl_processhold) {
        // No mode chosen yet: none of the three shows as chosen.
        for (QRadioButton* r : {online_, noprocessing_, hold_}) {
            // Buttons that exclude each other do not let the checked one be cleared, so the rule
            // is lifted for the moment it takes to clear it and then restored for the owner's next
            // click.
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
    }
    // Whether a switch may be used is a setting apart from whether it is on, so a box can be
    // checked and greyed at once. The copy and status-only boxes below follow the same rule.
    hold_->setEnabled(s.processhold_available);
    fcmode_->setChecked(s.Ctrl_fcmode);
    copysent_->setChecked(s.Ctrl_copysent);
    copysent_->setEnabled(s.copysent_available);
    statusonly_->setChecked(s.ctrl_sendstatusonly);
    statusonly_->setEnabled(s.sendstatusonly_available);
    fwdignored_->setChecked(s.Ctrl_fwdignored);
    readstatus_->setText(s.Ctrl_readstatus);
    sendstatus_->setText(s.Ctrl_sendstatus);
    holdstatus_->setText(s.Ctrl_holdstatus);
    ignorestatus_->setText(s.Ctrl_ignorestatus);
    // Worked out from the settings as a whole, while the four statuses above are texts stored in
    // them.
    transstatus_->setText(MessageStats::trans_status(s));
}

void ControlPanel::save() {
    guarded(door_, [this] {
        // The copy already holds the switches that work at once, because react() passed them to
        // the door earlier. Only the controls that wait for Save are written over it.
        Settings edited = door_.settings();
        fields_.store(edited);
        // The priority box is not bound in fields_, so it is stored by hand, as load() sets it by
        // hand.
        edited.Ctrl_Priority = priority_->currentIndex();
        // saved() tells listeners of a save that succeeded; a refused one emits nothing.
        if (door_.save(edited)) Q_EMIT saved();
    });
}

} // namespace orv::ui
