// The window's style sheet, kept as a resource (style/window.qss) so it is edited as a style
// sheet and not as a string in the code.
#pragma once

#include <QString>

namespace orv::ui {

// The rules of style/window.qss; empty only if the resource was not built in.
QString window_style_sheet();

} // namespace orv::ui
