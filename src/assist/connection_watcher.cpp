/*
 * Finds the local address that decides whether the computer counts as on-line. The search stops at
 * the first usable IPv4 address and otherwise falls back on the first IPv6 address kept; with
 * neither, the address stays empty, which means off-line.
 */
#include "assist/connection_watcher.h"

#include <QNetworkInterface>

namespace orv {

void InterfaceWatcher::refresh() {
    address_.clear();
    QString v6;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto f = i.flags();
        if (!f.testFlag(QNetworkInterface::IsUp) || !f.testFlag(QNetworkInterface::IsRunning) ||
            f.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.isNull() || a.isLoopback() || a == QHostAddress(QHostAddress::LocalHost))
                continue;
            // IPv4 wins even over an IPv6 address met earlier.
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address_ = a.toString();
                return;
            }
            // A link-local IPv6 address alone reaches no mail server.
            if (v6.isEmpty() && !a.isLinkLocal()) v6 = a.toString();
        }
    }
    address_ = v6;
}

} // namespace orv
