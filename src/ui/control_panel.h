// "Controls": when the Assistant checks its mailbox (interval, days, the 6-to-8 window, "Read
// now"), how it reads CmdMsgs, and how it processes what it reads (the processing modes and
// their status labels).
#pragma once

#include "assist/doors/controls_door.h"
#include "ui/panel_frame.h"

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
    // A switch of this panel works at once, as the schedule reads it every second; the data
    // file keeps it once saved.
    QCheckBox* live_flag(const QString& caption, const char* name, ControlSwitch which,
                         bool Settings::*field);
    // A processing switch works through its reaction, which may change others: all show again.
    void react(ControlSwitch which, bool on);

    ControlsDoor& door_;
    QComboBox* interval_ = nullptr;
    std::vector<std::pair<QCheckBox*, bool Settings::*>> flags_;
    QRadioButton* online_ = nullptr;
    QRadioButton* noprocessing_ = nullptr;
    QRadioButton* hold_ = nullptr;
    QCheckBox* fcmode_ = nullptr;
    QCheckBox* copysent_ = nullptr;
    QCheckBox* statusonly_ = nullptr;
    QCheckBox* fwdignored_ = nullptr;
    QCheckBox* readplaintext_ = nullptr; // kept by Save only
    QCheckBox* logmsgs_ = nullptr;       // kept by Save only
    QCheckBox* transcripts_ = nullptr;   // kept by Save only
    QLabel* transstatus_ = nullptr;
    QLabel* readstatus_ = nullptr;
    QLabel* sendstatus_ = nullptr;
    QLabel* holdstatus_ = nullptr;
    QLabel* ignorestatus_ = nullptr;
};

} // namespace orv::ui
