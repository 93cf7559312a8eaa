// The computer's phone book of on-demand connections: the entries, their state, dialling and
// hanging up. States are the classic remote-access numbers so every trace and message reads the
// same whatever does the dialling underneath.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace orv {

// The connection states an entry can report, by their remote-access numbers.
namespace ras {
inline constexpr int kOpenPort = 0;
inline constexpr int kConnectDevice = 2;
inline constexpr int kAuthenticate = 5;
inline constexpr int kAuthenticated = 14;
inline constexpr int kConnected = 8192;
inline constexpr int kDisconnected = 8193;

// The general error number for a failure none of the others names.
inline constexpr int kGeneralError = 635;
inline constexpr int kLineBusy = 676;
inline constexpr int kNoAnswer = 678;
inline constexpr int kNoCarrier = 679;
inline constexpr int kNoDialTone = 680;
inline constexpr int kBadLogin = 691;
inline constexpr int kVpnFailed = 800;
} // namespace ras

// The name of a connection state ("Connected", "OpenPort" ...); empty for a number not in the
// table.
QString ras_state_name(int state);

// What the dial information panel shows of an entry.
struct DialEntry {
    QString name, phone, user, device_type, device_name;
};

class Dialer {
public:
    virtual ~Dialer() = default;

    // The entry names in the order the system lists them. False when the phone book cannot be
    // read (a system without one gives true and no entries).
    virtual bool entries(QStringList& names) = 0;
    // False when there is no such entry.
    virtual bool entry(const QString& name, DialEntry& out) = 0;
    // The entry's connection state; false when it cannot be asked.
    virtual bool state(const QString& name, int& state) = 0;
    // The entry's last error number, 0 for none; false when it cannot be asked.
    virtual bool last_error(const QString& name, int& number) = 0;
    // Starts dialling and returns at once; the state then moves on by itself. False, with the
    // reason, when dialling cannot start (already connected or being dialled, no such entry).
    virtual bool dial(const QString& name, QString& why) = 0;
    // False, with the reason, when the hang-up failed.
    virtual bool hang_up(const QString& name, QString& why) = 0;
    // What the program names this phone book in its logs.
    virtual QString kind() const = 0;
};

// NetworkManager where it answers on the system bus, else the pppd peers.
std::unique_ptr<Dialer> make_system_dialer();

} // namespace orv
