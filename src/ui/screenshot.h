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

// The window undocked with no panel, each panel in turn ("panel-controls.png" ...), docked, and
// last the install wizard's first page ("wizard-welcome.png"), into `dir`; false when a picture
// could not be saved.
bool save_window_pictures(Tagentpnl& window, Installer& installer, const QString& dir);

} // namespace orv::ui
