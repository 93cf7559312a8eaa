/*
 * Turns the connection security into its display name and back, and picks a default from the port.
 */
#include "mail/security.h"

namespace orv {

QString security_name(Security security) {
    switch (security) {
    case Security::None:
        return QStringLiteral("None");
    case Security::StartTls:
        return QStringLiteral("STARTTLS");
    case Security::Tls:
        return QStringLiteral("SSL/TLS");
    }
    return {};
}

std::optional<Security> security_from_name(const QString& name) {
    const QString n = name.trimmed();
    // Compares with security_name() itself, so both directions stay in step: " ssl/tls " gives
    // Tls, an unknown name nullopt.
    for (Security s : {Security::None, Security::StartTls, Security::Tls})
        if (n.compare(security_name(s), Qt::CaseInsensitive) == 0) return s;
    return std::nullopt;
}

Security default_security_for_port(int port) {
    // On 995 and 465 TLS starts with the connection; any other port, such as 110 or 587, gets
    // StartTls, never None.
    return port == 995 || port == 465 ? Security::Tls : Security::StartTls;
}

} // namespace orv
