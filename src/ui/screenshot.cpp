#include "ui/screenshot.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QWidget>

namespace orv::ui {

bool save_screenshot(QWidget* widget, const QString& png_path) {
    if (!widget) return false;
    // Pending layout and paint work first, or a window just switched shows its old shape.
    QCoreApplication::processEvents();
    const QPixmap picture = widget->grab();
    return !picture.isNull() && picture.save(png_path, "PNG");
}

} // namespace orv::ui
