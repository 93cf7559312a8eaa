// What the panel area shows with no panel open: the way to a working Assistant, step by step,
// each step with its panel's button and whether its data is complete.
#pragma once

#include "core/panel.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;

namespace orv {
class WindowDoor;
}

namespace orv::ui {

class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(WindowDoor& door, QWidget* parent = nullptr);
    // Each step as the settings now stand.
    void refresh();

signals:
    void panel_requested(orv::Panel panel);

private:
    struct Step {
        QLabel* mark;
        QLabel* text;
        QPushButton* open;
    };
    WindowDoor& door_;
    std::vector<Step> steps_;
    QLabel* summary_ = nullptr;
};

} // namespace orv::ui
