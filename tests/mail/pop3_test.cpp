/*
 * Plays scripted POP3 conversations to Pop3Client and checks what it sends, what it hands back and
 * whether the session survives. A script is a list of rows in strict order: C: is a line the
 * client must send, S: is a line the server answers, and bare words such as DROP, STALL, REFUSE or
 * TLS are events on the connection. Tests that need a login put the kLogin rows first and add
 * their own, and EXPECT_SCRIPT_DONE then tells whether rows were left over. Faults and STLS cases
 * are tables with one test body each. The last test uses a real socket, because a time-out needs
 * real waiting.
 */
#include "mail/pop3.h"

#include "fake_server.h"

#include <QTimer>

using namespace orv;
using orv::test::ScriptedStream;

namespace {

// The password is repeated in kLogin, and expect_no_password looks for a piece of it. Change all
// of them together, or the search for leaks passes without testing anything.
const MailServer kServer{"pop.example.com", 110, "sally", "s3cret!", Security::None};

// There is no CAPA row here: a plain connect must log in without asking for capabilities. CAPA
// goes out when offers_pipelining() is called, or before the login when STARTTLS is wanted.
const QStringList kLogin = {"S: +OK POP3 ready", "C: USER sally", "S: +OK", "C: PASS s3cret!",
                            "S: +OK logged in"};

// Nothing a client hands to the logs may carry the password.
void expect_no_password(const Pop3Client& client, const MailResult& r) {
    // Searches for the password without its last character, so a copy that was cut short or had
    // its punctuation escaped is found too.
    EXPECT_FALSE(client.sent_lines().join('\n').contains("s3cret"))
        << client.sent_lines().join('|').toStdString();
    EXPECT_FALSE(r.error.contains("s3cret"));
}

TEST(Pop3Session, LoginStatTopRetrDeleQuitLineByLine) {
    // None of these commands is sent ahead, so C: and S: rows alternate strictly. A client that
    // wrote RETR before the whole TOP reply was read would fall out of step with the script.
    ScriptedStream stream(kLogin + QStringList{"C: STAT",
                                               "S: +OK 2 1234",
                                               "C: TOP 2 0",
                                               "S: +OK top of message follows",
                                               "S: From: Ann <ann@example.org>",
                                               "S: Subject: hi",
                                               "S: ",
                                               "S: .",
                                               "C: RETR 2",
                                               "S: +OK 120 octets",
                                               "S: From: Ann <ann@example.org>",
                                               "S: Subject: hi",
                                               "S: ",
                                               "S: Sally",
                                               "S: ..hidden dot",
                                               "S: ...",
                                               "S: .x",
                                               "S: .",
                                               "C: DELE 2",
                                               "S: +OK message 2 deleted",
                                               "C: QUIT",
                                               "S: +OK bye"});
    // The client works on this very stream object, which the checks below read back. The stream is
    // declared first so that it outlives the client.
    Pop3Client pop(stream);
    MailResult r = pop.connect(kServer);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_TRUE(pop.connected());
    EXPECT_EQ(stream.host, "pop.example.com");
    EXPECT_EQ(stream.port, 110);
    EXPECT_EQ(pop.last_reply(), "+OK logged in");

    // Starts at 0, so the 2 can only come from the reply. Of the two numbers in "+OK 2 1234" the
    // first is the message count; the second is not handed out.
    int count = 0;
    EXPECT_TRUE(pop.stat(count).ok());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pop.last_reply(), "+OK 2 1234");

    QByteArray header, message;
    EXPECT_TRUE(pop.top(2, header).ok());
    // The blank line that closes the header is kept and each line gets its CR LF back, but the
    // lone dot that ends the reply is not part of the result.
    EXPECT_EQ(header, "From: Ann <ann@example.org>\r\nSubject: hi\r\n\r\n");
    EXPECT_TRUE(pop.retrieve(2, message).ok());
    // One leading dot is taken off each line that has one: "..hidden dot" becomes ".hidden dot",
    // "..." becomes ".." and ".x" becomes "x". Only a line that is a single dot ends the message,
    // so the check for the end has to come before the dot is removed.
    EXPECT_EQ(
        message,
        "From: Ann <ann@example.org>\r\nSubject: hi\r\n\r\nSally\r\n.hidden dot\r\n..\r\nx\r\n");
    // After a reply of many lines this is still its status line, not the last line read.
    EXPECT_EQ(pop.last_reply(), "+OK 120 octets");

    EXPECT_TRUE(pop.remove(2).ok());
    r = pop.quit();
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(pop.last_reply(), "+OK bye");
    EXPECT_FALSE(pop.connected());
    EXPECT_FALSE(stream.is_open());

    // The record shows commands only, without message text. PASS is masked by eight stars although
    // the password has seven characters, so not even its length can be read from the record.
    EXPECT_EQ(pop.sent_lines(), QStringList({"USER sally", "PASS ********", "STAT", "TOP 2 0",
                                             "RETR 2", "DELE 2", "QUIT"}));
    expect_no_password(pop, r);
    EXPECT_SCRIPT_DONE(stream);
}

// PIPELINING stands last, behind other capabilities, so the client has to look through the whole
// list and read up to the dot before it answers.
const QStringList kCapaPipelining = {"C: CAPA", "S: +OK",        "S: TOP",
                                     "S: UIDL", "S: PIPELINING", "S: ."};

// A TOP or RETR reply's rows: status, then each line, then the end.
QStringList reply(const QString& status, const QStringList& lines = {}) {
    // The lines go in as they are on the wire, so a caller has to double a leading dot itself, as
    // the "..dotted" row does.
    QStringList rows = {"S: " + status};
    for (const QString& l : lines)
        rows << "S: " + l;
    // A refusal is one line with no end mark. reply("+OK", {"Subject: one", ""}) gives four rows,
    // the last being the dot, while reply("-ERR no such message") gives one. A dot after -ERR
    // would be taken for the reply to the next command.
    if (status.startsWith("+OK")) rows << "S: .";
    return rows;
}

// Commands sent in a row get their replies in that order: each reply goes to the command it
// belongs to, whatever the others got, and a reply nobody asks for is read past.
TEST(Pop3Pipelining, EachReplyGoesToItsCommand) {
    // Several C: rows in a row mean that the client writes them all without waiting for an answer.
    // The S: rows then follow in the order of the commands, not in the order in which the test
    // asks for the results.
    ScriptedStream stream(
        kLogin + kCapaPipelining + QStringList{"C: TOP 3 0", "C: RETR 3"} +
        reply("+OK", {"Subject: three", ""}) + reply("+OK", {"Subject: three", "", "..dotted"}) +
        // The next message goes out with the delete of this one.
        QStringList{"C: TOP 2 0", "C: RETR 2", "C: DELE 3"} + reply("-ERR no such message") +
        reply("-ERR no such message") + QStringList{"S: +OK deleted"} +
        QStringList{"C: TOP 1 0", "C: RETR 1"} + reply("+OK", {"Subject: one", ""}) +
        QStringList{"C: DELE 1"} + reply("+OK", {"Subject: one", "", "unwanted"}) +
        QStringList{"S: +OK deleted 1", "C: QUIT", "S: +OK bye"});
    Pop3Client pop(stream);
    ASSERT_TRUE(pop.connect(kServer).ok());
    ASSERT_TRUE(pop.offers_pipelining());
    EXPECT_TRUE(pop.offers_pipelining()); // asked once a session

    QByteArray header, message;
    // With true both TOP and RETR go ahead, with false only TOP. Nothing comes back from this
    // call: top() and retrieve() for the same message number collect the replies.
    pop.fetch_ahead(3, true);
    pop.fetch_ahead(3, true); // already ahead: nothing more goes out
    EXPECT_TRUE(pop.top(3, header).ok());
    EXPECT_EQ(header, "Subject: three\r\n\r\n");
    // Dots are undone for a reply to a command sent ahead just as for any other: "..dotted" on the
    // wire is ".dotted" here.
    EXPECT_TRUE(pop.retrieve(3, message).ok());
    EXPECT_EQ(message, "Subject: three\r\n\r\n.dotted\r\n");

    pop.fetch_ahead(2, true);
    // The replies to TOP 2 and RETR 2 stand before the one to DELE 3, so remove() has to read both
    // of them first and keep them. The -ERR lines among them must not be reported as the outcome
    // of the delete.
    MailResult r = pop.remove(3);
    EXPECT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(pop.last_reply(), "+OK deleted");
    // This reply was read during remove() above and is handed out now. last_reply() moves with it,
    // back from "+OK deleted" to the refusal that belongs to TOP 2.
    r = pop.top(2, header);
    EXPECT_EQ(r.status, MailStatus::Rejected);
    EXPECT_EQ(pop.last_reply(), "-ERR no such message");
    // The variable still held the header of message 3, so a refused TOP must empty it or the
    // caller would show the wrong message.
    EXPECT_TRUE(header.isEmpty());

    // Message 2's RETR reply was never asked for; message 1's header still comes right.
    pop.fetch_ahead(1, true);
    EXPECT_TRUE(pop.top(1, header).ok());
    EXPECT_EQ(header, "Subject: one\r\n\r\n");
    // Its RETR reply was read, and not wanted either: the delete gets its own reply.
    EXPECT_TRUE(pop.remove(1).ok());
    EXPECT_EQ(pop.last_reply(), "+OK deleted 1");
    EXPECT_TRUE(pop.quit().ok());
    // TOP 3 0 and RETR 3 stand here once although fetch_ahead(3, true) was called twice.
    EXPECT_EQ(pop.sent_lines(),
              QStringList({"USER sally", "PASS ********", "CAPA", "TOP 3 0", "RETR 3", "TOP 2 0",
                           "RETR 2", "DELE 3", "TOP 1 0", "RETR 1", "DELE 1", "QUIT"}));
    EXPECT_SCRIPT_DONE(stream);
}

// Without PIPELINING in CAPA, or with no CAPA at all, every command waits for the reply before.
TEST(Pop3Pipelining, NotOfferedMeansOneCommandAtATime) {
    for (const QStringList& capa : {QStringList{"C: CAPA", "S: +OK", "S: TOP", "S: UIDL", "S: ."},
                                    QStringList{"C: CAPA", "S: -ERR unknown command"}}) {
        ScriptedStream stream(kLogin + capa + QStringList{"C: TOP 1 0"} +
                              reply("+OK", {"Subject: one", ""}) + QStringList{"C: RETR 1"} +
                              reply("+OK", {"Subject: one", "", "body"}));
        Pop3Client pop(stream);
        ASSERT_TRUE(pop.connect(kServer).ok());
        // A refused CAPA counts as "not offered" and is no error: the session must stay usable for
        // the commands that follow.
        EXPECT_FALSE(pop.offers_pipelining());
        QByteArray header, message;
        // Must send nothing here. The script takes RETR 1 only after the whole reply to TOP 1, so
        // a command sent ahead would be out of order.
        pop.fetch_ahead(1, true);
        EXPECT_TRUE(pop.top(1, header).ok());
        EXPECT_TRUE(pop.retrieve(1, message).ok());
        EXPECT_EQ(message, "Subject: one\r\n\r\nbody\r\n");
        EXPECT_SCRIPT_DONE(stream);
    }
}

// A connection lost while the replies of commands sent ahead are read ends the session: the
// command waiting says so, nothing is left ahead, and the next session asks CAPA again.
TEST(Pop3Pipelining, ALostConnectionLeavesNothingAhead) {
    // The drop comes inside the reply to RETR 2, before its closing dot, and DELE 3 has no reply
    // at all. The rows after DROP are a second session on the same stream.
    ScriptedStream stream(
        kLogin + kCapaPipelining + QStringList{"C: TOP 2 0", "C: RETR 2", "C: DELE 3"} +
        reply("+OK", {"Subject: two", ""}) + QStringList{"S: +OK", "S: Subject: two", "DROP"} +
        kLogin + kCapaPipelining + QStringList{"C: TOP 2 0"} + reply("+OK", {"Subject: two", ""}));
    Pop3Client pop(stream);
    ASSERT_TRUE(pop.connect(kServer).ok());
    ASSERT_TRUE(pop.offers_pipelining());
    pop.fetch_ahead(2, true);
    // Reads the complete TOP reply on its way, then runs into the drop. Whether the server carried
    // out the delete is unknown, so the caller gets ConnectionLost and not a refusal.
    const MailResult r = pop.remove(3);
    EXPECT_EQ(r.status, MailStatus::ConnectionLost) << r.error.toStdString();
    EXPECT_FALSE(pop.connected());
    QByteArray header;
    // The TOP reply had arrived whole before the drop, yet it is thrown away with the session:
    // message numbers hold for one session only.
    EXPECT_EQ(pop.top(2, header).status, MailStatus::NotConnected);

    ASSERT_TRUE(pop.connect(kServer).ok());
    ASSERT_TRUE(pop.offers_pipelining());
    // If message 2 were still noted as sent ahead from the lost session, no new TOP would go out
    // and the row for it would be left over.
    pop.fetch_ahead(2, false);
    EXPECT_TRUE(pop.top(2, header).ok());
    EXPECT_EQ(header, "Subject: two\r\n\r\n");
    EXPECT_SCRIPT_DONE(stream);
}

// A reply to a command sent ahead that is neither +OK nor -ERR: what follows cannot be matched
// to its commands, so the session ends there.
TEST(Pop3Pipelining, AReplyNotUnderstoodEndsTheSession) {
    // The row after "hello?" stays unread because the session ends first, which is why this test
    // does not ask for the script to be used up.
    ScriptedStream stream(kLogin + kCapaPipelining + QStringList{"C: TOP 1 0", "C: RETR 1"} +
                          QStringList{"S: hello?", "S: Subject: one"});
    Pop3Client pop(stream);
    ASSERT_TRUE(pop.connect(kServer).ok());
    ASSERT_TRUE(pop.offers_pipelining());
    pop.fetch_ahead(1, true);
    QByteArray header;
    EXPECT_EQ(pop.top(1, header).status, MailStatus::BadReply);
    EXPECT_FALSE(pop.connected());
    QByteArray message;
    // RETR 1 had already been sent, but its reply can no longer be told from other lines. The call
    // reports NotConnected instead of waiting for it.
    EXPECT_EQ(pop.retrieve(1, message).status, MailStatus::NotConnected);
    EXPECT_TRUE(message.isEmpty());
}

TEST(Pop3Session, UniqueIdsSingleAndListed) {
    // UIDL with a number is answered on the status line itself, without a closing dot; UIDL alone
    // is answered by a list up to the dot. The client must choose by the command it sent, or it
    // would wait for a dot that does not come.
    ScriptedStream stream(kLogin + QStringList{"C: UIDL 2", "S: +OK 2 QhdPYR:00WBw1Ph7x7",
                                               "C: UIDL", "S: +OK unique-id listing follows",
                                               "S: 1 whqtswO00WBw418f9t5JxYwZ",
                                               "S: 2 QhdPYR:00WBw1Ph7x7", "S: ."});
    Pop3Client pop(stream);
    ASSERT_TRUE(pop.connect(kServer).ok());
    QString uid;
    EXPECT_TRUE(pop.uidl(2, uid).ok());
    EXPECT_EQ(uid, "QhdPYR:00WBw1Ph7x7");
    QList<Pop3Uid> all;
    EXPECT_TRUE(pop.uidl_all(all).ok());
    EXPECT_EQ(all, (QList<Pop3Uid>{{1, "whqtswO00WBw418f9t5JxYwZ"}, {2, "QhdPYR:00WBw1Ph7x7"}}));
    EXPECT_SCRIPT_DONE(stream);
}

TEST(Pop3Session, LineBreakInTheUserNameSendsNothing) {
    ScriptedStream stream({});
    Pop3Client pop(stream);
    MailServer s = kServer;
    // Put behind USER as it is, this name would reach the server as two lines, the second being a
    // delete command.
    s.user = "sally\r\nDELE 1";
    EXPECT_EQ(pop.connect(s).status, MailStatus::BadArgument);
    // The argument is checked before the connection is opened, not when USER is about to be
    // written.
    EXPECT_EQ(stream.connects, 0);
    EXPECT_TRUE(stream.written.isEmpty());
}

// Faults a real server will not produce on demand. Rows marked login run kLogin first.
struct FaultCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    bool login;
    QStringList script;
    // The call under test. With login set it gets a client that is logged in; without, it has to
    // make the connection itself.
    std::function<MailResult(Pop3Client&)> act;
    MailStatus want;
    // Empty when no complete reply belongs to the failure. In DroppedDuringRetr the "+OK 300
    // octets" was read, but a broken fetch does not report it as its reply.
    QString reply;
    bool still_connected;
};
// gtest finds this through the namespace of the type. Without it a failing row would be printed as
// raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class Pop3Faults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Pop3Faults, ComeBackAsCodeAndReply) {
    const FaultCase& c = GetParam();
    ScriptedStream stream(c.login ? kLogin + c.script : c.script);
    Pop3Client pop(stream);
    if (c.login) {
        ASSERT_TRUE(pop.connect(kServer).ok());
    }
    const MailResult r = c.act(pop);
    EXPECT_EQ(r.status, c.want) << r.error.toStdString();
    EXPECT_EQ(r.reply, c.reply);
    EXPECT_FALSE(r.error.isEmpty());
    // The client's own view and the stream must agree. A refusal or a reply that cannot be used
    // leaves both open as long as the reply was read to its end; a stall or a drop closes both.
    EXPECT_EQ(pop.connected(), c.still_connected);
    EXPECT_EQ(stream.is_open(), c.still_connected);
    expect_no_password(pop, r);
    EXPECT_SCRIPT_DONE(stream);
}

MailResult do_connect(Pop3Client& p) {
    return p.connect(kServer);
}
MailResult do_stat(Pop3Client& p) {
    // Starts as a believable count, so the check shows that a failed stat() overwrites it with -1
    // and does not just leave it alone.
    int count = 7;
    const MailResult r = p.stat(count);
    EXPECT_EQ(count, -1);
    return r;
}
MailResult do_retr(Pop3Client& p) {
    QByteArray m = "stale";
    const MailResult r = p.retrieve(1, m);
    EXPECT_TRUE(m.isEmpty()) << "a broken fetch must not look like a message";
    return r;
}
MailResult do_dele(Pop3Client& p) {
    return p.remove(1);
}
MailResult do_quit(Pop3Client& p) {
    return p.quit();
}
MailResult do_uidl_all(Pop3Client& p) {
    // An old entry goes in and must be gone after a failure. In the malformed listing the good
    // line "1 abc" comes before the bad one, and it must not be handed out either.
    QList<Pop3Uid> uids{{9, "old"}};
    const MailResult r = p.uidl_all(uids);
    EXPECT_TRUE(uids.isEmpty());
    return r;
}
// A bad listing line must not leave the rest of the listing to be read as the next reply.
MailResult do_uidl_all_then_stat(Pop3Client& p) {
    const MailResult r = do_uidl_all(p);
    int count = 0;
    // Had the client stopped at "two def", the dot behind it would now be read as the answer to
    // STAT.
    EXPECT_TRUE(p.stat(count).ok());
    EXPECT_EQ(count, 2);
    return r;
}

// Failed logins and a refused greeting end with QUIT, and the reply reported is the refusal, not
// the "+OK bye" after it. QUIT closes the session even when it is answered by -ERR. UIDL answered
// by -ERR is Unsupported, while the same answer to STAT, RETR or DELE is Rejected.
INSTANTIATE_TEST_SUITE_P(
    Server, Pop3Faults,
    ::testing::Values(
        FaultCase{"WrongPassword",
                  false,
                  {"S: +OK ready", "C: USER sally", "S: +OK", "C: PASS s3cret!",
                   "S: -ERR [AUTH] Authentication failed.", "C: QUIT", "S: +OK bye"},
                  do_connect,
                  MailStatus::AuthFailed,
                  "-ERR [AUTH] Authentication failed.",
                  false},
        // A server that hangs up on a refused login: the refusal is what counts.
        FaultCase{"WrongPasswordAndDropped",
                  false,
                  {"S: +OK ready", "C: USER sally", "S: +OK", "C: PASS s3cret!",
                   "S: -ERR [AUTH] Authentication failed.", "DROP"},
                  do_connect,
                  MailStatus::AuthFailed,
                  "-ERR [AUTH] Authentication failed.",
                  false},
        FaultCase{
            "UnknownUserGetsNoPassword",
            false,
            {"S: +OK ready", "C: USER sally", "S: -ERR no such user", "C: QUIT", "S: +OK bye"},
            do_connect,
            MailStatus::AuthFailed,
            "-ERR no such user",
            false},
        FaultCase{"GreetingRefused",
                  false,
                  {"S: -ERR too many connections", "C: QUIT", "S: +OK bye"},
                  do_connect,
                  MailStatus::Rejected,
                  "-ERR too many connections",
                  false},
        FaultCase{"ConnectionRefused",
                  false,
                  {"REFUSE"},
                  do_connect,
                  MailStatus::ConnectFailed,
                  "",
                  false},
        FaultCase{"EmptyStatReply",
                  true,
                  {"C: STAT", "S: +OK"},
                  do_stat,
                  MailStatus::BadReply,
                  "+OK",
                  true},
        FaultCase{
            "BlankStatLine", true, {"C: STAT", "S: "}, do_stat, MailStatus::BadReply, "", true},
        FaultCase{"StatRefused",
                  true,
                  {"C: STAT", "S: -ERR mailbox locked"},
                  do_stat,
                  MailStatus::Rejected,
                  "-ERR mailbox locked",
                  true},
        FaultCase{
            "StatStalls", true, {"C: STAT", "STALL"}, do_stat, MailStatus::TimedOut, "", false},
        FaultCase{"DroppedDuringRetr",
                  true,
                  {"C: RETR 1", "S: +OK 300 octets", "S: Subject: cut", "S: ", "DROP"},
                  do_retr,
                  MailStatus::ConnectionLost,
                  "",
                  false},
        FaultCase{"RetrRefused",
                  true,
                  {"C: RETR 1", "S: -ERR no such message"},
                  do_retr,
                  MailStatus::Rejected,
                  "-ERR no such message",
                  true},
        FaultCase{"DeleRefused",
                  true,
                  {"C: DELE 1", "S: -ERR message 1 already deleted"},
                  do_dele,
                  MailStatus::Rejected,
                  "-ERR message 1 already deleted",
                  true},
        FaultCase{"QuitCouldNotRemove",
                  true,
                  {"C: QUIT", "S: -ERR some messages not deleted"},
                  do_quit,
                  MailStatus::Rejected,
                  "-ERR some messages not deleted",
                  false},
        FaultCase{"UidlAbsent",
                  true,
                  {"C: UIDL", "S: -ERR unknown command"},
                  do_uidl_all,
                  MailStatus::Unsupported,
                  "-ERR unknown command",
                  true},
        FaultCase{"UidlListingLineMalformed",
                  true,
                  {"C: UIDL", "S: +OK", "S: 1 abc", "S: two def", "S: .", "C: STAT", "S: +OK 2 99"},
                  do_uidl_all_then_stat,
                  MailStatus::BadReply,
                  "+OK",
                  true}),
    [](const auto& row) { return std::string(row.param.name); });

// STARTTLS: the password goes out only after a successful upgrade.
struct StartTlsCase {
    const char* name;
    QStringList script;
    MailStatus want;
};
void PrintTo(const StartTlsCase& c, std::ostream* os) {
    *os << c.name;
}

class Pop3StartTls : public ::testing::TestWithParam<StartTlsCase> {};

TEST_P(Pop3StartTls, UpgradesOrStopsBeforeTheLogin) {
    ScriptedStream stream(GetParam().script);
    Pop3Client pop(stream);
    MailServer s = kServer;
    s.security = Security::StartTls;
    const MailResult r = pop.connect(s);
    EXPECT_EQ(r.status, GetParam().want) << r.error.toStdString();
    // The wish for STARTTLS has to reach the stream on connecting, in the rows that fail later
    // too.
    EXPECT_EQ(stream.security, Security::StartTls);
    if (r.ok()) {
        EXPECT_TRUE(stream.is_encrypted());
    } else {
        // Looks at the bytes written and not at sent_lines(), where the password would be masked
        // even if it had gone out.
        EXPECT_FALSE(stream.wrote_containing("USER"));
        EXPECT_FALSE(stream.wrote_containing("s3cret"));
        EXPECT_FALSE(stream.is_open());
    }
    EXPECT_SCRIPT_DONE(stream);
}

// Includes the greeting because CAPA comes before the login here: the STLS line is what allows the
// client to ask for the upgrade.
const QStringList kCapaWithStls = {"S: +OK ready", "C: CAPA", "S: +OK capability list follows",
                                   "S: TOP",       "S: STLS", "S: UIDL",
                                   "S: ."};

// No STLS in the list, no CAPA at all and a refused STLS all count as StartTlsMissing, and the
// client leaves with QUIT. When the handshake fails there is no QUIT, as nothing more can be said
// on that connection.
INSTANTIATE_TEST_SUITE_P(
    Server, Pop3StartTls,
    ::testing::Values(StartTlsCase{"Offered",
                                   kCapaWithStls + QStringList{"C: STLS", "S: +OK begin TLS", "TLS",
                                                               "C: USER sally", "S: +OK",
                                                               "C: PASS s3cret!", "S: +OK"},
                                   MailStatus::Ok},
                      StartTlsCase{"NotInCapabilities",
                                   {"S: +OK ready", "C: CAPA", "S: +OK", "S: TOP", "S: UIDL",
                                    "S: .", "C: QUIT", "S: +OK bye"},
                                   MailStatus::StartTlsMissing},
                      StartTlsCase{"NoCapaCommand",
                                   {"S: +OK ready", "C: CAPA", "S: -ERR unknown command", "C: QUIT",
                                    "S: +OK bye"},
                                   MailStatus::StartTlsMissing},
                      StartTlsCase{"StlsRefused",
                                   kCapaWithStls + QStringList{"C: STLS", "S: -ERR not now",
                                                               "C: QUIT", "S: +OK bye"},
                                   MailStatus::StartTlsMissing},
                      StartTlsCase{"CertificateRejected",
                                   kCapaWithStls +
                                       QStringList{"C: STLS", "S: +OK begin TLS", "TLS-FAIL"},
                                   MailStatus::TlsFailed}),
    [](const auto& row) { return std::string(row.param.name); });

// The real socket: a server that logs in and then never answers STAT.
TEST(Pop3Socket, StallPastTheReadTimeOutEndsTheSession) {
    test::LoopbackServer server;
    server.greeting = "+OK ready\r\n";
    // Every line but STAT gets a bare +OK, which is enough for USER and PASS.
    server.on_line = [](test::LoopbackServer& s, const QByteArray& line) {
        if (line != "STAT") s.send("+OK\r\n");
    };
    // The second number is the limit for a reply, the 300 ms named in the error text below.
    SocketStream stream(StreamTimeouts{2'000, 300});
    Pop3Client pop(stream);
    MailServer s = kServer;
    s.host = "127.0.0.1";
    s.port = server.serverPort();
    ASSERT_TRUE(pop.connect(s).ok());

    bool ticked = false;
    // Fires well before the 300 ms are over, but only if the event loop runs while stat() waits. A
    // wait that blocked the thread would freeze the application, and here the server as well.
    QTimer::singleShot(30, &server, [&] { ticked = true; });
    int count = 0;
    const MailResult r = pop.stat(count);
    EXPECT_EQ(r.status, MailStatus::TimedOut);
    EXPECT_EQ(r.error, "STAT: no reply within 300 ms");
    EXPECT_EQ(count, -1);
    EXPECT_TRUE(ticked);
    EXPECT_FALSE(pop.connected());
    // This is the server's own record, so the password stands in the clear. No QUIT follows the
    // time-out.
    EXPECT_EQ(server.lines, QList<QByteArray>({"USER sally", "PASS s3cret!", "STAT"}));
}

} // namespace
