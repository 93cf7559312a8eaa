// A mailbox or relay as a client connects to it, resolved from the account the settings hold.
#pragma once

#include "core/mail_account.h"
#include "mail/security.h"

#include <QString>

namespace orv {

// A mailbox or relay resolved for a client: the port a number, the security a choice.
struct MailServer {
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    Security security = Security::StartTls;
    bool operator==(const MailServer&) const = default;
};

// The server of an account: the host without surrounding blanks, the port as a number, the
// security as stored or else the port's default. The account is untrusted: a port that is not a
// number from 1 to 65535 throws std::invalid_argument (the global error handler's case).
MailServer resolve_server(const MailAccount& account);

} // namespace orv
