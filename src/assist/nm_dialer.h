// The phone book of a computer with NetworkManager: its connection profiles that bring a link up
// on demand (mobile broadband, PPPoE, VPN), over the system bus. Dial activates a profile, hang
// up deactivates it, and the state is that of its active connection.
#pragma once

#include "assist/dialer.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>

#include <map>

namespace orv {

// The dial-up error number for why NetworkManager gave up an activation: the active
// connection's reason, and for a device that failed, the device's reason.
int nm_failure_error(bool vpn, uint active_reason, uint device_reason);

class NmDialer : public QObject, protected QDBusContext, public Dialer {
    Q_OBJECT
public:
    NmDialer();

    // NetworkManager is running and answers on the system bus.
    static bool answers();

    bool entries(QStringList& names) override;
    bool entry(const QString& name, DialEntry& out) override;
    bool state(const QString& name, int& state) override;
    bool last_error(const QString& name, int& number) override;
    bool dial(const QString& name, QString& why) override;
    bool hang_up(const QString& name, QString& why) override;
    QString kind() const override { return QStringLiteral("NetworkManager"); }

private slots:
    void active_state_changed(uint state, uint reason);
    void device_state_changed(uint new_state, uint old_state, uint reason);

private:
    struct Profile {
        QDBusObjectPath path;
        QString type;
        QVariantMap connection, type_settings, vpn;
    };
    bool profiles(std::map<QString, Profile>& out, QStringList* order);
    bool profile(const QString& name, Profile& out);
    // The same, with the reason a dial or hang-up gives when there is no such profile.
    bool profile(const QString& name, Profile& out, QString& why);
    // The active connection of a profile; an empty path when it is not active.
    bool active_of(const QDBusObjectPath& profile, QDBusObjectPath& active, uint& active_state);

    struct Watch {
        QString name;
        bool vpn = false;
        uint device_reason = 0;
    };
    // Activations under way, by active connection path, and the device each one uses.
    std::map<QString, Watch> watched_;
    std::map<QString, QString> device_of_;
    std::map<QString, int> last_error_;
};

} // namespace orv
