// The dial information panel of the server panel: the chosen dial-up entry's data and state, the
// server log, and the dial and hang-up buttons.
#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;

namespace orv {
class Engine;
}

namespace orv::ui {

class LogView;

class DialPanel : public QFrame {
    Q_OBJECT
public:
    explicit DialPanel(Engine& engine, QWidget* parent = nullptr);
    // Shows the chosen entry as it is now; empty fields when none is chosen.
    void load();

private:
    Engine& engine_;
    QLabel* name_ = nullptr;
    QLabel* phone_ = nullptr;
    QLabel* device_type_ = nullptr;
    QLabel* device_name_ = nullptr;
    QLabel* user_ = nullptr;
    QLabel* state_ = nullptr;
    LogView* log_ = nullptr;
    QTimer refresh_;
};

} // namespace orv::ui
