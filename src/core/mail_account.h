// One mail account as the settings hold it, the same record for the Assistant's mailbox, its
// SMTP relay and the watch mailbox. The mail layer resolves it to a server a client connects to.
#pragma once

#include "core/settings.h"

#include <QString>

namespace orv {

// The texts the owner typed: untrusted until resolved (the port may not be a number).
struct MailAccount {
    QString host, port, user, password;
    // "None", "STARTTLS" or "SSL/TLS"; empty or unknown means the port's default.
    QString security;

    // Host, port, user or password is empty.
    bool incomplete() const {
        return host.isEmpty() || port.isEmpty() || user.isEmpty() || password.isEmpty();
    }
    bool operator==(const MailAccount&) const = default;
};

// The accounts the settings hold.
enum class AccountOf { Pop, Smtp, Watch };

MailAccount mail_account(const Settings& s, AccountOf which);
void set_mail_account(Settings& s, AccountOf which, const MailAccount& a);

// Where the owner's notices go: the forward address, else the mobile address.
QString notice_address(const Settings& s);

} // namespace orv
