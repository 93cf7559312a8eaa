/*
 * Checks how resolve_server turns settings text into a MailServer: host and port lose their outer
 * blanks, a recognised security name wins over the port's default, and a bad port throws.
 */
#include "mail/mail_server.h"

#include "printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orv {
// Has to sit in Security's own namespace, where GoogleTest finds it by argument-dependent lookup.
inline void PrintTo(Security s, std::ostream* os) {
    *os << security_name(s).toStdString();
}
} // namespace orv

using namespace orv;

namespace {

TEST(ResolveServer, TakesTheStoredSecurityElseThePortsDefault) {
    struct Row {
        const char* port;
        const char* security;
        quint16 number;
        Security resolved;
    };
    // "typo" is no known name, so port 465 decides on Tls; " none " is known despite its blanks
    // and overrides 995's Tls.
    const Row rows[] = {
        {"995", "", 995, Security::Tls},        {"465", "typo", 465, Security::Tls},
        {" 110 ", "", 110, Security::StartTls}, {"995", " none ", 995, Security::None},
        {"25", "SSL/TLS", 25, Security::Tls},
    };
    for (const Row& r : rows) {
        const MailServer s = resolve_server({" pop.example ", r.port, "user", "pw", r.security});
        EXPECT_EQ(s.host, "pop.example") << r.port;
        EXPECT_EQ(s.port, r.number) << r.port;
        EXPECT_EQ(s.user, "user");
        EXPECT_EQ(s.password, "pw");
        EXPECT_EQ(s.security, r.resolved) << r.port << " " << r.security;
    }
}

TEST(ResolveServer, RefusesAPortThatIsNoPortNumber) {
    // 0 and 65536 lie just outside 1 to 65535; "11O" ends in a letter O.
    for (const char* port : {"", "abc", "0", "65536", "-1", "11O"}) {
        try {
            resolve_server({"pop.example", port, "user", "pw", {}});
            ADD_FAILURE() << "no exception for '" << port << "'";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(port) + "' is not a valid integer value");
        }
    }
}

} // namespace
