// A mailbox or relay as a client connects to it.
#pragma once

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
};

} // namespace orv
