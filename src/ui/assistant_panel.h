// The Assistant panel of the sidebar: the main Assistant, "Enable Checking", "Save Settings",
// and the roster of sub-assistants with their flags and the add, edit and delete buttons.
#pragma once

#include "assist/doors/roster_door.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace orv::ui {

class AssistantPanel : public QFrame {
    Q_OBJECT
public:
    explicit AssistantPanel(RosterDoor& door, QWidget* parent = nullptr);

    // Shows what the settings and the roster hold now.
    void refresh();
    // The SMS and fax gateways: switched on or off, and configured or not.
    void refresh_services();
    // "Enable Checking" on hides the edit buttons, so a scheduled cycle never meets an edit.
    void show_checking(bool on);

signals:
    // Another Assistant's settings were loaded: every panel showing settings must reload.
    void assistant_changed();

private:
    void roster_action(RosterAction action);

    RosterDoor& door_;
    QLabel* main_name_ = nullptr;
    QLabel* main_address_ = nullptr;
    QLabel* main_owner_ = nullptr;
    QLabel* loaded_ = nullptr;
    QCheckBox* Ctrl_monitor_ = nullptr;
    QListWidget* Agentlist_ = nullptr;
    QCheckBox* AgentEnabled_ = nullptr;
    QCheckBox* AgentRemote_ = nullptr;
    QCheckBox* AgentClone_ = nullptr;
    QPushButton* editmain_ = nullptr;
    QPushButton* editsecondary_ = nullptr;
    QPushButton* delagent_ = nullptr;
    QWidget* edit_buttons_ = nullptr;
    QLabel* print_state_ = nullptr;
    QLabel* watch_state_ = nullptr;
    QLabel* watch_ok_ = nullptr;
    QLabel* sms_state_ = nullptr;
    QLabel* sms_ok_ = nullptr;
    QLabel* fax_state_ = nullptr;
    QLabel* fax_ok_ = nullptr;
};

} // namespace orv::ui
