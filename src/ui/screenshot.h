// Pictures of the window for review.
#pragma once

#include <QString>

class QWidget;

namespace orv::ui {

// Saves what the widget shows as a PNG; false when there is no widget or the file cannot be
// written.
bool save_screenshot(QWidget* widget, const QString& png_path);

} // namespace orv::ui
