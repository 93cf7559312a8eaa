/*
 * Copies one account's texts between Settings and a MailAccount record. fields() picks the table
 * of member pointers for the account, and both directions go through it, so a setting read for an
 * account is also the one written.
 */
#include "core/mail_account.h"

namespace orv {

namespace {

// Where each account's texts live in the settings.
struct Fields {
    QString Settings::*host;
    QString Settings::*port;
    QString Settings::*user;
    QString Settings::*password;
    QString Settings::*security; // null: none kept
};

const Fields& fields(AccountOf which) {
    // The order must follow Fields: all members have the same type, so two swapped entries would
    // still compile.
    static const Fields pop{&Settings::POP_host, &Settings::POP_port, &Settings::POP_userID,
                            &Settings::pop_password, &Settings::POP_security};
    static const Fields smtp{&Settings::SMTP_host, &Settings::SMTP_port, &Settings::SMTP_userID,
                             &Settings::SMTP_password, &Settings::SMTP_security};
    static const Fields watch{&Settings::watch_server, &Settings::watch_port, &Settings::watch_add1,
                              &Settings::watch_pass, &Settings::watch_security};
    switch (which) {
    case AccountOf::Pop:
        return pop;
    case AccountOf::Smtp:
        return smtp;
    case AccountOf::Watch:
        break;
    }
    return watch;
}

} // namespace

MailAccount mail_account(const Settings& s, AccountOf which) {
    const Fields& f = fields(which);
    // A null member pointer must not be applied, so it reads as an empty security text.
    return {s.*f.host, s.*f.port, s.*f.user, s.*f.password, f.security ? s.*f.security : QString()};
}

void set_mail_account(Settings& s, AccountOf which, const MailAccount& a) {
    const Fields& f = fields(which);
    s.*f.host = a.host;
    s.*f.port = a.port;
    s.*f.user = a.user;
    s.*f.password = a.password;
    if (f.security) s.*f.security = a.security;
}

// Empty when neither address is set.
QString notice_address(const Settings& s) {
    return s.me_fwd.isEmpty() ? s.me_mobile : s.me_fwd;
}

} // namespace orv
