#include "ui/control_panel.h"

#include "assist/message_stats.h"
#include "assist/schedule.h"
#include "ui/widgets.h"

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

ControlPanel::ControlPanel(ControlsDoor& door, QWidget* parent)
    : PanelFrame(QStringLiteral("Control"), QStringLiteral("Mail processing options"), parent),
      door_(door) {
    connect(&door_, &ControlsDoor::changed, this, &ControlPanel::load);
    auto [checking, checking_body] = card(QStringLiteral("Checking"));
    checking->setObjectName(QStringLiteral("ctrl_checking"));
    auto* form = new QFormLayout;
    interval_ = new QComboBox;
    interval_->setObjectName(QStringLiteral("Ctrl_combo"));
    for (const Interval& i : interval_table())
        interval_->addItem(QLatin1String(i.shown));
    connect(interval_, &QComboBox::activated, this, [this](int index) {
        guarded(door_, [this, index] {
            if (!door_.choose_interval(index)) load();
        });
    });
    form->addRow(QStringLiteral("Check every"), interval_);
    checking_body->addLayout(form);

    auto* days = new QHBoxLayout;
    days->setSpacing(8);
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
    for (const auto& d : day_flags)
        days->addWidget(live_flag(QLatin1String(d.caption), d.name, d.which, d.field));
    days->addStretch(1);
    checking_body->addLayout(days);
    auto* window_row = new QHBoxLayout;
    window_row->addWidget(live_flag(QStringLiteral(" 6AM to 8PM Only"), "Ctrl_workday",
                                    ControlSwitch::SixToEight, &Settings::Ctrl_workday));
    window_row->addStretch(1);
    auto* readnow = named_button(QStringLiteral("Read now"), "Ctrl_readnow");
    readnow->setToolTip(QStringLiteral("Read the mailbox now"));
    connect(readnow, &QPushButton::clicked, this,
            [this] { guarded(door_, [this] { door_.read_now(); }); });
    window_row->addWidget(readnow);
    checking_body->addLayout(window_row);

    auto [processing, processing_body] = card(QStringLiteral("Processing"));
    processing->setObjectName(QStringLiteral("ctrl_processing"));
    auto* modes = new QVBoxLayout;
    online_ = new QRadioButton(QStringLiteral("Process while online"));
    online_->setObjectName(QStringLiteral("Ctrl_processonline"));
    noprocessing_ = new QRadioButton(QStringLiteral("No processing"));
    noprocessing_->setObjectName(QStringLiteral("Ctrl_noprocessing"));
    hold_ = new QRadioButton(QStringLiteral("Process and hold"));
    hold_->setObjectName(QStringLiteral("Ctrl_processhold"));
    connect(online_, &QRadioButton::clicked, this,
            [this] { react(ControlSwitch::ProcessOnline, true); });
    connect(noprocessing_, &QRadioButton::clicked, this,
            [this] { react(ControlSwitch::NoProcessing, true); });
    connect(hold_, &QRadioButton::clicked, this,
            [this] { react(ControlSwitch::ProcessHold, true); });
    for (QRadioButton* r : {online_, noprocessing_, hold_})
        modes->addWidget(r);

    const auto check = [this, modes](const QString& caption, const char* name,
                                     ControlSwitch which) {
        auto* c = new QCheckBox(caption);
        c->setObjectName(QLatin1String(name));
        connect(c, &QCheckBox::clicked, this, [this, which](bool on) { react(which, on); });
        modes->addWidget(c);
        return c;
    };
    fcmode_ = check(QStringLiteral("File clerk mode"), "Ctrl_fcmode", ControlSwitch::FileClerk);
    copysent_ = check(QStringLiteral("Copy me on all sent mail "), "Ctrl_copysent",
                      ControlSwitch::CopySent);
    statusonly_ = check(QStringLiteral("Send status message only"), "ctrl_sendstatusonly",
                        ControlSwitch::StatusOnly);
    fwdignored_ = check(QStringLiteral("Forward me all ingored mail "), "Ctrl_fwdignored",
                        ControlSwitch::ForwardIgnored);
    auto* realtime = live_flag(QStringLiteral("Realtime mode"), "Ctrl_realtime",
                               ControlSwitch::Realtime, &Settings::Ctrl_realtime);
    modes->addWidget(realtime);

    auto* statuses = new QGridLayout;
    statuses->setHorizontalSpacing(18);
    statuses->setVerticalSpacing(0);
    const std::pair<const char*, QLabel**> status_labels[] = {{"Read", &readstatus_},
                                                              {"Send", &sendstatus_},
                                                              {"Hold", &holdstatus_},
                                                              {"Ignored", &ignorestatus_}};
    const char* status_names[] = {"Ctrl_readstatus", "Ctrl_sendstatus", "Ctrl_holdstatus",
                                  "Ctrl_ignorestatus"};
    int row = 0;
    for (const auto& [caption, target] : status_labels) {
        statuses->addWidget(label(QLatin1String(caption), nullptr, "stat_caption"), 0, row);
        *target = label(QString(), status_names[row], "card_title");
        statuses->addWidget(*target, 1, row);
        ++row;
    }
    statuses->setColumnStretch(row, 1);
    processing_body->addLayout(modes);
    processing_body->addSpacing(6);
    processing_body->addLayout(statuses);

    auto [reading, reading_body] = card(QStringLiteral("Reading CmdMsgs"));
    readplaintext_ = new QCheckBox(QStringLiteral("Read the plain text of HTML mail"));
    readplaintext_->setObjectName(QStringLiteral("Ctrl_readplaintext"));
    reading_body->addWidget(readplaintext_);
    auto* note =
        label(QStringLiteral(
                  "Most phones send what you type as plain text with an HTML copy. When this is "
                  "on, such a CmdMsg is read from its plain text; mail that is only HTML is "
                  "still ignored."),
              "Ctrl_readplaintext_note", "note");
    note->setWordWrap(true);
    reading_body->addWidget(note);

    auto [records, records_body] = card(QStringLiteral("Records"));
    records->setObjectName(QStringLiteral("ctrl_records"));
    logmsgs_ = new QCheckBox(QStringLiteral("Log message stats"));
    logmsgs_->setObjectName(QStringLiteral("Ctrl_logmsgs"));
    transcripts_ = new QCheckBox(QStringLiteral("Always print transcript"));
    transcripts_->setObjectName(QStringLiteral("ctrl_transcripts"));
    auto* records_row = new QHBoxLayout;
    records_row->addWidget(logmsgs_);
    records_row->addWidget(transcripts_);
    records_row->addSpacing(12);
    records_row->addWidget(label(QStringLiteral("Trans"), nullptr, "stat_caption"));
    transstatus_ = label(QString(), "trans_status", "card_title");
    records_row->addWidget(transstatus_);
    records_row->addStretch(1);
    records_body->addLayout(records_row);
    auto* records_note =
        label(QStringLiteral("The statistics go to msgstats.txt after each check. A transcript is "
                             "printed for each message that asks for one; with no printer it is "
                             "saved as a PDF in the create folder."),
              "ctrl_records_note", "note");
    records_note->setWordWrap(true);
    records_body->addWidget(records_note);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    cards->addWidget(checking, 1, Qt::AlignTop);
    cards->addWidget(processing, 1, Qt::AlignTop);
    body()->addLayout(cards);
    body()->addWidget(reading);
    body()->addWidget(records);
    body()->addStretch(1);

    auto* save_row = new QHBoxLayout;
    save_row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "ctrl_save", "primary");
    connect(save_btn, &QPushButton::clicked, this, &ControlPanel::save);
    save_row->addWidget(save_btn);
    body()->addLayout(save_row);
}

QCheckBox* ControlPanel::live_flag(const QString& caption, const char* name, ControlSwitch which,
                                   bool Settings::*field) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(QLatin1String(name));
    connect(c, &QCheckBox::clicked, this, [this, which](bool on) {
        // A refused click must not leave the box showing what the settings do not hold.
        if (!door_.set_switch(which, on)) load();
    });
    flags_.emplace_back(c, field);
    return c;
}

void ControlPanel::react(ControlSwitch which, bool on) {
    // Done, the door's `changed` shows it; refused, the boxes go back to the settings.
    if (!door_.set_switch(which, on)) load();
}

void ControlPanel::load() {
    const Settings& s = door_.settings();
    interval_->setCurrentIndex(door_.shown_interval());
    for (const auto& [box, field] : flags_)
        box->setChecked(s.*field);
    online_->setChecked(s.Ctrl_processonline);
    noprocessing_->setChecked(s.Ctrl_noprocessing);
    hold_->setChecked(s.Ctrl_processhold);
    if (!s.Ctrl_processonline && !s.Ctrl_noprocessing && !s.Ctrl_processhold) {
        // No mode chosen yet: none of the three shows as chosen.
        for (QRadioButton* r : {online_, noprocessing_, hold_}) {
            r->setAutoExclusive(false);
            r->setChecked(false);
            r->setAutoExclusive(true);
        }
    }
    hold_->setEnabled(s.processhold_available);
    fcmode_->setChecked(s.Ctrl_fcmode);
    copysent_->setChecked(s.Ctrl_copysent);
    copysent_->setEnabled(s.copysent_available);
    statusonly_->setChecked(s.ctrl_sendstatusonly);
    statusonly_->setEnabled(s.sendstatusonly_available);
    fwdignored_->setChecked(s.Ctrl_fwdignored);
    readplaintext_->setChecked(s.Ctrl_readplaintext);
    logmsgs_->setChecked(s.Ctrl_logmsgs);
    transcripts_->setChecked(s.ctrl_transcripts);
    transstatus_->setText(MessageStats::trans_status(s));
    readstatus_->setText(s.Ctrl_readstatus);
    sendstatus_->setText(s.Ctrl_sendstatus);
    holdstatus_->setText(s.Ctrl_holdstatus);
    ignorestatus_->setText(s.Ctrl_ignorestatus);
}

void ControlPanel::save() {
    guarded(door_, [this] {
        Settings edited = door_.settings();
        edited.Ctrl_readplaintext = readplaintext_->isChecked();
        edited.Ctrl_logmsgs = logmsgs_->isChecked();
        edited.ctrl_transcripts = transcripts_->isChecked();
        if (door_.save(edited)) Q_EMIT saved();
    });
}

} // namespace orv::ui
