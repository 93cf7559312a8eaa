/*
 * Checks and converts a stored account into the values a client connects with.
 */
#include "mail/mail_server.h"

#include <stdexcept>

namespace orv {

MailServer resolve_server(const MailAccount& account) {
    bool ok = false;
    const uint n = account.port.trimmed().toUInt(&ok);
    // toUInt() accepts 0 and 70000, so the range is tested before the cast to quint16 could wrap
    // 70000 to 4464.
    if (!ok || n == 0 || n > 65535)
        throw std::invalid_argument("'" + account.port.toStdString() +
                                    "' is not a valid integer value");
    MailServer s;
    s.host = account.host.trimmed();
    s.port = quint16(n);
    s.user = account.user;
    s.password = account.password;
    s.security = security_from_name(account.security).value_or(default_security_for_port(s.port));
    return s;
}

} // namespace orv
