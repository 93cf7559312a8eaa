// "Controls": when the Assistant checks its mailbox (interval, days, the 6-to-8 window, "Read
// now"), how it processes what it reads (the processing modes and their status labels), the mail
// processing rules, the notices, the priority, logging and transcripts, and how it reads CmdMsgs.
#pragma once

#include "assist/doors/controls_door.h"
#include "ui/panel_frame.h"
#include "ui/widgets.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace orv::ui {

class ControlPanel : public PanelFrame {
    Q_OBJECT
public:
    explicit ControlPanel(ControlsDoor& door, QWidget* parent = nullptr);
    void load() override;
    // Saves the panel into the settings and the data file (traced CTLR).
    void save();

private:
    QWidget* build_checking();
    QWidget* build_processing();
    QWidget* build_rules();
    QWidget* build_messages();
    QWidget* build_reading();
    // A switch of this panel that works at once, as the schedule and the pass read it every
    // time; the data file keeps it once saved.
    QCheckBox* live_flag(const QString& caption, const char* name, ControlSwitch which,
                         bool Settings::*field);
    // A processing switch works through its reaction, which may change others.
    QCheckBox* reaction_flag(const QString& caption, const char* name, ControlSwitch which);
    void react(ControlSwitch which, bool on);
    void show_rules(bool on);

    ControlsDoor& door_;
    // The switches kept by Save only.
    Bindings fields_;
    QComboBox* interval_ = nullptr;
    QComboBox* priority_ = nullptr;
    std::vector<std::pair<QCheckBox*, bool Settings::*>> flags_;
    QRadioButton* online_ = nullptr;
    QRadioButton* noprocessing_ = nullptr;
    QRadioButton* hold_ = nullptr;
    QCheckBox* fcmode_ = nullptr;
    QCheckBox* copysent_ = nullptr;
    QCheckBox* statusonly_ = nullptr;
    QCheckBox* fwdignored_ = nullptr;
    QCheckBox* rules_ = nullptr;
    QWidget* rule_options_ = nullptr;
    QLabel* readstatus_ = nullptr;
    QLabel* sendstatus_ = nullptr;
    QLabel* holdstatus_ = nullptr;
    QLabel* ignorestatus_ = nullptr;
};

} // namespace orv::ui
