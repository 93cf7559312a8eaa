// How a mail connection is protected, and the stored names of the choices.
#pragma once

#include <QString>

#include <optional>

namespace orv {

// How a mail connection is protected. Stored per server as "None", "STARTTLS" or "SSL/TLS".
enum class Security { None, StartTls, Tls };

// The stored name of a choice.
QString security_name(Security security);
// Reads a stored choice (untrusted: from the data file); case and surrounding blanks do not
// matter. Returns nullopt for anything else, so a typo never silently means "None".
std::optional<Security> security_from_name(const QString& name);
// The choice a new installation makes: SSL/TLS on 995 and 465, STARTTLS elsewhere.
Security default_security_for_port(int port);

} // namespace orv
