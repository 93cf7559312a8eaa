// The support panel: interface options, and the user-options page that "OutMsg" shows with
// them (counters, blanking, auto caps, archive, the SMS and fax gateways).
#pragma once

#include "ui/panel_frame.h"
#include "ui/widgets.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv {
class Dialogs;
class GatewaysDoor;
class SupportDoor;
} // namespace orv

namespace orv::ui {

class GatewayPanels;

class SupportPanel : public PanelFrame {
    Q_OBJECT
public:
    SupportPanel(SupportDoor& door, GatewaysDoor& gateways, Dialogs& dialogs,
                 QWidget* parent = nullptr);
    void show_user_options(bool on);
    bool user_options_shown() const;
    QFrame* interface_options() const { return interface_options_; }
    QFrame* user_options() const { return user_options_; }

    void load() override;

private:
    // Saves the panel, then reads the data file back (traced SUPS).
    void save();
    // After a counter action: the counter part only, so unsaved edits elsewhere stay.
    void load_counters();

    SupportDoor& door_;
    Bindings fields_;
    QFrame* interface_options_ = nullptr;
    QFrame* user_options_ = nullptr;
    QLabel* counter_val_ = nullptr;
    QLineEdit* counter_1_ = nullptr;
    QWidget* counter_updn_ = nullptr;
    QLabel* file_val_ = nullptr;
    GatewayPanels* gateways_ = nullptr;
};

} // namespace orv::ui
