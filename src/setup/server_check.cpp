/*
 * Tries a POP3 and an SMTP account by connecting with the mail clients and turns the result into a
 * list of findings, one per step. Each server function checks the settings first, connects once,
 * then works out from the single connect result where it stopped and reports the steps before that
 * point as passed. For SMTP a sender trial follows when the connect succeeded. Findings go through
 * add(), which both collects them in the shared report and signals them, so a run must start by
 * emptying that report.
 */
#include "setup/server_check.h"

#include "core/mail_account.h"
#include "mail/mail_server.h"
#include "mail/pop3.h"
#include "mail/smtp.h"

#include <QDateTime>
#include <QSslCertificate>

#include <array>
#include <stdexcept>

namespace orv {
namespace {

using Server = ServerFinding::Server;
using Step = ServerFinding::Step;
using Outcome = ServerFinding::Outcome;

// A certificate ending this soon is worth a word before mail stops.
constexpr int kSoonDays = 14;

QString server_word(Server s) {
    return s == Server::Pop3 ? QStringLiteral("POP3") : QStringLiteral("SMTP");
}

QString step_word(Step s) {
    switch (s) {
    case Step::Settings:
        return QStringLiteral("settings");
    case Step::Connect:
        return QStringLiteral("connection");
    case Step::Greeting:
        return QStringLiteral("greeting");
    case Step::StartTls:
        return QStringLiteral("STARTTLS");
    case Step::Certificate:
        return QStringLiteral("certificate");
    case Step::Login:
        return QStringLiteral("login");
    case Step::Sender:
        return QStringLiteral("sender");
    }
    return {};
}

QString outcome_word(Outcome o) {
    switch (o) {
    case Outcome::Ok:
        return QStringLiteral("ok");
    case Outcome::Note:
        return QStringLiteral("note");
    case Outcome::Failed:
        return QStringLiteral("FAILED");
    case Outcome::Skipped:
        return QStringLiteral("skipped");
    }
    return {};
}

// The steps in the order a connection passes them; a failure at one means the earlier ones went.
std::array<Step, 5> steps_of(Security security) {
    // With TLS from the start the handshake comes before the server says anything, so the
    // certificate precedes the greeting here. With STARTTLS the server greets in clear first and
    // the certificate comes after the upgrade.
    if (security == Security::Tls)
        return {Step::Connect, Step::StartTls, Step::Certificate, Step::Greeting, Step::Login};
    return {Step::Connect, Step::Greeting, Step::StartTls, Step::Certificate, Step::Login};
}

// Where a failed connect stopped.
Step failed_step(const MailResult& r, const QString& greeting, Security security) {
    // The clients give one status for the whole connect, so the step is derived from it, with the
    // greeting as evidence of how far the talk went.
    switch (r.status) {
    case MailStatus::BadArgument:
        return Step::Settings;
    case MailStatus::ConnectFailed:
        return Step::Connect;
    case MailStatus::TlsFailed:
        return Step::Certificate;
    case MailStatus::StartTlsMissing:
        return Step::StartTls;
    case MailStatus::AuthFailed:
    case MailStatus::AuthUnsupported:
        return Step::Login;
    // A refusal before any greeting belongs to the greeting. Once a greeting has arrived, it is
    // laid to STARTTLS if that mode is set, otherwise still to the greeting.
    case MailStatus::Rejected:
        return greeting.isEmpty() || security != Security::StartTls ? Step::Greeting
                                                                    : Step::StartTls;
    // Any other status is placed by the greeting alone: none received means it stopped there, one
    // received means the login is blamed.
    default:
        return greeting.isEmpty() ? Step::Greeting : Step::Login;
    }
}

// Server texts can run over several lines; a finding is one line, so the rest is dropped and
// trimmed() takes off a trailing carriage return.
QString first_line(const QString& text) {
    return text.section(u'\n', 0, 0).trimmed();
}

} // namespace

// Notes and skipped steps do not spoil a pass, but a report without findings does not pass, since
// nothing was tried.
bool ServerCheckReport::passed() const {
    for (const ServerFinding& f : findings)
        if (f.outcome == Outcome::Failed) return false;
    return !findings.isEmpty();
}

QString finding_line(const ServerFinding& f) {
    return QStringLiteral("%1 %2: %3 - %4")
        .arg(server_word(f.server), step_word(f.step), outcome_word(f.outcome), f.text);
}

ServerCheck::ServerCheck(StreamFactory& streams) : streams_(streams) {}

// The finding is stored before it is signalled, so the report and the signals have the same order.
void ServerCheck::add(Server server, Step step, Outcome outcome, const QString& text) {
    const ServerFinding f{server, step, outcome, text};
    report_.findings.append(f);
    emit found(f);
}

// A POP3 failure does not keep SMTP from being tried. The report is a member and the event loop
// runs meanwhile, so a second run on this object must wait until the first returns.
ServerCheckReport ServerCheck::run(const Settings& settings) {
    report_ = {};
    pop3(settings);
    smtp(settings);
    return report_;
}

ServerCheckReport ServerCheck::run(const Settings& settings, Server server) {
    report_ = {};
    if (server == Server::Pop3)
        pop3(settings);
    else
        smtp(settings);
    return report_;
}

// Adds the certificate finding for both outcomes of the handshake; "verified" is the caller's word
// that the connect got past it.
void ServerCheck::certificate(Server server, const ByteStream& stream, bool verified) {
    const QSslCertificate c = stream.peer_certificate();
    // Without a certificate to describe, a failure still gets the stream's error, while a verified
    // connection gets no certificate finding at all.
    if (c.isNull()) {
        if (!verified) add(server, Step::Certificate, Outcome::Failed, stream.error());
        return;
    }
    const QDateTime until = c.expiryDate();
    QString text = QStringLiteral("for %1, issued by %2, valid until %3")
                       .arg(c.subjectDisplayName(), c.issuerDisplayName(),
                            until.toUTC().toString(QStringLiteral("yyyy-MM-dd")));
    // Trust is decided before the expiry date is looked at, so an untrusted certificate is a
    // failure however long it still runs.
    if (!verified) {
        add(server, Step::Certificate, Outcome::Failed,
            text + QStringLiteral(": not trusted: ") + stream.error());
        return;
    }
    // daysTo() counts midnights crossed, so a certificate ending later today gives 0. With
    // kSoonDays at 14, 13 days left is a note and 14 is ok.
    const qint64 days = QDateTime::currentDateTimeUtc().daysTo(until);
    if (days < kSoonDays) {
        add(server, Step::Certificate, Outcome::Note,
            text + QStringLiteral(" (ends in %1 days: ask the provider)").arg(days));
        return;
    }
    add(server, Step::Certificate, Outcome::Ok, text);
}

namespace {

// The account's missing settings by their names, for the owner to set.
QStringList missing_settings(const MailAccount& a, const char* host, const char* port,
                             const char* user, const char* password) {
    // Host and port count as missing when they hold only blanks; user and password are tested as
    // typed, so blanks there count as set.
    QStringList out;
    if (a.host.trimmed().isEmpty()) out << QLatin1String(host);
    if (a.port.trimmed().isEmpty()) out << QLatin1String(port);
    if (a.user.isEmpty()) out << QLatin1String(user);
    if (a.password.isEmpty()) out << QLatin1String(password);
    return out;
}

} // namespace

void ServerCheck::pop3(const Settings& s) {
    const Server P = Server::Pop3;
    const MailAccount a = mail_account(s, AccountOf::Pop);
    const QStringList missing = missing_settings(a, "Pop3.ServerName", "Pop3.ServerPort",
                                                 "Pop3.ServerUser", "Pop3.ServerPassword");
    // An incomplete account ends here with one finding, and no connection is made.
    if (!missing.isEmpty()) {
        add(P, Step::Settings, Outcome::Failed,
            QStringLiteral("not complete: set ") + missing.join(QStringLiteral(", ")));
        return;
    }
    MailServer server;
    try {
        server = resolve_server(a);
    } catch (const std::invalid_argument&) {
        add(P, Step::Settings, Outcome::Failed,
            QStringLiteral("the port \"%1\" is not a number from 1 to 65535 (Pop3.ServerPort)")
                .arg(a.port));
        return;
    }
    // Emitted only after the settings have passed, so progress never names a server that will not
    // be contacted.
    emit trying(QStringLiteral("POP3 %1 port %2 (%3)")
                    .arg(server.host)
                    .arg(server.port)
                    .arg(security_name(server.security)));
    // The client works on this stream by reference, so the stream is declared first and is
    // destroyed last.
    const std::unique_ptr<ByteStream> stream = streams_.make_stream();
    Pop3Client client(*stream);
    const MailResult r = client.connect(server);
    // Sender stands for "nothing stopped it": steps_of() never contains it, so the loop below runs
    // through all five steps.
    const Step stopped = r.ok() ? Step::Sender : failed_step(r, client.greeting(), server.security);
    // Settings is not in steps_of() either; without this return the loop would find no match and
    // report each step as if it had passed.
    if (stopped == Step::Settings) {
        add(P, Step::Settings, Outcome::Failed, r.error);
        return;
    }
    // Walks the steps up to the one that stopped. With STARTTLS and a status of TlsFailed,
    // connection, greeting and STARTTLS are reported ok, the certificate fails, and the login gets
    // no finding because the loop ends.
    for (const Step step : steps_of(server.security)) {
        if (step == stopped) {
            // A certificate failure goes through certificate(), which can add whom it is for, its
            // issuer and its end date to the error.
            if (step == Step::Certificate)
                certificate(P, *stream, false);
            else
                add(P, step, Outcome::Failed, r.error);
            break;
        }
        switch (step) {
        case Step::Connect:
            add(P, step, Outcome::Ok,
                QStringLiteral("reached %1 port %2").arg(server.host).arg(server.port));
            break;
        case Step::Greeting:
            add(P, step, Outcome::Ok, first_line(client.greeting()));
            break;
        case Step::StartTls:
            if (server.security == Security::StartTls)
                add(P, step, Outcome::Ok, QStringLiteral("offered and used"));
            else if (server.security == Security::Tls)
                add(P, step, Outcome::Skipped,
                    QStringLiteral("not needed: SSL/TLS from the start"));
            else
                add(P, step, Outcome::Note,
                    QStringLiteral("not used: Security is None, so the password and the mail go "
                                   "over the network in clear; choose STARTTLS (port 110) or "
                                   "SSL/TLS (port 995) where the server offers them"));
            break;
        case Step::Certificate:
            if (server.security == Security::None)
                add(P, step, Outcome::Skipped, QStringLiteral("no TLS"));
            else
                certificate(P, *stream, true);
            break;
        case Step::Login:
            add(P, step, Outcome::Ok, QStringLiteral("accepted for %1").arg(server.user));
            break;
        default:
            break;
        }
    }
    // A failed login may leave the connection open, so the choice rests on the connection's state
    // and not on the result.
    if (client.connected())
        client.quit();
    else
        client.close();
}

void ServerCheck::smtp(const Settings& s) {
    const Server P = Server::Smtp;
    const MailAccount a = mail_account(s, AccountOf::Smtp);
    // 1 is the position of "Simple Login" in auth_names() of settings_by_name.cpp; any other value
    // means no login.
    const bool login = s.SMTP_AuthType == 1;
    MailAccount needed = a;
    // Without a login the user and password may be empty, so a copy is filled in to satisfy
    // missing_settings(). The real account, not this copy, goes to resolve_server().
    if (!login) needed.user = needed.password = QStringLiteral("not asked");
    const QStringList missing = missing_settings(needed, "Smtp.SMTPName", "Smtp.SMTPPort",
                                                 "Smtp.SMTPUser", "Smtp.SMTPPassword");
    if (!missing.isEmpty()) {
        add(P, Step::Settings, Outcome::Failed,
            QStringLiteral("not complete: set ") + missing.join(QStringLiteral(", ")));
        return;
    }
    MailServer server;
    try {
        server = resolve_server(a);
    } catch (const std::invalid_argument&) {
        add(P, Step::Settings, Outcome::Failed,
            QStringLiteral("the port \"%1\" is not a number from 1 to 65535 (Smtp.SMTPPort)")
                .arg(a.port));
        return;
    }
    emit trying(QStringLiteral("SMTP %1 port %2 (%3)")
                    .arg(server.host)
                    .arg(server.port)
                    .arg(security_name(server.security)));
    const std::unique_ptr<ByteStream> stream = streams_.make_stream();
    SmtpClient client(*stream);
    const MailResult r = client.connect(server, login ? SmtpAuth::Login : SmtpAuth::None);
    // Sender again means that the connect went through, and the Settings case must leave before
    // the loop, as in pop3().
    const Step stopped = r.ok() ? Step::Sender : failed_step(r, client.greeting(), server.security);
    if (stopped == Step::Settings) {
        add(P, Step::Settings, Outcome::Failed, r.error);
        return;
    }
    for (const Step step : steps_of(server.security)) {
        if (step == stopped) {
            if (step == Step::Certificate)
                certificate(P, *stream, false);
            else
                add(P, step, Outcome::Failed, r.error);
            break;
        }
        switch (step) {
        case Step::Connect:
            add(P, step, Outcome::Ok,
                QStringLiteral("reached %1 port %2").arg(server.host).arg(server.port));
            break;
        case Step::Greeting:
            add(P, step, Outcome::Ok, first_line(client.greeting()));
            break;
        case Step::StartTls:
            // When Security is None, the extensions the server announced decide which note is
            // given: choose STARTTLS, or it is not on offer.
            if (server.security == Security::StartTls)
                add(P, step, Outcome::Ok, QStringLiteral("offered and used"));
            else if (server.security == Security::Tls)
                add(P, step, Outcome::Skipped,
                    QStringLiteral("not needed: SSL/TLS from the start"));
            else if (client.extensions().contains(QStringLiteral("STARTTLS")))
                add(P, step, Outcome::Note,
                    QStringLiteral("offered by the server but not used: Security is None, so the "
                                   "password and the mail go in clear; choose STARTTLS"));
            else
                add(P, step, Outcome::Note,
                    QStringLiteral("not offered, and Security is None: the password and the mail "
                                   "go over the network in clear"));
            break;
        case Step::Certificate:
            if (server.security == Security::None)
                add(P, step, Outcome::Skipped, QStringLiteral("no TLS"));
            else
                certificate(P, *stream, true);
            break;
        case Step::Login:
            if (!login) {
                add(P, step, Outcome::Skipped,
                    QStringLiteral("not asked: Authentication is None (Smtp.SMTPtype)"));
            } else {
                QString how;
                // Keeps the first two words of the AUTH line, so "AUTH PLAIN abc" is shown as
                // "AUTH PLAIN". What follows the mechanism can carry the credentials and must not
                // reach a finding. With several AUTH lines the last one counts.
                for (const QString& line : client.sent_lines())
                    if (line.startsWith(QLatin1String("AUTH "))) how = line.section(u' ', 0, 1);
                add(P, step, Outcome::Ok,
                    QStringLiteral("accepted for %1%2")
                        .arg(server.user,
                             how.isEmpty() ? QString() : QStringLiteral(" (") + how + u')'));
            }
            break;
        default:
            break;
        }
    }
    // The sender trial needs a session that is fully set up, so a stopped connect ends here
    // without a Sender finding.
    if (stopped != Step::Sender) {
        client.close();
        return;
    }

    const QString address = s.me_email.trimmed();
    if (address.isEmpty()) {
        add(P, Step::Sender, Outcome::Failed,
            QStringLiteral("no reply address to try: set SYS.mymail (\"Rply Email\" on the Me "
                           "panel); replies go out with it as their sender"));
    } else {
        // The owner's address serves as both sender and recipient, so the trial involves no one
        // else's mailbox.
        const MailResult t = client.try_sender(address, address);
        switch (t.status) {
        case MailStatus::Ok:
            add(P, Step::Sender, Outcome::Ok,
                QStringLiteral("takes mail from %1 to %1 (MAIL FROM, RCPT TO); nothing was sent "
                               "(RSET)")
                    .arg(address));
            break;
        // The two refusals are told apart because a server may accept any MAIL FROM and object to
        // the sender only at RCPT TO.
        case MailStatus::SenderRefused:
            add(P, Step::Sender, Outcome::Failed,
                QStringLiteral("refuses %1 as sender at MAIL FROM: %2 - replies would wait in the "
                               "outbox; send through the account that owns this address, or have "
                               "the provider allow it")
                    .arg(address, first_line(t.reply)));
            break;
        case MailStatus::RecipientRefused:
            add(P, Step::Sender, Outcome::Failed,
                QStringLiteral("refuses RCPT TO %1 after MAIL FROM %1: %2 - a server that "
                               "checks the sender refuses at this step; send through the account "
                               "that owns this address, or have the provider allow it")
                    .arg(address, first_line(t.reply)));
            break;
        // Here the client's own error text is used, since the reply is quoted only for the two
        // refusals.
        default:
            add(P, Step::Sender, Outcome::Failed, t.error);
            break;
        }
    }
    if (client.connected())
        client.quit();
    else
        client.close();
}

} // namespace orv
