// "Agent": the Assistant's name, mailbox address and security code, by which CmdMsgs reach it.
#pragma once

#include "ui/panel_frame.h"
#include "ui/widgets.h"

class QLabel;
class QLineEdit;

namespace orv {
class AgentDoor;
}

namespace orv::ui {

class AgentPanel : public PanelFrame {
    Q_OBJECT
public:
    explicit AgentPanel(AgentDoor& door, QWidget* parent = nullptr);
    void load() override;

private:
    // Saves the panel into the settings and the data file (traced SA).
    void save();

    AgentDoor& door_;
    Bindings fields_;
    QLabel* loaded_ = nullptr;
    QLineEdit* address_ = nullptr;
};

} // namespace orv::ui
