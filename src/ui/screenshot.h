// Pictures of the window for review.
#pragma once

#include <QString>

class QWidget;

namespace orv::ui {

class Tagentpnl;

// Saves what the widget shows as a PNG; false when there is no widget or the file cannot be
// written.
bool save_screenshot(QWidget* widget, const QString& png_path);

// The window undocked with no panel, each panel in turn ("panel-controls.png" ...), then docked,
// into `dir`; false when a picture could not be saved.
bool save_window_pictures(Tagentpnl& window, const QString& dir);

} // namespace orv::ui
