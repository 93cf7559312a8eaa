#include "ui/style_sheet.h"

#include <QFile>

// The resource lives in a static library: without this reference the linker drops it.
static void init_style_resource() {
    Q_INIT_RESOURCE(style);
}

namespace orv::ui {

QString window_style_sheet() {
    init_style_resource();
    QFile file(QStringLiteral(":/style/window.qss"));
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace orv::ui
