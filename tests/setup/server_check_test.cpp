// The server check against the real Dovecot and aiosmtpd: each step's outcome as the owner reads
// it, and nothing sent or taken from the mailbox whatever the check finds.
#include "setup/server_check.h"

#include "servers.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

using namespace orv;
using namespace orv::test;

namespace {

// One row of the table below. The rows fill it by position, and four of its members in a row are
// bools, so a new or moved flag shifts the meaning of rows that still compile.
struct CheckCase {
    const char* name;
    Tls tls;
    // When false, the servers' certificates are kept off the client's trusted list, and each
    // server's steps then end at the certificate, before a login.
    bool trusted = true;
    // Applies to both servers at once, so that one case shows the POP3 failure does not keep the
    // SMTP half from being checked.
    bool wrong_passwords = false;
    bool sender_refused_at_mail = false;
    bool sender_refused_at_rcpt = false;
    // Each finding as "SERVER step: outcome", in order.
    std::vector<const char*> steps;
    // Words the findings must hold.
    std::vector<const char*> words;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// The texts are those the security settings take. Tls::Implicit has no test of its own and falls
// through to the last one.
QString security_of(Tls t) {
    return t == Tls::None       ? QStringLiteral("None")
           : t == Tls::Starttls ? QStringLiteral("STARTTLS")
                                : QStringLiteral("SSL/TLS");
}

// Cuts each line at its first " - ", which leaves the part the tables spell out: "POP3 settings:
// FAILED - not complete: ..." becomes "POP3 settings: FAILED". A line without that separator stays
// whole.
QString steps(const ServerCheckReport& r) {
    QStringList out;
    for (const ServerFinding& f : r.findings)
        out << finding_line(f).section(QStringLiteral(" - "), 0, 0);
    return out.join(QStringLiteral(", "));
}

// The full lines with their details, for the word searches and for the output of a failed
// expectation.
QString text(const ServerCheckReport& r) {
    QStringList out;
    for (const ServerFinding& f : r.findings)
        out << finding_line(f);
    return out.join(u'\n');
}

class ServerCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ServerCheckTest, EachStepAsTheOwnerReadsItAndNothingSent) {
    const CheckCase& c = GetParam();
    Dovecot pop(Dovecot::Options{c.tls});
    SmtpSink::Options so;
    so.tls = c.tls;
    // This address is both the sender and the recipient the check names to the SMTP server, so
    // refusing it can hit either command.
    const QString owner = QStringLiteral("jane@doe.example");
    if (c.sender_refused_at_mail) so.refused_senders = {owner};
    if (c.sender_refused_at_rcpt) so.refused = {QStringLiteral("553 ") + owner};
    SmtpSink smtp(so);
    ASSERT_TRUE(pop.add_user(QStringLiteral("sally"), QStringLiteral("pop-pass-7")));
    ORV_START_OR_SKIP(pop);
    ORV_START_OR_SKIP(smtp);
    // One message lies in the mailbox before the check, so that the count of 1 at the end proves
    // it was left there. An empty mailbox could not show a deletion.
    ASSERT_TRUE(pop.deliver(QStringLiteral("sally"), "Subject: kept\r\n\r\nstays\r\n"));

    Settings s;
    // With TLS the host must be the name the test certificate was issued for, localhost. The
    // numeric address would not match it, and the certificate step would fail for the wrong
    // reason.
    const QString host =
        c.tls == Tls::None ? QString::fromLatin1(kLoopback) : QStringLiteral("localhost");
    s.POP_host = host;
    s.POP_port = QString::number(pop.port());
    s.POP_userID = QStringLiteral("sally");
    s.pop_password = c.wrong_passwords ? QStringLiteral("wrong") : QStringLiteral("pop-pass-7");
    s.POP_security = security_of(c.tls);
    s.SMTP_host = host;
    s.SMTP_port = QString::number(smtp.port());
    s.SMTP_userID = smtp.user();
    s.SMTP_password = c.wrong_passwords ? QStringLiteral("wrong") : smtp.password();
    // 1 is the login with user and password. The settings test further down uses 0, which needs
    // neither.
    s.SMTP_AuthType = 1;
    s.SMTP_security = security_of(c.tls);
    s.me_email = owner;

    SocketStreams streams;
    streams.timeouts = {5000, 5000};
    // Filled before the check is built from streams, so the list is complete whether or not the
    // check keeps its own copy. The valid() test leaves out a server without a usable certificate.
    if (c.trusted)
        for (const TestCertificate* cert : {&pop.certificate(), &smtp.certificate()})
            if (cert->valid()) streams.trusted_certificates.append(cert->certificate());
    ServerCheck check(streams);
    // Collects the findings as the signal reports them during the run, to be held against the
    // finished report.
    QList<ServerFinding> told;
    QObject::connect(&check, &ServerCheck::found, &check,
                     [&told](const ServerFinding& f) { told.append(f); });

    const ServerCheckReport r = check.run(s);

    // Joined the same way as steps() joins the report, so one comparison covers the number, order
    // and outcome of the findings. A missing or additional step fails it too.
    QStringList want;
    for (const char* step : c.steps)
        want << QLatin1String(step);
    EXPECT_EQ(steps(r), want.join(QStringLiteral(", "))) << qPrintable(text(r));
    for (const char* word : c.words)
        EXPECT_TRUE(text(r).contains(QLatin1String(word))) << word << "\n" << qPrintable(text(r));
    // Findings are shown to the owner, so neither working password may turn up in them, not even
    // in a quoted server reply.
    EXPECT_FALSE(text(r).contains(QLatin1String("pop-pass-7")));
    EXPECT_FALSE(text(r).contains(smtp.password()));
    EXPECT_EQ(told, r.findings); // as they came, for progress
    // The expected verdict is derived from the row: a single step ending in FAILED makes it false.
    // "note" and "skipped" do not count against it, which is why Plain passes with two of each.
    EXPECT_EQ(r.passed(), std::none_of(c.steps.begin(), c.steps.end(), [](const char* step) {
                  return QByteArray(step).endsWith("FAILED");
              }));
    // The sender step goes as far as RCPT TO, yet no message may have reached the sink.
    EXPECT_TRUE(smtp.messages().isEmpty());
    EXPECT_EQ(pop.mailbox_count(QStringLiteral("sally")), 1);
}

// The steps of a run without TLS that gets through to its end: STARTTLS is only noted and the
// certificate skipped. The Plain case uses it as it stands, and the two refused-sender cases start
// from it.
const std::vector<const char*> kPlain = {"POP3 connection: ok",
                                         "POP3 greeting: ok",
                                         "POP3 STARTTLS: note",
                                         "POP3 certificate: skipped",
                                         "POP3 login: ok",
                                         "SMTP connection: ok",
                                         "SMTP greeting: ok",
                                         "SMTP STARTTLS: note",
                                         "SMTP certificate: skipped",
                                         "SMTP login: ok",
                                         "SMTP sender: ok"};

// Replaces the last entry of a copy, so the SMTP sender step has to stay last in kPlain.
std::vector<const char*> plain_but_the_sender() {
    std::vector<const char*> steps = kPlain;
    steps.back() = "SMTP sender: FAILED";
    return steps;
}

// The step lists also fix how a run is cut short. A failed certificate or login ends the steps of
// that server, but the other server is still checked: WrongPasswords has five POP3 findings and
// then five for SMTP, with no sender step. The order depends on the TLS mode as well, since with
// Implicit the certificate comes before the greeting, and with Starttls after it. The last
// argument makes each row's name part of its test name, so names must be unique and free of blanks
// and dashes.
INSTANTIATE_TEST_SUITE_P(
    Servers, ServerCheckTest,
    ::testing::Values(
        CheckCase{"Plain",
                  Tls::None,
                  true,
                  false,
                  false,
                  false,
                  kPlain,
                  {"+OK", "Orvane test sink", "in clear", "accepted for sally", "AUTH PLAIN",
                   "takes mail from jane@doe.example to jane@doe.example", "nothing was sent"}},
        CheckCase{
            "Starttls",
            Tls::Starttls,
            true,
            false,
            false,
            false,
            {"POP3 connection: ok", "POP3 greeting: ok", "POP3 STARTTLS: ok",
             "POP3 certificate: note", "POP3 login: ok", "SMTP connection: ok", "SMTP greeting: ok",
             "SMTP STARTTLS: ok", "SMTP certificate: note", "SMTP login: ok", "SMTP sender: ok"},
            // The test certificate is made for a week.
            {"offered and used", "for localhost, issued by localhost, valid until", "ends in"}},
        CheckCase{"Implicit",
                  Tls::Implicit,
                  true,
                  false,
                  false,
                  false,
                  {"POP3 connection: ok", "POP3 STARTTLS: skipped", "POP3 certificate: note",
                   "POP3 greeting: ok", "POP3 login: ok", "SMTP connection: ok",
                   "SMTP STARTTLS: skipped", "SMTP certificate: note", "SMTP greeting: ok",
                   "SMTP login: ok", "SMTP sender: ok"},
                  {"SSL/TLS from the start"}},
        CheckCase{"UntrustedCertificate",
                  Tls::Starttls,
                  false,
                  false,
                  false,
                  false,
                  {"POP3 connection: ok", "POP3 greeting: ok", "POP3 STARTTLS: ok",
                   "POP3 certificate: FAILED", "SMTP connection: ok", "SMTP greeting: ok",
                   "SMTP STARTTLS: ok", "SMTP certificate: FAILED"},
                  {"for localhost, issued by localhost", "not trusted"}},
        CheckCase{"WrongPasswords",
                  Tls::None,
                  true,
                  true,
                  false,
                  false,
                  {"POP3 connection: ok", "POP3 greeting: ok", "POP3 STARTTLS: note",
                   "POP3 certificate: skipped", "POP3 login: FAILED", "SMTP connection: ok",
                   "SMTP greeting: ok", "SMTP STARTTLS: note", "SMTP certificate: skipped",
                   "SMTP login: FAILED"},
                  {"login refused"}},
        CheckCase{"SenderRefusedAtMailFrom",
                  Tls::None,
                  true,
                  false,
                  true,
                  false,
                  plain_but_the_sender(),
                  {"refuses jane@doe.example as sender at MAIL FROM: 553 5.7.1",
                   "Sender address rejected"}},
        CheckCase{"SenderRefusedAtRcptTo",
                  Tls::None,
                  true,
                  false,
                  false,
                  true,
                  plain_but_the_sender(),
                  {"refuses RCPT TO jane@doe.example after MAIL FROM jane@doe.example: 553",
                   "checks the sender"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Covers the two ways a server's half can end at once: settings too incomplete to try, and no
// server answering. The POP3 half fails on its settings, and SMTP must still be tried.
TEST(ServerCheckSettingsTest, IncompleteSettingsAndDeadServersAreNamed) {
    SocketStreams streams;
    streams.timeouts = {5000, 5000};
    ServerCheck check(streams);
    // The POP3 host and password are left unset on purpose. Those two keys, and not the port or
    // user set below, are what the refusal has to list.
    Settings s;
    s.POP_port = QStringLiteral("110");
    s.POP_userID = QStringLiteral("sally");
    s.SMTP_host = QString::fromLatin1(kLoopback);
    // A port with no server behind it, so the connection itself is what fails.
    s.SMTP_port = QString::number(free_loopback_port());
    s.SMTP_AuthType = 0; // no login: user and password are not needed
    const ServerCheckReport r = check.run(s);
    // An assertion that stops the test, because the lines below index both findings.
    ASSERT_EQ(r.findings.size(), 2) << qPrintable(text(r));
    EXPECT_EQ(finding_line(r.findings[0]),
              "POP3 settings: FAILED - not complete: set Pop3.ServerName, Pop3.ServerPassword");
    EXPECT_EQ(steps(r), "POP3 settings: FAILED, SMTP connection: FAILED");
    // The port differs from run to run, so the comparison ends at the colon before it.
    EXPECT_TRUE(r.findings[1].text.contains(QLatin1String("cannot connect to 127.0.0.1:")))
        << qPrintable(text(r));
    EXPECT_FALSE(r.passed());
}

} // namespace
