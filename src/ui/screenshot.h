// Pictures of the window for review and for the docs.
#pragma once

#include <QString>

class QWidget;

namespace orv {
struct Installer;
}

namespace orv::ui {

class Tagentpnl;

// Saves what the widget shows as a PNG; false when there is no widget or the file cannot be
// written.
bool save_screenshot(QWidget* widget, const QString& png_path);

// The docs' pictures into `dir`, one after the other, then the program ends (without the closing
// questions; the exit status is 2 when a picture could not be saved): "window-undocked.png" (the
// Overview and the Me panel), "window-docked.png", "test-panel.png" (a CmdMsg tried) and
// "wizard-welcome.png" (the install wizard's first page).
void take_screenshots(Tagentpnl& window, Installer& installer, const QString& dir);

} // namespace orv::ui
