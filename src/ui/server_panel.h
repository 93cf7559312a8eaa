// "Server": the Assistant's POP3 and SMTP accounts and how the computer reaches the Internet.
#pragma once

#include "ui/panel_frame.h"
#include "ui/widgets.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace orv {
class ServerDoor;
}

namespace orv::ui {

class ConnectionTest;
class DialPanel;

class ServerPanel : public PanelFrame {
    Q_OBJECT
public:
    explicit ServerPanel(ServerDoor& door, QWidget* parent = nullptr);
    void load() override;
    // Saves the panel into the settings and the data file (traced SS, not the SMTP stage).
    // Also run by the install wizard after it filled an account.
    void save();

private:
    // The settings with what the panel's fields hold.
    Settings edited() const;
    // One server's security choice and whether the owner picked it rather than the port.
    struct SecurityChoice {
        QComboBox* combo = nullptr;
        QLineEdit* port = nullptr;
        QString Settings::*field = nullptr;
        bool by_hand = false;
    };
    QComboBox* security_combo(QFormLayout* form, const char* name, SecurityChoice& choice,
                              QLineEdit* port, QString Settings::*field);
    void show_dsl(bool on);

    ServerDoor& door_;
    Bindings fields_;
    SecurityChoice pop_security_, smtp_security_;
    QComboBox* auth_ = nullptr;
    QComboBox* connect_ = nullptr;
    QCheckBox* dsl_ = nullptr;
    QPushButton* dial_ = nullptr;
    DialPanel* dial_panel_ = nullptr;
    ConnectionTest* test_ = nullptr;
    // What a clone may not edit: it reads through the main Assistant's account.
    std::vector<QWidget*> account_;
};

} // namespace orv::ui
