// Docking: the window shrinks to its sidebar at the top right of the screen, and undocks to the
// sidebar and the panel area centred on it.
#pragma once

class QMainWindow;

namespace orv::ui {

// Between the docked window and the screen's edges.
inline constexpr int kDockMargin = 5;

struct WindowSize {
    int sidebar_width;
    int panel_width;
    int height;
};

// Sizes and places the window, and gives its status bar the docked or undocked look.
void dock_window(QMainWindow& window, bool docked, const WindowSize& size);

} // namespace orv::ui
