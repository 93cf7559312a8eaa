/*
 * Plays scripted SMTP conversations to SmtpClient, from the greeting to the end of the data, and
 * checks the commands sent, the status returned and the list of refused recipients. C: rows are
 * lines the client must send and S: rows are the server's answers, in strict order; DROP, STALL,
 * REFUSE, TLS and TLS-FAIL are events on the connection. The client has to connect before it can
 * send, so the send tests begin with kReady, a session without authentication, while the connect
 * tests spell out every step. Each table of cases is run by one test body, and a row adds only
 * what is particular to it.
 */
#include "mail/smtp.h"

#include "fake_server.h"

#include <algorithm>

using namespace orv;
using orv::test::ScriptedStream;

namespace {

// The user name is a full address, and kPlainToken repeats both it and the password. Changing
// either one here means changing the token as well.
const MailServer kServer{"smtp.example.com", 587, "sally@example.com", "s3cret!", Security::None};

// Base64 is plain ASCII, so turning it into a QString as Latin-1 loses nothing.
QString b64(const QByteArray& s) {
    return QString::fromLatin1(s.toBase64());
}

// The length has to be given because the text begins with a zero byte, at which a plain
// constructor would stop and leave the array empty. It is 1 + 17 + 1 + 7 = 26: a zero, the user
// name, a zero, the password. A new name or password needs a new count.
const QString kPlainToken = b64(QByteArray("\0sally@example.com\0s3cret!", 26));

// Stops at the client's EHLO, so each test can write its own answer with the extensions it needs.
const QStringList kGreeting = {"S: 220 smtp.example.com ESMTP", "C: EHLO client.example.com"};
// Connected without authentication.
const QStringList kReady = kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 8BITMIME"};

// The fields are sender, To, CC and BCC, in that order.
SmtpEnvelope to_ann() {
    return {"sally@example.com", {"ann@example.org"}, {}, {}};
}

void expect_no_password(const SmtpClient& client, const MailResult& r) {
    const QString record = client.sent_lines().join('\n');
    EXPECT_FALSE(record.contains("s3cret")) << record.toStdString();
    // AUTH LOGIN sends the password encoded by itself, AUTH PLAIN inside a longer token. There it
    // starts at byte 19, which is no multiple of three, so its encoded form looks different and
    // the token needs a search of its own.
    EXPECT_FALSE(record.contains(b64("s3cret!"))) << record.toStdString();
    EXPECT_FALSE(record.contains(kPlainToken)) << record.toStdString();
    EXPECT_FALSE(r.error.contains("s3cret"));
}

// Holds the stream and the client for tests that write their own script. Both are optional because
// the script is known only inside the test, and start() has to run before either is used. The
// client is declared last and so destroyed first, while the stream it works on still exists.
class Smtp : public ::testing::Test {
protected:
    void start(const QStringList& script) {
        // The stream comes first, as the client is built on it. One call per test: a second one
        // would replace the stream under a client that is still there.
        stream.emplace(script);
        client.emplace(*stream);
        // A fixed name keeps the EHLO row the same on every machine. Otherwise the client would
        // take the name from the host it runs on.
        client->set_helo_name("client.example.com");
    }
    std::optional<ScriptedStream> stream;
    std::optional<SmtpClient> client;
};

TEST_F(Smtp, AuthThenOneMessageToToCcAndBcc) {
    // PLAIN is chosen although LOGIN is listed first. PIPELINING is announced too, but the script
    // has every command wait for its answer.
    start(kGreeting + QStringList{"S: 250-smtp.example.com",
                                  "S: 250-PIPELINING",
                                  "S: 250-AUTH LOGIN PLAIN",
                                  "S: 250 8BITMIME",
                                  "C: AUTH PLAIN " + kPlainToken,
                                  "S: 235 2.7.0 Authentication successful",
                                  "C: MAIL FROM:<sally@example.com>",
                                  "S: 250 2.1.0 Ok",
                                  "C: RCPT TO:<ann@example.org>",
                                  "S: 250 2.1.5 Ok",
                                  "C: RCPT TO:<bob@example.org>",
                                  "S: 250 2.1.5 Ok",
                                  "C: RCPT TO:<carl@example.org>",
                                  "S: 250 2.1.5 Ok",
                                  "C: DATA",
                                  "S: 354 End data with <CR><LF>.<CR><LF>",
                                  "C: Subject: Quote",
                                  "C: ",
                                  "C: Hello Ann",
                                  "C: ..and a dot",
                                  "C: .",
                                  "S: 250 2.0.0 Ok: queued as 4F2A",
                                  "C: QUIT",
                                  "S: 221 2.0.0 Bye"});
    MailResult r = client->connect(kServer, SmtpAuth::Login);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Extensions are looked up by keyword, and the rest of the line is split at the blanks into a
    // list, in the server's order.
    EXPECT_EQ(client->extensions().value("AUTH"), QStringList({"LOGIN", "PLAIN"}));

    // Five entries become three RCPT commands. Display names are cut off, the blank entry in CC is
    // skipped, and the last BCC entry is the To address again in other letter case, so it is not
    // asked for twice.
    const SmtpEnvelope env{"Sally <sally@example.com>",
                           {"Ann <ann@example.org>"},
                           {"bob@example.org", " "},
                           {"carl@example.org", "ANN@example.org"}};
    // ".and a dot" goes out as "..and a dot". The CR LF at the end of the message closes its last
    // line and does not add an empty one before the final dot.
    r = client->send(env, "Subject: Quote\r\n\r\nHello Ann\r\n.and a dot\r\n");
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(client->last_reply(), "250 2.0.0 Ok: queued as 4F2A");
    r = client->quit();
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_FALSE(client->connected());

    // The message lines are not in the record: DATA is followed directly by QUIT. BCC recipients
    // show up as RCPT commands only, since nothing is added to the message text.
    EXPECT_EQ(
        client->sent_lines(),
        QStringList({"EHLO client.example.com", "AUTH PLAIN ********",
                     "MAIL FROM:<sally@example.com>", "RCPT TO:<ann@example.org>",
                     "RCPT TO:<bob@example.org>", "RCPT TO:<carl@example.org>", "DATA", "QUIT"}));
    expect_no_password(*client, r);
    EXPECT_SCRIPT_DONE(*stream);
}

// RFC 1870: the size the server announces goes with MAIL FROM, and a message beyond it is not
// uploaded at all.
TEST_F(Smtp, AnnouncedSizeIsGivenAndALargerMessageIsNotSent) {
    // SIZE=8 is the message as it counts for the server: "hi" and its CR LF are 4 bytes, ".x" is
    // 2, and the CR LF added to the unfinished last line makes 8.
    start(kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 SIZE 40",
                                  "C: MAIL FROM:<sally@example.com> SIZE=8", "S: 250 Ok",
                                  "C: RCPT TO:<ann@example.org>", "S: 250 Ok", "C: DATA",
                                  "S: 354 go", "C: hi", "C: ..x", "C: .", "S: 250 queued"});
    ASSERT_TRUE(client->connect(kServer, SmtpAuth::None).ok());
    EXPECT_EQ(client->size_limit(), 40);
    // The doubled dot is not counted.
    EXPECT_TRUE(client->send(to_ann(), "hi\r\n.x").ok());
    const qsizetype before = stream->written.size();
    // 39 letters and the CR LF that is added make 41 bytes, one more than the 40 allowed. A check
    // of the raw length alone would let this message through.
    const MailResult r = client->send(to_ann(), QByteArray(39, 'x'));
    EXPECT_EQ(r.status, MailStatus::TooLarge) << r.error.toStdString();
    EXPECT_EQ(client->last_message_bytes(), 41);
    // Not even MAIL FROM went out, so no transaction is open and no RSET is needed before the next
    // message.
    EXPECT_EQ(stream->written.size(), before);
    EXPECT_TRUE(client->connected());
    EXPECT_SCRIPT_DONE(*stream);
}

// An address no server could be given is refused here, for good; the others get the message.
TEST_F(Smtp, AnUnusableRecipientIsRefusedAndTheOthersGetIt) {
    // One RCPT row for two recipients: the unusable address is sorted out before anything about it
    // is written.
    start(kReady + QStringList{"C: MAIL FROM:<sally@example.com>", "S: 250 Ok",
                               "C: RCPT TO:<ann@example.org>", "S: 250 Ok", "C: DATA", "S: 354 go",
                               "C: hi", "C: .", "S: 250 queued"});
    ASSERT_TRUE(client->connect(kServer, SmtpAuth::None).ok());
    SmtpEnvelope env = to_ann();
    env.cc = {"cust@example.com<mailto:cust@example.com"};
    const MailResult r = client->send(env, "hi");
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(client->refused().size(), 1);
    // The address is listed exactly as it was given, so the caller can match it to its own entry.
    EXPECT_EQ(client->refused()[0].address, "cust@example.com<mailto:cust@example.com");
    // Code 0 says that no server was asked. permanent() must be true all the same, although it is
    // no 5xx code, or the caller would keep trying an address that cannot work.
    EXPECT_EQ(client->refused()[0].code, 0);
    EXPECT_TRUE(client->refused()[0].permanent());
    EXPECT_SCRIPT_DONE(*stream);
}

// Three recipients (To, CC, BCC) and what the server says to each RCPT.
struct RcptCase {
    const char* name;
    // One answer for each recipient, in the order To, CC, BCC.
    QStringList replies;
    MailStatus want;
    // Only those refused, in the order they were asked. Address, code and full reply all have to
    // match.
    QList<RefusedRecipient> refused;
    bool data_sent;         // the message went to the ones the server took
    const char* error = ""; // the log line, when it matters
};
// Lets gtest show the row by its name when it fails.
void PrintTo(const RcptCase& c, std::ostream* os) {
    *os << c.name;
}

class SmtpRefusedRecipients : public ::testing::TestWithParam<RcptCase> {};

// Refused for good (5xx), a recipient is dropped and the others get the message; refused for now
// (4xx), nobody gets it yet, so the whole message can go later without reaching anyone twice.
TEST_P(SmtpRefusedRecipients, SendToTheOthersOnlyWhenEveryRefusalIsForGood) {
    const RcptCase& c = GetParam();
    const QStringList rcpt = {"ann@example.org", "bob@example.org", "carl@example.org"};
    QStringList script = kReady + QStringList{"C: MAIL FROM:<sally@example.com>", "S: 250 Ok"};
    // All three are asked whatever the answers before were. A client that stopped at the first
    // refusal could not list the others and would leave rows over.
    for (int i = 0; i < 3; ++i)
        script << "C: RCPT TO:<" + rcpt[i] + ">"
               << "S: " + c.replies[i];
    // When the data is sent, the transaction ends by itself. When it is not, the server still
    // holds the sender and the recipients it accepted, and without RSET they would get in the way
    // of the next message.
    if (c.data_sent)
        script << "C: DATA"
               << "S: 354 go"
               << "C: hi"
               << "C: ."
               << "S: 250 queued";
    else
        script << "C: RSET"
               << "S: 250 Ok";
    // A second message on the same connection shows that the first left nothing behind, whether it
    // was sent or given up.
    script << "C: MAIL FROM:<sally@example.com>"
           << "S: 250 Ok"
           << "C: RCPT TO:<ann@example.org>"
           << "S: 250 Ok"
           << "C: DATA"
           << "S: 354 go"
           << "C: hi"
           << "C: ."
           << "S: 250 queued";
    ScriptedStream stream(script);
    SmtpClient client(stream);
    client.set_helo_name("client.example.com");
    ASSERT_TRUE(client.connect(kServer, SmtpAuth::None).ok());

    // To, CC and BCC are filled in the same order as rcpt above, which the script relies on.
    SmtpEnvelope env = to_ann();
    env.cc = {"bob@example.org"};
    env.bcc = {"carl@example.org"};
    MailResult r = client.send(env, "hi");
    EXPECT_EQ(r.status, c.want) << r.error.toStdString();
    // Filled on success as well: with one refusal out of three the status is Ok, and this list is
    // the only sign that somebody did not get the message.
    EXPECT_EQ(client.refused(), c.refused);
    if (!r.ok()) {
        // The reply that decides: a refusal for now before one for good.
        const auto for_now =
            std::find_if(c.refused.begin(), c.refused.end(), [](const RefusedRecipient& x) {
                return x.meaning() == Refusal::RecipientForNow;
            });
        // With a 550 for the second recipient and a 451 for the third, the 451 is reported
        // although it came later, because it means that the message can be tried again. If nothing
        // is "for now", the first refusal is taken.
        EXPECT_EQ(r.reply, (for_now != c.refused.end() ? *for_now : c.refused.first()).reply);
        // The error names every refused address only when the recipients are to blame. For a
        // refused sender or message the addresses would point to the wrong cause.
        if (r.status == MailStatus::RecipientRefused) {
            for (const RefusedRecipient& x : c.refused)
                EXPECT_TRUE(r.error.contains(x.address)) << r.error.toStdString();
        }
    }
    // Looks at the first character, so rows that keep the default empty text skip this check.
    if (*c.error) {
        EXPECT_EQ(r.error, c.error);
    }
    EXPECT_TRUE(client.connected());

    r = client.send(to_ann(), "hi");
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    // The list belongs to one send() and is emptied by the next, so a caller has to read it before
    // sending again.
    EXPECT_TRUE(client.refused().isEmpty());
    EXPECT_SCRIPT_DONE(stream);
}

// Used both as the server's answer and as the expected reply, so the two cannot drift apart.
const char* const kBob550 = "550 5.1.1 <bob@example.org>: Recipient address rejected";
// It has a 5xx code and comes as an answer to RCPT, yet it speaks of the sender. The client has to
// read the text to tell it from a refused recipient.
const char* const kSender553 =
    "553 5.7.1 <sally@example.com>: Sender address rejected: not owned by user sally";

// Dropping a recipient and going on is right only when each refusal is for good and concerns that
// recipient. One 4xx, one word against the sender or one complaint about the size stops the
// message for all three, even if the others were accepted. If all three are refused for good,
// nobody is left to send to, and the status is RecipientRefused.
INSTANTIATE_TEST_SUITE_P(
    Replies, SmtpRefusedRecipients,
    ::testing::Values(RcptCase{"OneOfThreeForGood",
                               {"250 Ok", kBob550, "250 Ok"},
                               MailStatus::Ok,
                               {{"bob@example.org", 550, kBob550}},
                               true},
                      RcptCase{"TwoOfThreeForGood",
                               {"553 5.1.3 bad address", "250 Ok", "550 no such user"},
                               MailStatus::Ok,
                               {{"ann@example.org", 553, "553 5.1.3 bad address"},
                                {"carl@example.org", 550, "550 no such user"}},
                               true},
                      RcptCase{"AllForGood",
                               {"550 no such user", kBob550, "554 5.7.1 relay denied"},
                               MailStatus::RecipientRefused,
                               {{"ann@example.org", 550, "550 no such user"},
                                {"bob@example.org", 550, kBob550},
                                {"carl@example.org", 554, "554 5.7.1 relay denied"}},
                               false},
                      RcptCase{"OneOfThreeForNow",
                               {"250 Ok", "450 4.2.0 mailbox busy", "250 Ok"},
                               MailStatus::RecipientRefused,
                               {{"bob@example.org", 450, "450 4.2.0 mailbox busy"}},
                               false},
                      // Each refusal is listed under what it is.
                      RcptCase{"ForNowAndForGood",
                               {"250 Ok", kBob550, "451 4.3.0 try later"},
                               MailStatus::RecipientRefused,
                               {{"bob@example.org", 550, kBob550},
                                {"carl@example.org", 451, "451 4.3.0 try later"}},
                               false,
                               "recipient refused for now: carl@example.org (451 4.3.0 try "
                               "later); refused for good: bob@example.org (550 5.1.1 "
                               "<bob@example.org>: Recipient address rejected)"},
                      // A server that checks the sender at RCPT (Postfix with
                      // smtpd_delay_reject) refuses every recipient for the sender's sake.
                      RcptCase{"SenderAtEveryRcpt",
                               {kSender553, kSender553, kSender553},
                               MailStatus::SenderRefused,
                               {{"ann@example.org", 553, kSender553},
                                {"bob@example.org", 553, kSender553},
                                {"carl@example.org", 553, kSender553}},
                               false},
                      // Whoever took it, a refusal of the sender holds for all of them.
                      RcptCase{"SenderAtOneRcpt",
                               {"250 Ok", kSender553, "250 Ok"},
                               MailStatus::SenderRefused,
                               {{"bob@example.org", 553, kSender553}},
                               false},
                      RcptCase{"MessageTooLargeAtRcpt",
                               {"250 Ok", "552 5.3.4 message too big for system", "250 Ok"},
                               MailStatus::MessageRefused,
                               {{"bob@example.org", 552, "552 5.3.4 message too big for system"}},
                               false}),
    [](const auto& row) { return std::string(row.param.name); });

// Connecting: greeting, EHLO or HELO, STARTTLS, authentication.
struct ConnectCase {
    const char* name;
    Security security;
    // None logs in to nothing and is content with a bare HELO. Login needs a method that the
    // server offers and the client knows.
    SmtpAuth auth;
    // The whole conversation from the greeting on, as the connection itself is under test.
    QStringList script;
    MailStatus want;
    QString reply; // checked when not empty
    // What sent_lines() must show. The script has the real tokens, the record has stars in their
    // place, while the encoded user name of AUTH LOGIN stays readable.
    QStringList record;
};
void PrintTo(const ConnectCase& c, std::ostream* os) {
    *os << c.name;
}

class SmtpConnect : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(SmtpConnect, FollowsWhatTheServerOffers) {
    const ConnectCase& c = GetParam();
    ScriptedStream stream(c.script);
    SmtpClient client(stream);
    client.set_helo_name("client.example.com");
    MailServer s = kServer;
    s.security = c.security;
    // Goes through greeting, EHLO with HELO as the second try, STARTTLS with a new EHLO, and
    // authentication, and stops at the first step that fails. After a refusal the client says
    // QUIT. After a garbled greeting, a failed handshake or a stall it just closes, since no
    // sensible answer can be expected.
    const MailResult r = client.connect(s, c.auth);
    EXPECT_EQ(r.status, c.want) << r.error.toStdString();
    // An empty reply in a row means "not compared", not "must be empty".
    if (!c.reply.isEmpty()) {
        EXPECT_EQ(r.reply, c.reply);
        EXPECT_EQ(client.last_reply(), c.reply) << "the farewell must not hide the refusal";
    }
    // There is no half-open result: whatever went wrong, a failed connect() leaves the client
    // disconnected.
    EXPECT_EQ(client.connected(), r.ok());
    if (!r.ok()) {
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_EQ(client.sent_lines(), c.record);
    expect_no_password(client, r);
    // Covers the rows where the upgrade is missing, refused or fails. One of those servers offers
    // AUTH before TLS, and the client must not take it up.
    if (c.security == Security::StartTls && !stream.is_encrypted()) {
        EXPECT_FALSE(stream.wrote_containing("AUTH")) << "no credentials in the clear";
    }
    EXPECT_SCRIPT_DONE(stream);
}

// PLAIN is preferred to LOGIN, and methods the client does not know are passed over. A 501 or 504
// to a command that carried its first answer means only that this form is not accepted, so the
// bare command is tried next. A 535 refuses the login itself and ends the attempt: trying again
// could count as another wrong password. When the password was refused, a connection lost during
// the QUIT does not change the status.
INSTANTIATE_TEST_SUITE_P(
    Server, SmtpConnect,
    ::testing::Values(
        ConnectCase{"OnlyPlainOffered",
                    Security::None,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 AUTH PLAIN CRAM-MD5",
                                            "C: AUTH PLAIN " + kPlainToken, "S: 235 ok"},
                    MailStatus::Ok,
                    "235 ok",
                    {"EHLO client.example.com", "AUTH PLAIN ********"}},
        // LOGIN alone, announced the old way: the user name goes with the command.
        ConnectCase{
            "LegacyAuthAnnouncement",
            Security::None,
            SmtpAuth::Login,
            kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 AUTH=LOGIN",
                                    "C: AUTH LOGIN " + b64("sally@example.com"),
                                    "S: 334 UGFzc3dvcmQ6", "C: " + b64("s3cret!"), "S: 235 ok"},
            MailStatus::Ok,
            "",
            {"EHLO client.example.com", "AUTH LOGIN " + b64("sally@example.com"), "********"}},
        // Servers that will not take an initial response are asked the plain way.
        ConnectCase{"LoginInitialResponseRefused",
                    Security::None,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 AUTH LOGIN",
                                            "C: AUTH LOGIN " + b64("sally@example.com"),
                                            "S: 501 5.5.4 Syntax error in parameters",
                                            "C: AUTH LOGIN", "S: 334 VXNlcm5hbWU6",
                                            "C: " + b64("sally@example.com"), "S: 334 UGFzc3dvcmQ6",
                                            "C: " + b64("s3cret!"), "S: 235 ok"},
                    MailStatus::Ok,
                    "235 ok",
                    {"EHLO client.example.com", "AUTH LOGIN " + b64("sally@example.com"),
                     "AUTH LOGIN", b64("sally@example.com"), "********"}},
        ConnectCase{"PlainInitialResponseRefused",
                    Security::None,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 AUTH PLAIN",
                                            "C: AUTH PLAIN " + kPlainToken,
                                            "S: 504 5.5.2 initial response not allowed",
                                            "C: AUTH PLAIN", "S: 334 ", "C: " + kPlainToken,
                                            "S: 235 ok"},
                    MailStatus::Ok,
                    "235 ok",
                    {"EHLO client.example.com", "AUTH PLAIN ********", "AUTH PLAIN", "********"}},
        ConnectCase{"LoginServerAsksForTheUserAnyway",
                    Security::None,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 AUTH LOGIN",
                                            "C: AUTH LOGIN " + b64("sally@example.com"),
                                            "S: 334 VXNlcm5hbWU6", "C: " + b64("sally@example.com"),
                                            "S: 334 UGFzc3dvcmQ6", "C: " + b64("s3cret!"),
                                            "S: 235 ok"},
                    MailStatus::Ok,
                    "235 ok",
                    {"EHLO client.example.com", "AUTH LOGIN " + b64("sally@example.com"),
                     b64("sally@example.com"), "********"}},
        ConnectCase{"EhloRefusedThenHelo",
                    Security::None,
                    SmtpAuth::None,
                    kGreeting + QStringList{"S: 502 5.5.2 Error: command not recognized",
                                            "C: HELO client.example.com",
                                            "S: 250 smtp.example.com"},
                    MailStatus::Ok,
                    "250 smtp.example.com",
                    {"EHLO client.example.com", "HELO client.example.com"}},
        ConnectCase{"HeloServerCannotAuthenticate",
                    Security::None,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 500 unknown", "C: HELO client.example.com",
                                            "S: 250 smtp.example.com", "C: QUIT", "S: 221 bye"},
                    MailStatus::AuthUnsupported,
                    "",
                    {"EHLO client.example.com", "HELO client.example.com", "QUIT"}},
        ConnectCase{"NoLoginOrPlain",
                    Security::None,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 AUTH CRAM-MD5",
                                            "C: QUIT", "S: 221 bye"},
                    MailStatus::AuthUnsupported,
                    "",
                    {"EHLO client.example.com", "QUIT"}},
        ConnectCase{"NoAuthOffered",
                    Security::None,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250 smtp.example.com", "C: QUIT", "S: 221 bye"},
                    MailStatus::AuthUnsupported,
                    "",
                    {"EHLO client.example.com", "QUIT"}},
        // A refused login is never tried again the other way.
        ConnectCase{"PasswordRefused",
                    Security::None,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 AUTH LOGIN",
                                            "C: AUTH LOGIN " + b64("sally@example.com"),
                                            "S: 334 UGFzc3dvcmQ6", "C: " + b64("s3cret!"),
                                            "S: 535 5.7.8 Authentication credentials invalid",
                                            "C: QUIT", "S: 221 bye"},
                    MailStatus::AuthFailed,
                    "535 5.7.8 Authentication credentials invalid",
                    {"EHLO client.example.com", "AUTH LOGIN " + b64("sally@example.com"),
                     "********", "QUIT"}},
        // A server that hangs up on a refused login: the refusal is what counts.
        ConnectCase{"PasswordRefusedAndDropped",
                    Security::None,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 AUTH PLAIN",
                                            "C: AUTH PLAIN " + kPlainToken, "S: 535 no", "C: QUIT",
                                            "DROP"},
                    MailStatus::AuthFailed,
                    "535 no",
                    {"EHLO client.example.com", "AUTH PLAIN ********", "QUIT"}},
        ConnectCase{"StartTlsRequiredNotOffered",
                    Security::StartTls,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 AUTH LOGIN PLAIN",
                                            "C: QUIT", "S: 221 bye"},
                    MailStatus::StartTlsMissing,
                    "",
                    {"EHLO client.example.com", "QUIT"}},
        ConnectCase{"StartTlsRefused",
                    Security::StartTls,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 STARTTLS",
                                            "C: STARTTLS", "S: 454 4.7.0 TLS not available",
                                            "C: QUIT", "S: 221 bye"},
                    MailStatus::StartTlsMissing,
                    "454 4.7.0 TLS not available",
                    {"EHLO client.example.com", "STARTTLS", "QUIT"}},
        // The offer made before TLS is void: LOGIN is used because the second EHLO says so.
        ConnectCase{"StartTlsThenFreshExtensions",
                    Security::StartTls,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250-AUTH PLAIN",
                                            "S: 250 STARTTLS", "C: STARTTLS", "S: 220 go ahead",
                                            "TLS", "C: EHLO client.example.com",
                                            "S: 250-smtp.example.com", "S: 250 AUTH LOGIN",
                                            "C: AUTH LOGIN " + b64("sally@example.com"),
                                            "S: 334 UGFzc3dvcmQ6", "C: " + b64("s3cret!"),
                                            "S: 235 ok"},
                    MailStatus::Ok,
                    "",
                    {"EHLO client.example.com", "STARTTLS", "EHLO client.example.com",
                     "AUTH LOGIN " + b64("sally@example.com"), "********"}},
        ConnectCase{"StartTlsCertificateRejected",
                    Security::StartTls,
                    SmtpAuth::Login,
                    kGreeting + QStringList{"S: 250-smtp.example.com", "S: 250 STARTTLS",
                                            "C: STARTTLS", "S: 220 go ahead", "TLS-FAIL"},
                    MailStatus::TlsFailed,
                    "",
                    {"EHLO client.example.com", "STARTTLS"}},
        ConnectCase{"GreetingRefused",
                    Security::None,
                    SmtpAuth::None,
                    {"S: 554 5.3.2 no service for you", "C: QUIT", "S: 221 bye"},
                    MailStatus::Rejected,
                    "554 5.3.2 no service for you",
                    {"QUIT"}},
        ConnectCase{"EhloAndHeloRefused",
                    Security::None,
                    SmtpAuth::None,
                    kGreeting + QStringList{"S: 500 unknown", "C: HELO client.example.com",
                                            "S: 501 5.5.2 fully-qualified name required", "C: QUIT",
                                            "S: 221 bye"},
                    MailStatus::Rejected,
                    "501 5.5.2 fully-qualified name required",
                    {"EHLO client.example.com", "HELO client.example.com", "QUIT"}},
        ConnectCase{"GarbledGreeting",
                    Security::None,
                    SmtpAuth::None,
                    {"S: hello there"},
                    MailStatus::BadReply,
                    "hello there",
                    {}},
        ConnectCase{"ConnectionRefused",
                    Security::None,
                    SmtpAuth::None,
                    {"REFUSE"},
                    MailStatus::ConnectFailed,
                    "",
                    {}},
        ConnectCase{"StallAfterEhlo",
                    Security::None,
                    SmtpAuth::None,
                    kGreeting + QStringList{"STALL"},
                    MailStatus::TimedOut,
                    "",
                    {"EHLO client.example.com"}}),
    [](const auto& row) { return std::string(row.param.name); });

// Sending faults after a plain connection.
struct SendCase {
    const char* name;
    // Follows kReady, so it starts with the MAIL FROM of the first message.
    QStringList script;
    MailStatus want;
    // Empty when the connection broke or timed out, as there is no answer to quote then.
    QString reply;
    bool still_connected;
};
void PrintTo(const SendCase& c, std::ostream* os) {
    *os << c.name;
}

class SmtpSendFaults : public ::testing::TestWithParam<SendCase> {};

TEST_P(SmtpSendFaults, ComeBackAsCodeAndReply) {
    const SendCase& c = GetParam();
    ScriptedStream stream(kReady + c.script);
    SmtpClient client(stream);
    client.set_helo_name("client.example.com");
    ASSERT_TRUE(client.connect(kServer, SmtpAuth::None).ok());
    // One line that already ends in CR LF, so the wire has exactly "line one" and the dot.
    const MailResult r = client.send(to_ann(), "line one\r\n");
    // A 5xx to DATA or to the message is MessageRefused, a 4xx there is Rejected, so the caller
    // can see that a later try may work. A text that names the sender gives SenderRefused even at
    // the very end, after the data went out.
    EXPECT_EQ(r.status, c.want) << r.error.toStdString();
    EXPECT_EQ(r.reply, c.reply);
    EXPECT_FALSE(r.error.isEmpty());
    // False only for the drop and the stall. A server that refuses has answered in full, and the
    // connection can take the next message.
    EXPECT_EQ(client.connected(), c.still_connected);
    EXPECT_SCRIPT_DONE(stream);
}

// The part that every fault at DATA or later has in common: one sender and one recipient, both
// accepted.
const QStringList kEnvelope = {"C: MAIL FROM:<sally@example.com>", "S: 250 Ok",
                               "C: RCPT TO:<ann@example.org>", "S: 250 Ok"};

// RSET follows when MAIL FROM was accepted and the message then fails at RCPT or DATA. A refused
// MAIL FROM opened no transaction, and the answer after the final dot closes it either way, so no
// RSET is sent in those rows; one too many would break the script.
INSTANTIATE_TEST_SUITE_P(
    Server, SmtpSendFaults,
    ::testing::Values(
        SendCase{"SenderRefused",
                 {"C: MAIL FROM:<sally@example.com>", "S: 553 5.7.1 Sender address rejected"},
                 MailStatus::SenderRefused,
                 "553 5.7.1 Sender address rejected",
                 true},
        SendCase{"OnlyRecipientRefused",
                 {"C: MAIL FROM:<sally@example.com>", "S: 250 Ok", "C: RCPT TO:<ann@example.org>",
                  "S: 450 4.2.0 mailbox busy", "C: RSET", "S: 250 Ok"},
                 MailStatus::RecipientRefused,
                 "450 4.2.0 mailbox busy",
                 true},
        SendCase{"SizeRefusedAtMailFrom",
                 {"C: MAIL FROM:<sally@example.com>",
                  "S: 552 Error: message size exceeds fixed maximum message size"},
                 MailStatus::MessageRefused,
                 "552 Error: message size exceeds fixed maximum message size",
                 true},
        SendCase{"DataRefused",
                 kEnvelope + QStringList{"C: DATA", "S: 554 5.5.1 no valid recipients", "C: RSET",
                                         "S: 250 Ok"},
                 MailStatus::MessageRefused, "554 5.5.1 no valid recipients", true},
        SendCase{"DataRefusedForNow",
                 kEnvelope +
                     QStringList{"C: DATA", "S: 451 4.3.0 try later", "C: RSET", "S: 250 Ok"},
                 MailStatus::Rejected, "451 4.3.0 try later", true},
        SendCase{"MessageRefusedAtTheEnd",
                 kEnvelope + QStringList{"C: DATA", "S: 354 go", "C: line one", "C: .",
                                         "S: 552 5.3.4 message too big"},
                 MailStatus::MessageRefused, "552 5.3.4 message too big", true},
        SendCase{"SenderRefusedAtTheEnd",
                 kEnvelope + QStringList{"C: DATA", "S: 354 go", "C: line one", "C: .",
                                         "S: 550 5.7.1 Sender address rejected: not logged in"},
                 MailStatus::SenderRefused, "550 5.7.1 Sender address rejected: not logged in",
                 true},
        SendCase{"RefusedForNowAtTheEnd",
                 kEnvelope + QStringList{"C: DATA", "S: 354 go", "C: line one", "C: .",
                                         "S: 451 4.3.0 queue file write error"},
                 MailStatus::Rejected, "451 4.3.0 queue file write error", true},
        SendCase{"DroppedDuringData", kEnvelope + QStringList{"C: DATA", "S: 354 go", "DROP"},
                 MailStatus::ConnectionLost, "", false},
        SendCase{"StallAfterTheData",
                 kEnvelope + QStringList{"C: DATA", "S: 354 go", "C: line one", "C: .", "STALL"},
                 MailStatus::TimedOut, "", false}),
    [](const auto& row) { return std::string(row.param.name); });

// Message lines on the wire: CR LF whatever came in, leading dots doubled.
struct DataCase {
    const char* name;
    // Handed to send() as it is, with whatever line ends it has.
    QByteArray message;
    // The lines between the 354 and the final dot, without their CR LF. Doubled dots are shown as
    // they go over the wire.
    QStringList wire;
};
void PrintTo(const DataCase& c, std::ostream* os) {
    *os << c.name;
}

class SmtpData : public ::testing::TestWithParam<DataCase> {};

// The script is the real check here: a line end that is missing or one too many shifts the lines
// against the C: rows.
TEST_P(SmtpData, LinesAreDotStuffedAndEndInCrLf) {
    QStringList script = kReady + kEnvelope + QStringList{"C: DATA", "S: 354 go"};
    for (const QString& line : GetParam().wire)
        script.append("C: " + line);
    // The end mark comes after the wire lines. A message line that is itself a single dot stands
    // there as "..", so the server cannot take it for the end.
    script += QStringList{"C: .", "S: 250 queued"};
    ScriptedStream stream(script);
    SmtpClient client(stream);
    client.set_helo_name("client.example.com");
    ASSERT_TRUE(client.connect(kServer, SmtpAuth::None).ok());
    const MailResult r = client.send(to_ann(), GetParam().message);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_SCRIPT_DONE(stream);
}

// CR LF counts as one line end, and so does a CR or an LF by itself. In "a\n\rb" the order is
// reversed, so these are two ends with an empty line between them. Only a dot at the start is
// doubled: "..x" becomes "...x", but "z." stays. A last line without an end gets one, and an empty
// message sends nothing but the final dot.
INSTANTIATE_TEST_SUITE_P(
    Messages, SmtpData,
    ::testing::Values(DataCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      DataCase{"BareLf", "a\nb", {"a", "b"}},
                      DataCase{"BareCr", "a\rb\r", {"a", "b"}},
                      DataCase{"LfCrGivesAnEmptyLine", "a\n\rb", {"a", "", "b"}},
                      DataCase{"EmptyLinesKept", "a\r\n\r\n\r\nb", {"a", "", "", "b"}},
                      DataCase{"LeadingDots", ".\r\n..x\r\n.y\r\nz.", {"..", "...x", "..y", "z."}},
                      DataCase{"Empty", "", {}}),
    [](const auto& row) { return std::string(row.param.name); });

// Addresses come from decoded mail: none may reach the wire as a second command.
struct AddressCase {
    const char* name;
    // Sender, To, CC and BCC as they might come from a message, not checked beforehand.
    SmtpEnvelope envelope;
    MailStatus want; // RecipientRefused: every recipient was unusable, and is listed as refused
};
void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class SmtpAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SmtpAddresses, UnusableEnvelopeSendsNothing) {
    // The script ends with the connection, so there is no row that a command of send() could
    // match.
    ScriptedStream stream(kReady);
    SmtpClient client(stream);
    client.set_helo_name("client.example.com");
    ASSERT_TRUE(client.connect(kServer, SmtpAuth::None).ok());
    // Taken after connect(), since EHLO has already been written by then.
    const qsizetype before = stream.written.size();
    const AddressCase& c = GetParam();
    const MailResult r = client.send(c.envelope, "hi");
    EXPECT_EQ(r.status, c.want) << r.error.toStdString();
    EXPECT_EQ(stream.written.size(), before);
    if (c.want == MailStatus::RecipientRefused) {
        // Each of these rows has one unusable recipient and no good one. The BadArgument rows are
        // left out, as they are not about a refused recipient.
        ASSERT_EQ(client.refused().size(), 1);
        EXPECT_EQ(client.refused()[0].code, 0);
        EXPECT_TRUE(client.refused()[0].permanent());
        // The client writes this text itself in the place of a server's reply, so a caller can
        // show it in the same way.
        EXPECT_TRUE(client.refused()[0].reply.startsWith("not an e-mail address"));
    }
    // A bad envelope is the caller's mistake and costs nothing on the wire, so the session stays
    // open for the next message.
    EXPECT_TRUE(client.connected());
    EXPECT_SCRIPT_DONE(stream);
}

// Set between the angle brackets of RCPT TO, the first address would close them and add a
// recipient on a line of its own. A bad sender is BadArgument because no message can go without
// one. Blank recipients are skipped and not refused, so a list of nothing but blanks is
// BadArgument too, while "Nobody <>" is an entry with no address in it and is refused.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, SmtpAddresses,
    ::testing::Values(
        AddressCase{"CrLfInRecipient",
                    {"sally@example.com", {"ann@example.org>\r\nRCPT TO:<eve@example.net"}, {}, {}},
                    MailStatus::RecipientRefused},
        AddressCase{"BlankInsideRecipient",
                    {"sally@example.com", {}, {"ann @example.org"}, {}},
                    MailStatus::RecipientRefused},
        AddressCase{"ParameterAfterSender",
                    {"sally@example.com> SIZE=1", {"ann@example.org"}, {}, {}},
                    MailStatus::BadArgument},
        AddressCase{"OnlyBlankRecipients",
                    {"sally@example.com", {" ", ""}, {}, {}},
                    MailStatus::BadArgument},
        AddressCase{"EmptyAngleBrackets",
                    {"sally@example.com", {}, {}, {"Nobody <>"}},
                    MailStatus::RecipientRefused}),
    [](const auto& row) { return std::string(row.param.name); });

// The EHLO argument: the machine's fully qualified name, else an address literal of this end.
struct EhloCase {
    const char* name;
    // The machine's name as the system gives it, with or without a domain, possibly empty.
    QString machine;
    // This end of the connection, used when the name will not do. The default is a null address.
    QHostAddress local;
    QString want;
};
void PrintTo(const EhloCase& c, std::ostream* os) {
    *os << c.name;
}

class EhloArgument : public ::testing::TestWithParam<EhloCase> {};

TEST_P(EhloArgument, IsAFullyQualifiedNameOrAnAddressLiteral) {
    // The result depends on the two arguments alone, so no connection is needed to test the rule.
    EXPECT_EQ(ehlo_argument(GetParam().machine, GetParam().local), GetParam().want);
}

// A name is used only if it has a domain and is a valid host name; the dot for the root is cut
// off. "vm" has no domain, "my_pc" has an underscore, and an address or the default
// localhost.localdomain says nothing about the machine. The address then goes in brackets, IPv6
// with its tag and without the scope, and an IPv4 address mapped into IPv6 as plain IPv4. With
// neither name nor address, "localhost" is left.
INSTANTIATE_TEST_SUITE_P(
    Hosts, EhloArgument,
    ::testing::Values(
        EhloCase{"WithDomain", "vm.example.com", QHostAddress("192.0.2.7"), "vm.example.com"},
        EhloCase{"WithDomainAndRootDot", "vm.example.com.", QHostAddress("192.0.2.7"),
                 "vm.example.com"},
        EhloCase{"WithoutDomain", "vm", QHostAddress("127.0.0.1"), "[127.0.0.1]"},
        EhloCase{"WithoutDomainOnIpv6", "vm", QHostAddress("2001:db8::7"), "[IPv6:2001:db8::7]"},
        EhloCase{"LinkLocalLosesItsScope", "vm", QHostAddress("fe80::1%lo"), "[IPv6:fe80::1]"},
        EhloCase{"MappedIpv4", "vm", QHostAddress("::ffff:192.0.2.7"), "[192.0.2.7]"},
        EhloCase{"TheUnconfiguredDefault", "localhost.localdomain", QHostAddress("10.0.0.5"),
                 "[10.0.0.5]"},
        EhloCase{"NotAHostName", "my_pc.example.com", QHostAddress("10.0.0.5"), "[10.0.0.5]"},
        EhloCase{"AnAddressAsName", "10.0.0.5", QHostAddress("10.0.0.5"), "[10.0.0.5]"},
        EhloCase{"NothingKnown", "", QHostAddress(), "localhost"}),
    [](const auto& row) { return std::string(row.param.name); });

// Unless told a name, the client names itself from the machine and the connection it is on.
TEST(SmtpEhlo, NamesItselfByTheConnectionsLocalAddress) {
    const QHostAddress here("192.0.2.7");
    // Worked out by the same function the client is expected to use, so the test holds on any
    // machine. It shows that the right name and address are passed in; the rule itself is tested
    // by the table above.
    const QString want = ehlo_argument(machine_name(), here);
    ScriptedStream stream(
        {"S: 220 smtp.example.com", "C: EHLO " + want, "S: 250 smtp.example.com"});
    // Has to be set before connect(), because the EHLO is sent while connecting.
    stream.local = here;
    // No set_helo_name() here, unlike in the other tests: that call would hide what is being
    // tested.
    SmtpClient client(stream);
    ASSERT_TRUE(client.connect(kServer, SmtpAuth::None).ok());
    EXPECT_EQ(client.helo_name(), want);
    // A line break in the machine's name would split the EHLO into two commands.
    EXPECT_FALSE(want.contains(u'\n'));
    EXPECT_SCRIPT_DONE(stream);
}

} // namespace
