// "Cmds": the owner's command labels: the nine ready-made sets, the action list decoding uses,
// and the editor that renames one label at a time.
#pragma once

#include "ui/panel_frame.h"

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;

namespace orv {
class Engine;
}

namespace orv::ui {

class CommandsPanel : public PanelFrame {
    Q_OBJECT
public:
    explicit CommandsPanel(Engine& engine, QWidget* parent = nullptr);
    void load() override;

private:
    void act(const std::function<void()>& work);
    void show_view();

    Engine& engine_;
    QButtonGroup* sets_ = nullptr;
    QLabel* set_caption_ = nullptr;
    QListWidget* preview_ = nullptr;
    QListWidget* actionlist_ = nullptr;
    QListWidget* cmd_combo_ = nullptr;
    QLabel* selected_ = nullptr;
    QLineEdit* cmd_label_ = nullptr;
};

} // namespace orv::ui
