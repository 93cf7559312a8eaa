/*
 * Finds NetworkManager profiles over the system bus, activates and deactivates them, and turns the
 * end of an activation into a dial-up error number. Each lookup by name reads the profiles afresh,
 * so no phone book is held in memory. dial() returns once the activation is accepted and leaves a
 * watch behind; the two slots then follow the active connection and its devices until it goes
 * down, and store the number that last_error() hands out. Watches are keyed by object path, errors
 * by profile name.
 */
#include "assist/nm_dialer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>

namespace orv {
namespace {

using NmSettings = QMap<QString, QVariantMap>;

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kActiveIface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");
// A local bus call that takes longer than this is a NetworkManager in trouble; the window
// must not wait for it.
constexpr int kCallTimeoutMs = 3000;

// Active connection states.
constexpr uint kActivating = 1, kActivated = 2, kDeactivated = 4;
// Device state "failed".
constexpr uint kDeviceFailed = 120;

// The profile types that bring a link up on demand.
bool on_demand(const QString& type) {
    // profiles() drops a type that is not listed here, so such a connection can be neither listed,
    // dialled nor hung up.
    static const QStringList types = {QStringLiteral("gsm"), QStringLiteral("cdma"),
                                      QStringLiteral("pppoe"), QStringLiteral("vpn"),
                                      QStringLiteral("wireguard")};
    return types.contains(type);
}

// Blocks the caller until the reply or the timeout. A failure comes back as an error message
// rather than an exception, so callers check for ReplyMessage before they read the arguments.
QDBusMessage call(const QString& path, const QString& iface, const QString& method,
                  const QVariantList& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, iface, method);
    m.setArguments(args);
    return QDBusConnection::systemBus().call(m, QDBus::Block, kCallTimeoutMs);
}

bool read_property(const QString& path, const QString& iface, const QString& name, QVariant& out) {
    const QDBusMessage r = call(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                QStringLiteral("Get"), {iface, name});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return false;
    // The reply to Get wraps the value in a D-Bus variant, which has to be opened before callers
    // can convert it.
    out = r.arguments().first().value<QDBusVariant>().variant();
    return true;
}

QList<QDBusObjectPath> paths_of(const QVariant& v) {
    // An array from the bus can arrive still marshalled in a QDBusArgument; otherwise the variant
    // already holds the list.
    if (v.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(v.value<QDBusArgument>());
    return v.value<QList<QDBusObjectPath>>();
}

QString error_of(const QDBusMessage& r) {
    return r.errorMessage().isEmpty() ? r.errorName() : r.errorMessage();
}

} // namespace

int nm_failure_error(bool vpn, uint active_reason, uint device_reason) {
    // The device's reason is looked at first, as it names the cause more closely: device reason 25
    // gives kNoCarrier whatever the active reason is. With device reason 0, active reason 10 gives
    // kBadLogin, and an unlisted one such as 3 gives kVpnFailed for a VPN and kGeneralError
    // otherwise.
    switch (device_reason) {
    case 23:
        return ras::kLineBusy; // modem busy
    case 24:
        return ras::kNoDialTone; // no dial tone
    case 25:
        return ras::kNoCarrier; // no carrier
    case 26:
        return ras::kNoAnswer; // dial timed out
    case 7:
        return ras::kBadLogin; // secrets were needed and not given
    default:
        break;
    }
    switch (active_reason) {
    case 0: // unknown
    case 1: // none
    case 2: // the user (or this program) disconnected
        return 0;
    case 6: // the connection attempt timed out
    case 7: // the VPN service did not start in time
        return ras::kNoAnswer;
    case 9:  // no secrets
    case 10: // login failed
        return ras::kBadLogin;
    default:
        return vpn ? ras::kVpnFailed : ras::kGeneralError;
    }
}

NmDialer::NmDialer() {
    qDBusRegisterMetaType<QVariantMap>();
    qDBusRegisterMetaType<NmSettings>();
}

bool NmDialer::answers() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    // This asks the bus whether the service name is taken and makes no call to NetworkManager
    // itself.
    const QDBusReply<bool> r = bus.interface()->isServiceRegistered(kService);
    return r.isValid() && r.value();
}

// Makes one bus call for the list and one more for each profile. False means that the list could
// not be had; a single profile whose settings cannot be read is left out and the rest still count.
bool NmDialer::profiles(std::map<QString, Profile>& out, QStringList* order) {
    out.clear();
    const QDBusMessage list =
        call(kSettingsPath, QStringLiteral("org.freedesktop.NetworkManager.Settings"),
             QStringLiteral("ListConnections"));
    if (list.type() != QDBusMessage::ReplyMessage || list.arguments().isEmpty()) return false;
    for (const QDBusObjectPath& p : paths_of(list.arguments().first())) {
        const QDBusMessage r =
            call(p.path(), QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection"),
                 QStringLiteral("GetSettings"));
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) continue;
        const NmSettings s = qdbus_cast<NmSettings>(r.arguments().first().value<QDBusArgument>());
        Profile pr;
        pr.path = p;
        pr.connection = s.value(QStringLiteral("connection"));
        pr.type = pr.connection.value(QStringLiteral("type")).toString();
        if (!on_demand(pr.type)) continue;
        pr.type_settings = s.value(pr.type);
        pr.vpn = s.value(QStringLiteral("vpn"));
        const QString id = pr.connection.value(QStringLiteral("id")).toString();
        if (id.isEmpty() || out.count(id)) continue; // the first of two profiles with one name
        out.emplace(id, pr);
        // The map sorts by name, so the order in which NetworkManager listed the profiles is kept
        // separately for entries().
        if (order) order->append(id);
    }
    return true;
}

// False covers both a missing profile and a failed bus call; callers cannot tell them apart.
bool NmDialer::profile(const QString& name, Profile& out) {
    std::map<QString, Profile> all;
    if (!profiles(all, nullptr)) return false;
    const auto it = all.find(name);
    if (it == all.end()) return false;
    out = it->second;
    return true;
}

// Has three outcomes: false when the list of active connections cannot be read, true with an empty
// path when the profile is not active, and true with a path when it is. If only the state is
// unreadable, the path is still given and active_state stays kDeactivated.
bool NmDialer::active_of(const QDBusObjectPath& profile, QDBusObjectPath& active,
                         uint& active_state) {
    active = {};
    active_state = kDeactivated;
    QVariant v;
    if (!read_property(kPath, kService, QStringLiteral("ActiveConnections"), v)) return false;
    for (const QDBusObjectPath& a : paths_of(v)) {
        QVariant conn;
        // An active connection can vanish between the listing and this read, so a failure here
        // passes on to the next one.
        if (!read_property(a.path(), kActiveIface, QStringLiteral("Connection"), conn)) continue;
        if (conn.value<QDBusObjectPath>() != profile) continue;
        QVariant st;
        if (read_property(a.path(), kActiveIface, QStringLiteral("State"), st))
            active_state = st.toUInt();
        active = a;
        return true;
    }
    return true;
}

bool NmDialer::entries(QStringList& names) {
    names.clear();
    std::map<QString, Profile> all;
    return profiles(all, &names);
}

bool NmDialer::entry(const QString& name, DialEntry& out) {
    Profile p;
    if (!profile(name, p)) return false;
    out = DialEntry{};
    out.name = name;
    const QVariantMap& t = p.type_settings;
    out.phone = t.value(QStringLiteral("number")).toString();
    out.user = t.value(QStringLiteral("username")).toString();
    if (out.user.isEmpty()) out.user = t.value(QStringLiteral("user")).toString();
    if (p.type == QLatin1String("gsm") || p.type == QLatin1String("cdma"))
        out.device_type = QStringLiteral("mobile broadband");
    else if (p.type == QLatin1String("pppoe"))
        out.device_type = QStringLiteral("PPPoE");
    else
        out.device_type = QStringLiteral("VPN");
    out.device_name = p.connection.value(QStringLiteral("interface-name")).toString();
    if (out.device_name.isEmpty())
        out.device_name = p.vpn.value(QStringLiteral("service-type")).toString();
    // The type is the last resort and is not empty, since profiles() lets only the listed types
    // through.
    if (out.device_name.isEmpty()) out.device_name = p.type;
    return true;
}

bool NmDialer::state(const QString& name, int& state) {
    Profile p;
    if (!profile(name, p)) return false;
    QDBusObjectPath active;
    uint st = kDeactivated;
    if (!active_of(p.path, active, st)) return false;
    if (st == kActivated)
        state = ras::kConnected;
    else if (st == kActivating)
        state = ras::kConnectDevice;
    else
        state = ras::kDisconnected; // not active, or on its way down
    return true;
}

// Answers from what the slots have stored, so 0 also stands for a profile not dialled through this
// object or still being dialled.
bool NmDialer::last_error(const QString& name, int& number) {
    Profile p;
    if (!profile(name, p)) return false;
    const auto e = last_error_.find(name);
    number = e == last_error_.end() ? 0 : e->second;
    return true;
}

bool NmDialer::profile(const QString& name, Profile& out, QString& why) {
    if (profile(name, out)) return true;
    why = QStringLiteral("NetworkManager has no on-demand connection named %1").arg(name);
    return false;
}

// True means that NetworkManager accepted the request, not that the link is up; state() and
// last_error() tell how it went on.
bool NmDialer::dial(const QString& name, QString& why) {
    Profile p;
    if (!profile(name, p, why)) return false;
    QDBusObjectPath active;
    uint st = kDeactivated;
    // Only a link known to be up or coming up is refused. One on its way down may be dialled
    // again, and when the state cannot be read the request goes ahead and NetworkManager decides.
    if (active_of(p.path, active, st) && !active.path().isEmpty() &&
        (st == kActivating || st == kActivated)) {
        why = QStringLiteral("%1 is already connected or being dialled").arg(name);
        return false;
    }
    // The path "/" stands for no particular object, which leaves the choice of the device to
    // NetworkManager.
    const QDBusObjectPath any(QStringLiteral("/"));
    const QDBusMessage r =
        call(kPath, kService, QStringLiteral("ActivateConnection"),
             {QVariant::fromValue(p.path), QVariant::fromValue(any), QVariant::fromValue(any)});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) {
        why = error_of(r);
        return false;
    }
    // An error of an earlier dial must not be read as the result of this one.
    last_error_[name] = 0;
    const QString path = r.arguments().first().value<QDBusObjectPath>().path();
    QDBusConnection bus = QDBusConnection::systemBus();
    // WireGuard has a profile type of its own but is treated as a VPN here, so that its unlisted
    // failures become kVpnFailed.
    Watch w{name, p.type == QLatin1String("vpn") || p.type == QLatin1String("wireguard"), 0};
    bus.connect(kService, path, kActiveIface, QStringLiteral("StateChanged"), this,
                SLOT(active_state_changed(uint, uint)));
    QVariant devices;
    if (read_property(path, kActiveIface, QStringLiteral("Devices"), devices))
        for (const QDBusObjectPath& d : paths_of(devices)) {
            // A device's signal carries the device's path only; this entry leads from there back
            // to the activation it belongs to.
            device_of_[d.path()] = path;
            bus.connect(kService, d.path(), kDeviceIface, QStringLiteral("StateChanged"), this,
                        SLOT(device_state_changed(uint, uint, uint)));
        }
    watched_[path] = w;
    return true;
}

void NmDialer::device_state_changed(uint new_state, uint, uint reason) {
    // The reason is only noted here. active_state_changed combines it with the connection's own
    // reason once the connection is down, and erases the watch, so a device reason that comes
    // after that finds nothing to update.
    if (new_state != kDeviceFailed) return;
    const auto d = device_of_.find(message().path());
    if (d == device_of_.end()) return;
    const auto w = watched_.find(d->second);
    if (w != watched_.end()) w->second.device_reason = reason;
}

void NmDialer::active_state_changed(uint state, uint reason) {
    const QString path = message().path();
    const auto w = watched_.find(path);
    if (w == watched_.end()) return;
    // The watch stays in place once the link is up, so a later drop is recorded too: a plain
    // disconnect, reason 2, leaves 0, while a timeout, reason 6, leaves kNoAnswer.
    if (state == kActivated) {
        last_error_[w->second.name] = 0;
        return;
    }
    if (state != kDeactivated) return;
    last_error_[w->second.name] = nm_failure_error(w->second.vpn, reason, w->second.device_reason);
    QDBusConnection bus = QDBusConnection::systemBus();
    bus.disconnect(kService, path, kActiveIface, QStringLiteral("StateChanged"), this,
                   SLOT(active_state_changed(uint, uint)));
    // Only devices of this activation are released. erase() returns the next element, so the loop
    // steps forward itself only when it keeps one.
    for (auto it = device_of_.begin(); it != device_of_.end();) {
        if (it->second != path) {
            ++it;
            continue;
        }
        bus.disconnect(kService, it->first, kDeviceIface, QStringLiteral("StateChanged"), this,
                       SLOT(device_state_changed(uint, uint, uint)));
        it = device_of_.erase(it);
    }
    // Comes last because the name, the VPN flag and the device reason are read through `w` above.
    watched_.erase(w);
}

bool NmDialer::hang_up(const QString& name, QString& why) {
    Profile p;
    if (!profile(name, p, why)) return false;
    QDBusObjectPath active;
    uint st = kDeactivated;
    if (!active_of(p.path, active, st)) {
        why = QStringLiteral("NetworkManager did not say whether %1 is active").arg(name);
        return false;
    }
    // A link that is already down counts as hung up, so a repeated call succeeds.
    if (active.path().isEmpty()) return true; // nothing up to hang up
    // A reply means that the request was taken; the end of the link is reported through
    // active_state_changed if dial() set up a watch for it.
    const QDBusMessage r = call(kPath, kService, QStringLiteral("DeactivateConnection"),
                                {QVariant::fromValue(active)});
    if (r.type() != QDBusMessage::ReplyMessage) {
        why = error_of(r);
        return false;
    }
    return true;
}

} // namespace orv
