// The SMS and fax e-mail gateways of the support panel's user options: where each gateway is, the
// subject template it expects, and whether the last check found it usable. One gateway shows at a
// time.
#pragma once

#include "ui/widgets.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QStackedLayout;

namespace orv {
class Dialogs;
class GatewaysDoor;
} // namespace orv

namespace orv::ui {

class GatewayPanels : public QWidget {
    Q_OBJECT
public:
    GatewayPanels(GatewaysDoor& door, Dialogs& dialogs, QWidget* parent = nullptr);

    // The fields from the settings, and the state of the last check.
    void load();
    // The fields into the settings; the owner's save writes them.
    void store(Settings& s) const;
    // After the owner's save: the gateways are checked again with what is now stored.
    void saved();
    // The state labels and "properly configured" marks from the mail engine.
    void show_state();
    // 0 the SMS gateway, 1 the fax gateway.
    void show_gateway(int which);

private:
    void load_sms_file();
    void show_sms_file();
    void apply_emailaspin(bool on);

    GatewaysDoor& door_;
    Dialogs& dialogs_;
    Bindings fields_;
    QStackedLayout* pages_ = nullptr;
    QCheckBox* sms_on_ = nullptr;
    QCheckBox* fax_on_ = nullptr;
    QLabel* sms_file_ = nullptr;
    QLabel* sms_status_ = nullptr;
    QLabel* sms_ok_ = nullptr;
    QLabel* fax_status_ = nullptr;
    QLabel* fax_ok_ = nullptr;
    QCheckBox* emailaspin_ = nullptr;
    QLineEdit* fax_pin_ = nullptr;
    QLineEdit* fax_format_ = nullptr;
};

} // namespace orv::ui
