/*
 * Shows the Assistant's state in the desktop's tray and passes menu picks and icon clicks on as
 * signals. Without a tray the constructor returns early and icon_ stays null; show_state then does
 * nothing and notify returns false, so the caller knows the text was not shown.
 */
#include "ui/tray.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace orv::ui {

Tray::Tray(QWidget* window) : QObject(window) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    icon_ = new QSystemTrayIcon(state_icon(state_), this);
    auto* menu = new QMenu(window);
    connect(menu->addAction(QStringLiteral("Read now")), &QAction::triggered, this,
            &Tray::read_now_requested);
    connect(menu->addAction(QStringLiteral("Show")), &QAction::triggered, this,
            &Tray::show_requested);
    icon_->setContextMenu(menu);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            emit show_requested();
    });
    // Sets the first hint. The picture came with the icon, and as the state is unchanged it is not
    // set again.
    show_state(state_, {});
    icon_->show();
}

void Tray::show_state(State state, const QString& detail) {
    if (!icon_) return;
    if (state != state_) icon_->setIcon(state_icon(state));
    state_ = state;
    QString hint = QStringLiteral("Orvane Assist: ") + state_word(state);
    if (!detail.isEmpty()) hint += u'\n' + detail;
    icon_->setToolTip(hint);
}

bool Tray::notify(UiPort::Box kind, const QString& text) {
    // False also covers a tray without message support; true means only that the text was handed
    // to the desktop.
    if (!icon_ || !QSystemTrayIcon::supportsMessages()) return false;
    const QSystemTrayIcon::MessageIcon icon = kind == UiPort::Box::Error ? QSystemTrayIcon::Critical
                                              : kind == UiPort::Box::Warning
                                                  ? QSystemTrayIcon::Warning
                                                  : QSystemTrayIcon::Information;
    icon_->showMessage(QStringLiteral("Orvane Assist"), text, icon);
    return true;
}

} // namespace orv::ui
