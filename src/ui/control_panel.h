// "Control": the mail processing options. For now it holds how CmdMsgs are read.
#pragma once

#include "ui/panel_frame.h"
#include "ui/widgets.h"

namespace orv {
class Engine;
}

namespace orv::ui {

class ControlPanel : public PanelFrame {
    Q_OBJECT
public:
    explicit ControlPanel(Engine& engine, QWidget* parent = nullptr);
    void load() override;

private:
    void save();

    Engine& engine_;
    Bindings fields_;
};

} // namespace orv::ui
