// "Company": the company card that templates and the owner's name check draw on.
#pragma once

#include "ui/panel_frame.h"
#include "ui/widgets.h"

namespace orv {
class CompanyDoor;
}

namespace orv::ui {

class CompanyPanel : public PanelFrame {
    Q_OBJECT
public:
    explicit CompanyPanel(CompanyDoor& door, QWidget* parent = nullptr);
    void load() override;

private:
    // Saves the company card into the settings and the data file (traced SCO).
    void save();

    CompanyDoor& door_;
    Bindings fields_;
};

} // namespace orv::ui
