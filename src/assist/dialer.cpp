/*
 * Turns remote-access state numbers into their names and picks the dialler that suits this system.
 */
#include "assist/dialer.h"

#include "assist/nm_dialer.h"
#include "assist/pppd_dialer.h"

#include <utility>

namespace orv {

QString ras_state_name(int state) {
    static const std::pair<int, const char*> names[] = {
        {0, "OpenPort"},
        {1, "PortOpened"},
        {2, "ConnectDevice"},
        {3, "DeviceConnected"},
        {4, "AllDevicesConnected"},
        {5, "Authenticate"},
        {6, "AuthNotify"},
        {7, "AuthRetry"},
        {8, "AuthCallback"},
        {9, "AuthChangePassword"},
        {10, "AuthProject"},
        {11, "AuthLinkSpeed"},
        {12, "AuthAck"},
        {13, "ReAuthenticate"},
        {14, "Authenticated"},
        {15, "PrepareForCallback"},
        {16, "WaitForModemReset"},
        {17, "WaitForCallback"},
        {18, "Projected"},
        {19, "StartAuthentication"},
        {20, "CallbackComplete"},
        {21, "LogonNetwork"},
        {4096, "Interactive"},
        {4097, "RetryAuthentication"},
        {4098, "CallbackSetByCaller"},
        {4099, "PasswordExpired"},
        {8192, "Connected"},
        {8193, "Disconnected"},
    };
    // The numbers jump from 21 to 4096 and on to 8192, so they cannot serve as an index and the
    // table is searched. State 14 gives "Authenticated"; 22 matches no row and gives an empty
    // string.
    for (const auto& [n, name] : names)
        if (n == state) return QLatin1String(name);
    return {};
}

std::unique_ptr<Dialer> make_system_dialer() {
    // NetworkManager is asked once, here; the dialler returned stays the same kind even if the
    // service comes or goes later.
    if (NmDialer::answers()) return std::make_unique<NmDialer>();
    return std::make_unique<PppdDialer>();
}

} // namespace orv
