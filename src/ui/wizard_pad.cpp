/*
 * Keeps the wizard's return button sized to its text and places it in its parent's top right
 * corner when asked.
 */
#include "ui/wizard_pad.h"

namespace orv::ui {

namespace {
// Below the panel's title bar, clear of its hide button.
constexpr int kTop = 60;
constexpr int kRight = 16;
} // namespace

WizardPad::WizardPad(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("wiz_pad"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click here to return to the Orvane Install Wizard"));
    set_step(1);
    hide();
}

void WizardPad::set_step(int step) {
    setText(QStringLiteral("Click here to return to the Orvane Install Wizard\nStep %1 of 6")
                .arg(step));
    adjustSize();
}

// Sizes first, because the position depends on the width: in an 800 wide parent a 300 wide pad
// lands at x 484.
void WizardPad::place() {
    if (!parentWidget()) return;
    adjustSize();
    move(parentWidget()->width() - width() - kRight, kTop);
    raise();
}

} // namespace orv::ui
