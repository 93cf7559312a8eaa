/*
 * Checks how mail_account and set_mail_account map the five fields of a MailAccount to the
 * separate settings of the Pop, Smtp and Watch accounts, and when an account counts as incomplete.
 */
#include "core/mail_account.h"

#include <gtest/gtest.h>

#include <ostream>

namespace orv {
// GoogleTest finds this by argument-dependent lookup, so it has to be in the namespace of
// MailAccount.
inline void PrintTo(const MailAccount& a, std::ostream* os) {
    *os << '{' << a.host.toStdString() << ", " << a.port.toStdString() << ", "
        << a.user.toStdString() << ", " << a.password.toStdString() << ", "
        << a.security.toStdString() << '}';
}
} // namespace orv

using namespace orv;

namespace {

// A swapped pair of fields would send the password as the user name, or to the wrong server.
TEST(MailAccount, EachAccountIsItsOwnSettings) {
    // All three accounts are set before the first check, so a write that spilled into another
    // account's host, port, user or password would show.
    Settings s;
    set_mail_account(s, AccountOf::Pop, {"pop.example", "995", "pop-user", "pop-pw", "SSL/TLS"});
    set_mail_account(s, AccountOf::Smtp, {"smtp.example", "587", "smtp-user", "smtp-pw", "None"});
    set_mail_account(s, AccountOf::Watch,
                     {"watch.example", "110", "watch-user", "watch-pw", "SSL/TLS"});

    // The settings are compared one by one because a round trip alone would still pass if writing
    // and reading swapped the same two fields.
    EXPECT_EQ(s.POP_host, "pop.example");
    EXPECT_EQ(s.POP_port, "995");
    EXPECT_EQ(s.POP_userID, "pop-user");
    EXPECT_EQ(s.pop_password, "pop-pw");
    EXPECT_EQ(s.POP_security, "SSL/TLS");
    EXPECT_EQ(s.SMTP_host, "smtp.example");
    EXPECT_EQ(s.SMTP_port, "587");
    EXPECT_EQ(s.SMTP_userID, "smtp-user");
    EXPECT_EQ(s.SMTP_password, "smtp-pw");
    EXPECT_EQ(s.SMTP_security, "None");
    EXPECT_EQ(s.watch_server, "watch.example");
    EXPECT_EQ(s.watch_port, "110");
    EXPECT_EQ(s.watch_add1, "watch-user");
    EXPECT_EQ(s.watch_pass, "watch-pw");
    EXPECT_EQ(s.watch_security, "SSL/TLS");

    EXPECT_EQ(mail_account(s, AccountOf::Pop),
              (MailAccount{"pop.example", "995", "pop-user", "pop-pw", "SSL/TLS"}));
    EXPECT_EQ(mail_account(s, AccountOf::Smtp),
              (MailAccount{"smtp.example", "587", "smtp-user", "smtp-pw", "None"}));
    EXPECT_EQ(mail_account(s, AccountOf::Watch),
              (MailAccount{"watch.example", "110", "watch-user", "watch-pw", "SSL/TLS"}));
}

TEST(MailAccount, IsIncompleteWithoutHostPortUserOrPassword) {
    // Security is left empty here and the account is still complete, so that field does not count.
    const MailAccount full{"h", "110", "u", "p", {}};
    EXPECT_FALSE(full.incomplete());
    for (QString MailAccount::*f :
         {&MailAccount::host, &MailAccount::port, &MailAccount::user, &MailAccount::password}) {
        // Starts from the full account each time, so exactly one required field is empty and each
        // is shown to be enough by itself.
        MailAccount a = full;
        a.*f = QString();
        EXPECT_TRUE(a.incomplete());
    }
}

} // namespace
