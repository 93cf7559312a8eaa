// The dial information panel opened from the server panel: the chosen dial-up entry's data and
// state, the server log, and the dial and hang-up buttons. A window of its own, so the server
// panel keeps its size.
#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

namespace orv {
class ServerDoor;
}

namespace orv::ui {

class LogView;

class DialPanel : public QDialog {
    Q_OBJECT
public:
    explicit DialPanel(ServerDoor& door, QWidget* parent = nullptr);
    // Shows the chosen entry as it is now; empty fields when none is chosen.
    void load();

private:
    ServerDoor& door_;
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
