// "Me": the owner's personal data, which signs and routes every reply.
#pragma once

#include "ui/panel_frame.h"
#include "ui/widgets.h"

class QLineEdit;

namespace orv {
class MeDoor;
}

namespace orv::ui {

class MePanel : public PanelFrame {
    Q_OBJECT
public:
    explicit MePanel(MeDoor& door, QWidget* parent = nullptr);
    void load() override;

private:
    // Saves the panel into the settings and the data file (traced SM).
    void save();

    MeDoor& door_;
    Bindings fields_;
    QLineEdit* me_name_ = nullptr;
};

// Where the introduction and business-card texts will be edited once their store exists.
QFrame* later_texts_card(const char* name);

} // namespace orv::ui
