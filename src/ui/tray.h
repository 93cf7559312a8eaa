// The tray icon, where the desktop has a tray: the Assistant's state as its picture and hint,
// "Read now" and "Show" in its menu; and the desktop notifications that stand in for message
// boxes while no window of the program is in front.
#pragma once

#include "core/ui_port.h"
#include "ui/state_icons.h"

#include <QObject>

class QSystemTrayIcon;
class QWidget;

namespace orv::ui {

// Where a box is shown instead while no window is in front; false when it cannot be.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual bool notify(UiPort::Box kind, const QString& text) = 0;
};

class Tray : public QObject, public Notifier {
    Q_OBJECT
public:
    // Nothing is shown where the desktop has no tray.
    explicit Tray(QWidget* window);
    bool available() const { return icon_ != nullptr; }

    void show_state(State state, const QString& detail);
    bool notify(UiPort::Box kind, const QString& text) override;

signals:
    void read_now_requested();
    void show_requested();

private:
    QSystemTrayIcon* icon_ = nullptr;
    State state_ = State::Ready;
};

} // namespace orv::ui
