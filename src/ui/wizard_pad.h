// The back pad: a small marker over the panel the install wizard sent the owner to; a click on it
// returns to the wizard.
#pragma once

#include <QPushButton>

namespace orv::ui {

class WizardPad : public QPushButton {
    Q_OBJECT
public:
    explicit WizardPad(QWidget* parent);
    // The wizard's step, shown on the pad.
    void set_step(int step);
    // Near the top right corner of the window it stands over.
    void place();
};

} // namespace orv::ui
