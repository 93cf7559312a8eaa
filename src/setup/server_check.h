// The main Assistant's mail servers tried as a mail pass uses them, with nothing sent and nothing
// deleted: connection, greeting, STARTTLS, certificate, login, and whether the SMTP server takes
// the owner's reply address as sender. The command line's --check-servers shows it; so can the
// "Test connection" of the Server panel and of the install wizard.
#pragma once

#include "core/settings.h"
#include "mail/stream.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace orv {

struct ServerFinding {
    enum class Server { Pop3, Smtp };
    enum class Step { Settings, Connect, Greeting, StartTls, Certificate, Login, Sender };
    enum class Outcome {
        Ok,
        Note,    // works, but the owner should know (no TLS, a certificate that ends soon)
        Failed,  // a mail pass would fail here
        Skipped, // not tried: an earlier step failed, or the settings ask for none
    };
    Server server = Server::Pop3;
    Step step = Step::Settings;
    Outcome outcome = Outcome::Ok;
    QString text; // plain words for the owner; never holds a password
    bool operator==(const ServerFinding&) const = default;
};

struct ServerCheckReport {
    QList<ServerFinding> findings;
    // No step failed.
    bool passed() const;
};

// One finding as a line: "POP3 login: ok - accepted for jane".
QString finding_line(const ServerFinding& finding);

class ServerCheck : public QObject {
    Q_OBJECT
public:
    // The streams are borrowed; each server gets one of its own for the check.
    explicit ServerCheck(StreamFactory& streams);

    // Tries the POP3 server, then the SMTP server, of these settings. Blocks until both are done,
    // keeping the event loop running (a hung server costs the streams' time-outs).
    ServerCheckReport run(const Settings& settings);
    // The one server alone, for a page that shows only its account.
    ServerCheckReport run(const Settings& settings, ServerFinding::Server server);

signals:
    // Each finding as soon as it is known, for progress.
    void found(const orv::ServerFinding& finding);
    // Before each server is tried: "POP3 pop.example.com port 995 (SSL/TLS)".
    void trying(const QString& server);

private:
    void pop3(const Settings& s);
    void smtp(const Settings& s);
    void add(ServerFinding::Server server, ServerFinding::Step step, ServerFinding::Outcome outcome,
             const QString& text);
    void certificate(ServerFinding::Server server, const ByteStream& stream, bool verified);

    StreamFactory& streams_;
    ServerCheckReport report_;
};

} // namespace orv
