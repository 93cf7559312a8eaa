// The send step on OutMsgs put straight into the outbox, against an SMTP server that takes
// everything: the owner's rules, the notices with their exact texts, the gateways, attachments
// and the cleanup of the outbox.
#include "fake_ports.h"
#include "fake_server.h"
#include "mail_fixture.h"

#include <functional>
#include <memory>

using namespace orv;
using namespace orv::test;

namespace {

// One message as the server took it. `from` and `rcpt` come from the SMTP envelope, `msg` from the
// headers and body in `bytes`. Keeping them apart lets a test see a hidden copy: an address that
// is in `rcpt` but in no header.
struct Caught {
    QString from;
    QStringList rcpt;
    QByteArray bytes;
    IncomingMessage msg; // the bytes read back
};

// An SMTP server that takes every message, except for the recipients listed in `refused`.
class SmtpCatcher final : public ByteStream {
public:
    bool connect(const QString&, quint16, Security) override {
        ++connects;
        open_ = true;
        // Assigning the whole list drops replies left from an earlier connection, so the first
        // line the client reads is the greeting.
        replies_ = {"220 catcher ready"};
        return true;
    }
    bool write_line(const QByteArray& line) override {
        if (!open_) return false;
        if (in_data_) {
            // A lone dot ends the message. Only now is it parsed and added to `messages`, so a
            // transfer that breaks off inside DATA leaves nothing there.
            if (line == ".") {
                in_data_ = false;
                current_.msg = IncomingMessage(current_.bytes);
                messages.append(current_);
                replies_.append("250 queued");
            } else {
                // An SMTP client doubles a dot at the start of a line, and one is taken off again
                // here: "..x" is stored as ".x". Lines arrive without their ending, so CR LF is
                // put back for the parser.
                current_.bytes += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
            }
            // Lines inside DATA get no reply of their own, and they must not reach the command
            // checks below, or a body line reading "QUIT" would be answered as a command.
            return true;
        }
        // Upper case serves only to recognise the command; arg() reads the line as it came, so the
        // addresses keep their case.
        const QByteArray up = line.toUpper();
        const auto arg = [&] {
            return QString::fromUtf8(line.mid(line.indexOf('<') + 1).chopped(1));
        };
        if (up.startsWith("EHLO")) {
            replies_.append("250 catcher");
        } else if (up.startsWith("MAIL FROM:")) {
            // Each MAIL FROM starts from an empty record, so recipients and bytes of the message
            // before it cannot leak into the next one.
            current_ = {};
            current_.from = arg();
            replies_.append("250 ok");
        } else if (up.startsWith("RCPT TO:")) {
            const QString a = arg();
            // A refused recipient gets a 550 and is left out of `rcpt`. The address must match an
            // entry in `refused` exactly, case included.
            if (refused.contains(a)) {
                replies_.append("550 no such user");
            } else {
                current_.rcpt.append(a);
                replies_.append("250 ok");
            }
        } else if (up == "DATA") {
            in_data_ = true;
            replies_.append("354 go on");
        } else if (up == "RSET") {
            // Nothing needs undoing here, because the next MAIL FROM replaces the record anyway.
            replies_.append("250 reset");
        } else if (up == "QUIT") {
            replies_.append("221 bye");
        } else {
            replies_.append("500 what");
        }
        return true;
    }
    // Replies are queued by connect() and write_line(), so reading never waits; with none queued
    // it returns nullopt at once, as it does on a closed stream. The stream closes when the 221 is
    // read, not when QUIT is written, so that the client still gets the goodbye.
    std::optional<QByteArray> read_line() override {
        if (!open_ || replies_.isEmpty()) return std::nullopt;
        const QByteArray r = replies_.takeFirst();
        if (r.startsWith("221")) open_ = false;
        return r;
    }
    // TLS is never available, so the settings have to ask for security "None", which is the
    // default of smtp_server().
    bool start_tls() override { return false; }
    void set_line_limit(qsizetype) override {}
    qsizetype line_limit() const override { return SocketStream::kMaxLine; }
    void close() override { open_ = false; }
    bool is_open() const override { return open_ || !replies_.isEmpty(); }
    bool is_encrypted() const override { return false; }
    QHostAddress local_address() const override {
        return open_ ? QHostAddress(QHostAddress::LocalHost) : QHostAddress();
    }
    StreamFault fault() const override { return open_ ? StreamFault::None : StreamFault::Closed; }
    QString error() const override { return open_ ? QString() : QStringLiteral("closed"); }

    // Grows over the whole test: a second step adds to what the first one sent. Tests that run
    // several rounds on one fixture clear it between them or count upwards.
    QList<Caught> messages;
    QStringList refused;
    int connects = 0;

private:
    bool open_ = false;
    bool in_data_ = false;
    QList<QByteArray> replies_;
    Caught current_;
};

// Body lines as the receiver sees them: joined with CR LF, split again at CR LF, lone LF and
// lone CR.
QStringList received_lines(const QStringList& body) {
    // The expected bodies are lists of lines, some of which carry line breaks of their own.
    // Joining and splitting again gives what the parsed message should hold.
    const QString t = body.join(QStringLiteral("\r\n"));
    QStringList out;
    QString cur;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'\r' || t[i] == u'\n') {
            out.append(cur);
            cur.clear();
            // CR LF counts as one break, LF CR as two. {"a\n\r", "b"} is joined to "a\n\r\r\nb":
            // the LF ends "a", the lone CR gives an empty line, the CR LF another, and the result
            // is "a", "", "", "b".
            if (t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
        } else {
            cur += t[i];
        }
    }
    // The rest after the last break is added even when empty, so an empty body gives one empty
    // line, not an empty list.
    out.append(cur);
    return out;
}

// This address, the mobile and the Assistant's address repeat what MailHome puts into the
// settings, and have to change together with it.
const QString kOwner = QStringLiteral("jane@doe.example");         // reply address
const QString kMobile = QStringLiteral("jane.mobile@doe.example"); // mobile, the notice address
const QString kSms = QStringLiteral("jane.sms@doe.example");
const QString kAgentMail = QStringLiteral("sally@doe.example");
// Stands for the CmdMsg an OutMsg came from. Its second line is the Assistant's security code,
// which is why it matters who receives a notice quoting this text.
const QString kCmd = QStringLiteral("Sally\n1234\nemail ann@example.com\nend");
const QString kNoteDeleted =
    QStringLiteral("Note: The original message has been deleted from the system, you will need to "
                   "resend me above with a correct "
                   "email address.");

// Runs a MailEngine of its own, `mail`, on the outbox, decoder and core of the engine in `home`,
// but with fake ports and a scripted stream in place of sockets. A test changes settings(), hands
// an OutMsg to step() or queue(), then looks at the messages caught, the outbox and the logs.
class MailRulesTest : public ::testing::Test {
protected:
    MailRulesTest() {
        // The host is a mere name, since SmtpCatcher ignores it. The empty user matters: it sets
        // the auth type to 0, and the catcher would answer an AUTH command with 500.
        home.smtp_server(QStringLiteral("smtp.test"), 25, {}, {});
        Settings& s = settings();
        // Without a forward or SMS address the notices fall back to their plain targets, whatever
        // the sample settings hold. The rules are off as well, so a test that needs them has to
        // switch them on.
        s.me_fwd.clear();
        s.me_sms.clear();
        s.Ctrl_rules = false;
        auto c = std::make_unique<SmtpCatcher>();
        // Taken before `c` is moved away, since `c` is null afterwards. The stream belongs to the
        // factory given to `mail`; `smtp` only looks at it.
        smtp = c.get();
        // POP3: never used
        mail.set_stream_factory(std::make_unique<ScriptedStreams>(
            std::make_unique<ScriptedStream>(QStringList{}), std::move(c)));
        // Drops what the engine logged while it started, so that tests can ask for no warnings at
        // all and can address trace lines by index.
        home.engine->core.logs.testmemo.clear();
        home.engine->core.logs.error_memo.clear();
    }

    // An ordinary reply that goes out unchanged under the fixture's settings; each test alters
    // just the fields it is about. The msgID turns up again in notices as "MsgSend 41" and "MsgDel
    // 41".
    static OutMsg reply() {
        OutMsg m;
        m.status = OutStatus::Send;
        m.msgto = QStringLiteral("ann@example.com");
        m.msgfrom = kOwner;
        m.subj = QStringLiteral("Your quote");
        m.body = QStringLiteral("Dear Ann,\nHere it is.");
        m.cmd_text = kCmd;
        m.msgID = 41;
        m.assistant = QStringLiteral("Sally");
        return m;
    }
    // Appends without sending. The id is also kept in `queued`, so a test can compare it with what
    // the ports recorded even after the entry has left the outbox.
    OutboxId queue(const OutMsg& m) {
        queued.append(home.engine->outbox.append(m));
        return queued.last();
    }
    // One OutMsg through the send step; the messages the server took.
    const QList<Caught>& step(const OutMsg& m) {
        // Queues the message and sends that one entry. The reference returned is to the live list
        // of all messages caught so far, so it also shows what later steps add.
        mail.send_rules(queue(m));
        return smtp->messages;
    }
    // Header folding drops a subject's trailing blanks on the wire; the master log line keeps
    // the subject exactly as the step built it.
    static QString wire(const char* subject) {
        // "<Sally> Ignored mail forward " becomes "<Sally> Ignored mail forward", the form to
        // compare with a subject parsed from the bytes.
        QString t = QString::fromUtf8(subject);
        while (t.endsWith(u' '))
            t.chop(1);
        return t;
    }
    bool logged_with_subject(const char* subject) const {
        // The subject ends the log line, so comparing the end of the line also checks trailing
        // blanks, which the received subject can no longer show.
        const QString tail = QStringLiteral(" Subject:") + QString::fromUtf8(subject);
        for (const QString& line : home.engine->core.logs.Agent_log.lines())
            if (line.endsWith(tail)) return true;
        return false;
    }
    // Finds the first message whose subject begins with `start`, trailing blanks aside, and gives
    // null if there is none. The pointer leads into `messages`, so use it before the next step or
    // clear.
    const Caught* with_subject(const char* start) const {
        for (const Caught& c : smtp->messages)
            if (c.msg.subject().startsWith(wire(start))) return &c;
        return nullptr;
    }
    static QString to_of(const Caught& c) { return addresses_text(c.msg.to()); }

    Settings& settings() { return home.settings(); }
    // The live entries, not a copy: tests change a status here to release a held message.
    QVector<OutMsg>& outbox() { return home.engine->outbox.entries(); }
    std::string logs() const {
        return ("trace:\n" + home.trace().join('\n') + "\nwarnings:\n" + home.warnings().join('\n'))
            .toStdString();
    }

    // `home` and `ports` must stay above `mail`, whose initializer uses both; members are built in
    // order of declaration and destroyed in reverse.
    MailHome home;
    // The send step with its own counters and wizard, over the Assistant of `home`.
    FakeMailPorts ports;
    MailEngine mail{home.engine->core, home.engine->outbox, home.engine->decoder, ports.ports()};
    SmtpCatcher* smtp = nullptr;
    // The entries queued, in order.
    QList<OutboxId> queued;
};

// ---- The rules ----

struct RuleCase {
    // Becomes part of the gtest name, so it may hold only letters, digits and underscores and must
    // not occur twice in the table.
    const char* name;
    // Left empty it keeps the fixture's settings, just as an empty `msg` keeps reply() as it is.
    // The test checks both before the call, because calling an empty std::function throws.
    std::function<void(Settings&)> settings;
    std::function<void(OutMsg&)> msg;
    QStringList rcpt;         // envelope recipients of the one message sent; empty: nothing sent
    const char* subject;      // of that message
    const char* status_after; // the OutMsg's status after the step; "" when it is gone
};

// gtest finds this by argument lookup and uses it to name the row in a failure; without it the
// parameter would be printed as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

// Each row gets a new fixture, so settings and outbox entries do not carry over from one row to
// the next.
class RuleTest : public MailRulesTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(RuleTest, DecidesWhatIsSentAndWhatBecomesOfTheOutMsg) {
    const RuleCase& c = GetParam();
    if (c.settings) c.settings(settings());
    OutMsg m = reply();
    if (c.msg) c.msg(m);
    const QList<Caught>& sent = step(m);

    if (c.rcpt.isEmpty()) {
        EXPECT_TRUE(sent.isEmpty()) << logs();
    } else {
        // Has to be a fatal check: the lines below read sent[0].
        ASSERT_EQ(sent.size(), 1) << logs();
        EXPECT_EQ(sent[0].rcpt, c.rcpt);
        EXPECT_EQ(sent[0].msg.subject(), wire(c.subject));
        // The check above compares without trailing blanks, so this one proves the exact subject
        // from the log.
        EXPECT_TRUE(logged_with_subject(c.subject)) << c.subject;
    }
    // Looks at the first character: "" means that the entry must be gone, anything else names the
    // status it must be left with.
    if (*c.status_after) {
        ASSERT_EQ(outbox().size(), 1);
        EXPECT_EQ(out_status_word(outbox()[0].status), c.status_after);
    } else {
        // value(0) gives a default OutMsg when the outbox is empty, where outbox()[0] would be out
        // of range.
        EXPECT_TRUE(outbox().isEmpty()) << out_status_word(outbox().value(0).status).toStdString();
    }
    EXPECT_TRUE(home.warnings().isEmpty()) << logs();
}

// Shared by the rows that need the rules and nothing else; the fixture switches them off.
const auto rules_on = [](Settings& s) { s.Ctrl_rules = true; };

// Many rows are pairs that differ in one setting, and the pair shows what it does. ErrorsHeld and
// ErrorsNoticeThenDeleted send the same notice, but only with Ctrl_holderrormsgs does the OutMsg
// stay on hold; without it the entry is gone. CopySent and CopySentNeedsTheRules differ in
// Ctrl_rules alone, and only the first adds the mobile as a recipient.
INSTANTIATE_TEST_SUITE_P(
    Rules, RuleTest,
    ::testing::Values(
        RuleCase{"Send", {}, {}, {"ann@example.com"}, "Your quote", ""},
        RuleCase{"ReleaseWithRules",
                 rules_on,
                 [](OutMsg& m) { m.status = OutStatus::Release; },
                 {"ann@example.com"},
                 "Your quote",
                 ""},
        RuleCase{"ReleaseWithoutRules",
                 {},
                 [](OutMsg& m) { m.status = OutStatus::Release; },
                 {"ann@example.com"},
                 "Your quote",
                 ""},
        RuleCase{"CopySent",
                 [](Settings& s) { s.Ctrl_rules = s.Ctrl_copysent = true; },
                 {},
                 {"ann@example.com", "jane.mobile@doe.example"},
                 "Your quote",
                 ""},
        RuleCase{"CopySentNeedsTheRules",
                 [](Settings& s) { s.Ctrl_copysent = true; },
                 {},
                 {"ann@example.com"},
                 "Your quote",
                 ""},
        RuleCase{"IgnoredForwarded",
                 [](Settings& s) { s.Ctrl_rules = s.Ctrl_fwdignored = true; },
                 [](OutMsg& m) {
                     // An ignored OutMsg without a recipient. The next two rows use the same one,
                     // so the settings alone decide which notice goes out.
                     m.status = OutStatus::Ignored;
                     m.msgto.clear();
                 },
                 {"jane.mobile@doe.example"},
                 "<Sally> Ignored mail forward ",
                 ""},
        // The no-recipient notice runs first and takes the message.
        RuleCase{"IgnoredForwardWithoutRules",
                 [](Settings& s) { s.Ctrl_fwdignored = true; },
                 [](OutMsg& m) {
                     m.status = OutStatus::Ignored;
                     m.msgto.clear();
                 },
                 {"jane.mobile@doe.example"},
                 "<Sally> Sorry - cannot deliver, no recipient address provided! ",
                 ""},
        RuleCase{"IgnoredNotForwarded",
                 rules_on,
                 [](OutMsg& m) {
                     // Here the rules are on but forwarding is off, and the result is again the
                     // no-recipient notice: both settings are needed for the forward.
                     m.status = OutStatus::Ignored;
                     m.msgto.clear();
                 },
                 {"jane.mobile@doe.example"},
                 "<Sally> Sorry - cannot deliver, no recipient address provided! ",
                 ""},
        RuleCase{"ErrorsHeld",
                 [](Settings& s) { s.Ctrl_rules = s.Ctrl_holderrormsgs = true; },
                 [](OutMsg& m) { m.errors = "bad thing"; },
                 {"jane.mobile@doe.example"},
                 "<Sally> Holding due to errors - Msg to: ann@example.com, Subject: Your quote, "
                 "to: ann@example.com",
                 "hold"},
        RuleCase{"ErrorsNoticeThenDeleted",
                 rules_on,
                 [](OutMsg& m) { m.errors = "bad thing"; },
                 {"jane.mobile@doe.example"},
                 "<Sally> Holding due to errors - Msg to: ann@example.com, Subject: Your quote, "
                 "to: ann@example.com",
                 ""},
        RuleCase{"ErrorsWithoutRulesGoOut",
                 {},
                 [](OutMsg& m) { m.errors = "bad thing"; },
                 {"ann@example.com"},
                 "Your quote",
                 ""},
        RuleCase{"ClerkToTheMobileAtOnce",
                 [](Settings& s) { s.Ctrl_fcmode = true; },
                 [](OutMsg& m) { m.msgto = "jane.mobile@doe.example"; },
                 {"jane.mobile@doe.example"},
                 "Your quote",
                 ""},
        // Exactly: a different case or a name around the address is another address.
        RuleCase{"ClerkAnyOtherWaits",
                 [](Settings& s) { s.Ctrl_fcmode = true; },
                 [](OutMsg& m) { m.msgto = "Jane.Mobile@doe.example"; },
                 {"jane.mobile@doe.example"},
                 "<Sally> This needs your approval - Msg to: Jane.Mobile@doe.example, Subject: "
                 "Your quote ",
                 "hold"},
        RuleCase{"Hold", rules_on, [](OutMsg& m) { m.status = OutStatus::Hold; }, {}, "", "hold"},
        RuleCase{"Delete", rules_on, [](OutMsg& m) { m.status = OutStatus::Delete; }, {}, "", ""},
        RuleCase{
            "NoProcessing", [](Settings& s) { s.Ctrl_noprocessing = true; }, {}, {}, "", "send"},
        RuleCase{"EmptySubject",
                 {},
                 [](OutMsg& m) { m.subj.clear(); },
                 {"ann@example.com"},
                 "Message from Jane Doe",
                 ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The rows run one after another on a single fixture, and nothing resets the settings between
// them. What one row switches on stays on for the next, so the second row still runs with the
// rules and ctrl_sendstatusonly of the first, and the order of the rows counts.
TEST_F(MailRulesTest, StatusMessageTextIsSetAfterTheRules) {
    const struct {
        std::function<void(Settings&)> settings;
        const char* statusmsg;
    } rows[] = {
        {[](Settings& s) { s.Ctrl_rules = s.ctrl_sendstatusonly = true; },
         "ann@example.com, about: Your quote, status: send"},
        {[](Settings&) {}, "ann@example.com, about: Your quote, status: send"},
        {[](Settings& s) { s.Ctrl_fcmode = true; },
         "ann@example.com, about: Your quote, status: hold_preview"},
        {[](Settings& s) {
             s.Ctrl_rules = true;
             s.Ctrl_holderrormsgs = true;
         },
         "ann@example.com, about: Your quote, status: hold_notice"},
    };
    for (const auto& r : rows) {
        r.settings(settings());
        OutMsg m = reply();
        // True only in the last row, which alone switches Ctrl_holderrormsgs on; its text then
        // ends in "hold_notice".
        if (settings().Ctrl_holderrormsgs) m.errors = "bad thing";
        step(m);
        // The ports record one text per step, so the last belongs to this row.
        EXPECT_EQ(ports.statusmsg_after_rules.value(ports.statusmsg_after_rules.size() - 1),
                  r.statusmsg);
        // The rows that end on hold leave their entry behind; the next row should begin with an
        // empty outbox.
        outbox().clear();
    }
}

// The owner's copy travels in the envelope alone: the mobile must be among the recipients, yet the
// customer must find no trace of it in the message.
TEST_F(MailRulesTest, CopyToTheOwnerNeverShowsInTheHeaders) {
    settings().Ctrl_rules = settings().Ctrl_copysent = true;
    const QList<Caught>& sent = step(reply());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].rcpt.contains(kMobile));
    // Everything before the first empty line, which is the header block.
    const QByteArray head = sent[0].bytes.left(sent[0].bytes.indexOf("\r\n\r\n"));
    EXPECT_FALSE(head.contains("jane.mobile")) << head.constData();
    // The newline in front ties the search to the start of a header line, and lower case catches
    // any spelling of the name.
    EXPECT_FALSE(head.toLower().contains("\nbcc:")) << head.constData();
    // A reply written for a customer is not marked as automatic, unlike the notices tested below.
    EXPECT_TRUE(sent[0].msg.header("Auto-Submitted").isEmpty());
}

// ---- The notices ----

struct NoticeCase {
    const char* name;
    std::function<void(Settings&)> settings;
    std::function<void(OutMsg&)> msg;
    const char* to;
    const char* from;
    // Written in full, trailing blanks included. The test finds the message by it, then compares
    // the received subject without those blanks and the logged one with them.
    const char* subject;
    QStringList body; // as the send step builds it, before the lines are split
};

void PrintTo(const NoticeCase& c, std::ostream* os) {
    *os << c.name;
}

class NoticeTest : public MailRulesTest, public ::testing::WithParamInterface<NoticeCase> {};

// Looks the notice up by subject rather than by position, because one step may send more than one
// message. Sender, recipient, subject and body are then compared exactly, and each notice has to
// be marked as an automatic reply.
TEST_P(NoticeTest, HasItsExactTexts) {
    const NoticeCase& c = GetParam();
    if (c.settings) c.settings(settings());
    OutMsg m = reply();
    if (c.msg) c.msg(m);
    step(m);
    const Caught* n = with_subject(c.subject);
    // Fatal, because the checks below read through the pointer.
    ASSERT_NE(n, nullptr) << logs();
    EXPECT_EQ(n->msg.subject(), wire(c.subject));
    EXPECT_TRUE(logged_with_subject(c.subject)) << c.subject;
    EXPECT_EQ(to_of(*n), c.to);
    EXPECT_EQ(n->msg.from().address, c.from);
    // Rows D_Problems and E_Approval give the OutMsg a CC, which must not be copied onto the
    // notice.
    EXPECT_TRUE(n->msg.cc().isEmpty());
    EXPECT_EQ(n->msg.body(), received_lines(c.body));
    EXPECT_EQ(n->msg.header("Auto-Submitted"), "auto-replied");
}

// Two rulers of different length: the errors notice uses 39 dashes, the approval request 40. The
// bodies are compared exactly, so they cannot be exchanged.
const QString kDash39(39, u'-');
const QString kDash40(40, u'-');
// LF before CR, not the usual order. received_lines() reads it as two breaks, so a text ending in
// it is followed by empty lines in the received body.
const QString nl = QStringLiteral("\n\r");
const auto no_recipient = [](OutMsg& m) { m.msgto.clear(); };
// Fills in all that an SMS needs: address, PIN and format. The row A_SmsGatewayMissing sets only
// the address and so gets the other notice.
const auto sms_gateway = [](Settings& s) {
    s.sms_gateway = "sms@gw.example";
    s.sms_pin = "77";
    s.sms_format = "#P:M";
};
// Compared character for character, so wording, spelling and punctuation have to follow the text
// the send step builds. The last line depends on ctrl_leaveonserver: row B_CouldNotRead switches
// it on and reads "left on the server", while B_Quote reads "deleted from the server".
const QStringList kQuickGuide = {
    "Hello,\n\r",
    "The message you sent me could not be read due to one or more of the following problems:\n\r",
    "1) The message is in HTML or Richtext format which I could not read - please resend the "
    "message in plain "
    "text(ASCII).\n\r",
    "2) My name and/or security code was misspelled - please check the spelling and resend the "
    "message\n\r",
    "\n\r",
    "Parlix Quick Guide:\n\r",
    "Messages must be sent in plain (ASCII) text.\n\r",
    "Your Agent`s name and password must be the first two lines of the message.\n\r",
    "Each Parlix command (and its assign data, if any) must be entered on its own line.\n\r",
    "Always enter an `end` command on the last line of the message.\n\r",
    "Notes:\n\r",
    "Use the `cmds` command in a new message to have me send you a full listing of availble Parlix "
    "commands.\n\r",
    "\n\r",
    "Regards,\n\r",
    "Sally",
    "***Note: Original email message has been left on the server***"};
// One entry of the expected body although it holds several line breaks; received_lines() splits it
// together with the rest.
const QString kUnsigned = QStringLiteral(
    "Sorry - I cannot deliver the requested message.\n\rThe message you requested could not be "
    "delivered because it "
    "appears to be `unsigned` (does not contain your name in the body of the email). This security "
    "check has been "
    "enabled to prevent illegal use of your Assistant by someone other than you.\n\rPlease note "
    "that the requested "
    "message content has NOT been delivered and has been deleted from the server.\n\r");

// Rows D and E expect the Assistant's address as sender, the others the owner's. The recipient
// varies too: the mobile in most rows, the forward address once it is set, the reply address for
// the two SMS notices, and the rejected sender in B_CouldNotRead.
INSTANTIATE_TEST_SUITE_P(
    Notices, NoticeTest,
    ::testing::Values(
        NoticeCase{"A_NoRecipient",
                   {},
                   no_recipient,
                   "jane.mobile@doe.example",
                   "jane@doe.example",
                   "<Sally> Sorry - cannot deliver, no recipient address provided! ",
                   {"Orignal message to me: \n\r" + kCmd, kNoteDeleted, "Regards,", "Sally"}},
        NoticeCase{"A_NoRecipientToTheForwardAddress",
                   [](Settings& s) { s.me_fwd = "jane.fwd@doe.example"; },
                   no_recipient,
                   "jane.fwd@doe.example",
                   "jane@doe.example",
                   "<Sally> Sorry - cannot deliver, no recipient address provided! ",
                   {"Orignal message to me: \n\r" + kCmd, kNoteDeleted, "Regards,", "Sally"}},
        NoticeCase{"A_SmsSent",
                   sms_gateway,
                   [](OutMsg& m) {
                       // No mail recipient, but an SMS number: this must lead to the SMS notice
                       // and not to the one about a missing recipient.
                       m.msgto.clear();
                       m.sms_to = "5550177";
                   },
                   "jane@doe.example",
                   "jane@doe.example",
                   "<Sally> SMS message sent!",
                   {"SSM text message to phone number 5550177 has been sent."}},
        NoticeCase{"A_SmsGatewayMissing",
                   [](Settings& s) { s.sms_gateway = "sms@gw.example"; },
                   [](OutMsg& m) {
                       // The same OutMsg as in the row above, now with a gateway address but
                       // neither PIN nor format, so the notice names the missing data as its
                       // cause.
                       m.msgto.clear();
                       m.sms_to = "5550177";
                   },
                   "jane@doe.example",
                   "jane@doe.example",
                   "<Sally> Sorry - cannot send SMS message!",
                   {"Cause: Critical SMS gateway data missing!",
                    "Orignal message to me: \n\r" + kCmd, kNoteDeleted, "Regards,", "Sally"}},
        NoticeCase{"B_Quote",
                   [](Settings& s) { s.Ctrl_rules = s.Ctrl_fwdignored = true; },
                   [](OutMsg& m) { m.status = OutStatus::Ignored; },
                   "jane.mobile@doe.example",
                   "jane@doe.example",
                   "<Sally> Ignored mail forward ",
                   {"Original message to me:", "<Quote>", kCmd, "<End Quote>", "Regards,", "Sally",
                    "***Note: Original email message has been deleted from the server***"}},
        NoticeCase{
            "B_CouldNotRead",
            [](Settings& s) { s.Ctrl_rules = s.Ctrl_fwdignored = s.ctrl_leaveonserver = true; },
            [](OutMsg& m) {
                // With a reject address the notice goes to that stranger instead of the owner. It
                // therefore carries only the general guide and quotes nothing of the CmdMsg, which
                // holds the security code.
                m.status = OutStatus::Ignored;
                m.reject_addr = "stranger@else.example";
                m.msgfrom = "sally@doe.example";
            },
            "stranger@else.example", "jane@doe.example", "Sorry - Could not read your last message",
            kQuickGuide},
        NoticeCase{"C_Unsigned",
                   {},
                   [](OutMsg& m) {
                       // The OutMsg names the Assistant as its sender, yet the notice must come
                       // from the owner's address.
                       m.status = OutStatus::IgnoredSec;
                       m.msgfrom = "sally@doe.example";
                   },
                   "jane.mobile@doe.example",
                   "jane@doe.example",
                   "<Sally> Orvane Security Warning",
                   {kUnsigned, "Original message to me:", "<Quote>", kCmd, "<End Quote>",
                    "Regards,", "Sally"}},
        NoticeCase{"C_UnsignedHtml",
                   {},
                   [](OutMsg& m) {
                       // The kind of text adds one line between the warning and the quote; the
                       // rest equals the row above.
                       m.status = OutStatus::IgnoredSec;
                       m.text_kind = TextKind::Html;
                   },
                   "jane.mobile@doe.example",
                   "jane@doe.example",
                   "<Sally> Orvane Security Warning",
                   {kUnsigned, "This was an HTML message; what I read of it is quoted below.",
                    "Original message to me:", "<Quote>", kCmd, "<End Quote>", "Regards,",
                    "Sally"}},
        NoticeCase{"D_Problems",
                   [](Settings& s) { s.Ctrl_rules = s.Ctrl_holderrormsgs = true; },
                   [](OutMsg& m) {
                       // Every field of the OutMsg comes back in the notice, so each gets a value
                       // of its own. The eight commas in `attach` are nine empty slots, printed as
                       // they stand. The body shows the status "hold_notice", which holds only
                       // during the step: afterwards the entry is on "hold", as the ErrorsHeld
                       // rule row checks.
                       m.errors = "\"task : unknown task [nosuchtask ]\",";
                       m.cc = "bo@cc.example";
                       m.bcc = "hid@bcc.example";
                       m.attach = ",,,,,,,,";
                   },
                   "jane.mobile@doe.example",
                   "sally@doe.example",
                   "<Sally> Holding due to errors - Msg to: ann@example.com, Subject: Your quote, "
                   "to: ann@example.com",
                   {"Sorry Jane,",
                    "I had problems processing your messsage.",
                    "Here`s a list of the resulting errors:",
                    "\"task : unknown task [nosuchtask ]\",",
                    kDash39,
                    "Here`s your original message to me:",
                    kCmd,
                    kDash39,
                    "Here`s what I could process: \n\r",
                    "To:  ann@example.com" + nl,
                    "CC:  bo@cc.example" + nl,
                    "BCC: hid@bcc.example" + nl,
                    "Subject: Your quote" + nl,
                    "Attachments: ,,,,,,,," + nl,
                    "Body: Dear Ann,\nHere it is." + nl,
                    "ID#: 41" + nl,
                    "Status: hold_notice" + nl,
                    "",
                    "Let me know what you want to do - Options: use \"MsgSend 41\" if okay, or "
                    "\"MsgDel 41\" to "
                    "delete this message",
                    "Regards,",
                    "Sally"}},
        NoticeCase{
            "D_ShortForm",
            [](Settings& s) {
                // With "as SMS" on and an SMS address set, the notice shrinks to one text that
                // serves as subject and body alike. It wraps the subject of the long form: "Could
                // not process due to errors - Msg to: " and the SMS address, then ", Subject: "
                // and the usual "<Sally> Holding due to errors" subject, then ", to: " and the
                // address again.
                s.Ctrl_rules = s.Ctrl_holderrormsgs = s.Ctrl_sms = true;
                s.me_sms = "jane.sms@doe.example";
            },
            [](OutMsg& m) { m.errors = "bad thing"; },
            "jane.sms@doe.example",
            "sally@doe.example",
            "Could not process due to errors - Msg to: jane.sms@doe.example, Subject: <Sally> "
            "Holding due to "
            "errors - Msg to: ann@example.com, Subject: Your quote, to: ann@example.com, to: "
            "jane.sms@doe.example",
            {"Could not process due to errors - Msg to: jane.sms@doe.example, Subject: <Sally> "
             "Holding due to "
             "errors - Msg to: ann@example.com, Subject: Your quote, to: ann@example.com, to: "
             "jane.sms@doe.example"}},
        NoticeCase{
            "E_Approval",
            [](Settings& s) { s.Ctrl_fcmode = true; },
            [](OutMsg& m) {
                // Clerk mode asks for approval with the rules off too. The request goes to the
                // owner, so the CC must not receive it.
                m.cc = "bo@cc.example";
                m.attach = ",,,,,,,,";
            },
            "jane.mobile@doe.example",
            "sally@doe.example",
            "<Sally> This needs your approval - Msg to: ann@example.com, Subject: Your quote ",
            {"Hi Jane,", "Is this okay?", kDash40, "Header:", "To be sent to: ann@example.com" + nl,
             "Subject: Your quote" + nl, "Message:\n\r", "Dear Ann,\nHere it is." + nl,
             "Attachments: \n\r", ",,,,,,,," + nl, "Message Processing:", "Msg ID#: \n\r41" + nl,
             "Errors: \n\r" + nl, "Status: \n\rhold_preview" + nl, kDash40,
             "Let me know what you want to do - Options: \"MsgSend 41\" if okay, or \"MsgDel 41\"",
             "Regards,", "Sally"}},
        NoticeCase{
            "E_ApprovalWithErrors",
            [](Settings& s) { s.Ctrl_fcmode = true; },
            [](OutMsg& m) { m.errors = "bad thing"; },
            "jane.mobile@doe.example",
            "sally@doe.example",
            "<Sally> This needs your approval - Msg to: ann@example.com, Subject: Your quote ",
            {"Hi Jane,",
             "While creating this message I found some errors (see below), do you still want to "
             "send it?",
             kDash40, "Header:", "To be sent to: ann@example.com" + nl, "Subject: Your quote" + nl,
             "Message:\n\r", "Dear Ann,\nHere it is." + nl, "Attachments: \n\r", nl,
             "Message Processing:", "Msg ID#: \n\r41" + nl, "Errors: \n\rbad thing" + nl,
             "Status: \n\rhold_preview" + nl, kDash40,
             "Let me know what you want to do - Options: \"MsgSend 41\" if okay, or \"MsgDel 41\"",
             "Regards,", "Sally"}},
        // The reply to a system command: its body becomes the status text the rules wrote.
        NoticeCase{"F_Status",
                   {},
                   [](OutMsg& m) {
                       m.status = OutStatus::Status;
                       m.msgto = kMobile;
                       m.subj = "<Sally> System Message";
                   },
                   "jane.mobile@doe.example",
                   "jane@doe.example",
                   "<Sally> System Message",
                   {"jane.mobile@doe.example, about: <Sally> System Message, status: status"}}),
    [](const auto& row) { return std::string(row.param.name); });

// The notices that quote the CmdMsg (and with it the Assistant's security code) go to the owner
// alone, never to a CC the CmdMsg named.
TEST_F(MailRulesTest, NoticesQuotingTheCmdMsgGoToNoCc) {
    settings().Ctrl_rules = settings().Ctrl_fwdignored = true;
    const std::function<void(OutMsg&)> kinds[] = {
        [](OutMsg& m) { m.msgto.clear(); },
        [](OutMsg& m) { m.status = OutStatus::Ignored; },
        [](OutMsg& m) { m.status = OutStatus::IgnoredSec; },
    };
    // The messages pile up over the loop, so the expected total rises by one with each kind, which
    // also proves that each kind sends exactly one notice.
    qsizetype n = 0;
    for (const auto& kind : kinds) {
        OutMsg m = reply();
        m.cc = QStringLiteral("carl@cc.example");
        kind(m);
        const QList<Caught>& sent = step(m);
        ASSERT_EQ(sent.size(), ++n) << logs();
        // Compares the whole envelope list, so an additional hidden recipient would fail as well.
        EXPECT_EQ(sent.last().rcpt, QStringList{kMobile}) << qPrintable(sent.last().msg.subject());
        EXPECT_TRUE(sent.last().msg.cc().isEmpty());
    }
}

TEST_F(MailRulesTest, NoticesGoOnlyWhereTheyShould) {
    // Notice D after its send: the held message keeps its own header, so a release reaches Ann.
    settings().Ctrl_rules = settings().Ctrl_holderrormsgs = true;
    OutMsg m = reply();
    m.errors = QStringLiteral("bad thing");
    m.cc = QStringLiteral("bo@cc.example");
    step(m);
    ASSERT_EQ(outbox().size(), 1);
    // Refers to the entry in the outbox itself, so it is of use only until the release below
    // removes that entry.
    const OutMsg& held = outbox()[0];
    EXPECT_EQ(held.status, OutStatus::Hold);
    EXPECT_EQ(held.msgto, "ann@example.com");
    EXPECT_EQ(held.subj, "Your quote");
    EXPECT_EQ(held.cc, "bo@cc.example");
    EXPECT_EQ(held.msgfrom, kOwner);

    // Releases the message by its status alone. The rules stay on and the test does not clear the
    // problems, so this also shows that a released message is not held a second time.
    outbox()[0].status = OutStatus::Release;
    mail.send_rules(outbox()[0].id);
    ASSERT_EQ(smtp->messages.size(), 2);
    const Caught& released = smtp->messages[1];
    // The CC is back in the envelope: the notice left it out without deleting it from the held
    // message.
    EXPECT_EQ(released.rcpt, (QStringList{"ann@example.com", "bo@cc.example"}));
    EXPECT_EQ(released.msg.subject(), "Your quote");
    EXPECT_EQ(released.msg.body(), (QStringList{"Dear Ann,", "Here it is."}));
    EXPECT_TRUE(released.msg.header("Auto-Submitted").isEmpty());
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(MailRulesTest, SpamKeyIsAppendedToRepliesAndNotices) {
    settings().enable_spamkey = true;
    // The key brings its own leading blank. The notice's subject already ends in one, so two
    // blanks stand before "{SK-9}" there; being inside the subject now, they survive the folding.
    settings().support_spamkey = QStringLiteral(" {SK-9}");
    step(reply());
    OutMsg n = reply();
    n.msgto.clear();
    step(n);
    ASSERT_EQ(smtp->messages.size(), 2);
    EXPECT_EQ(smtp->messages[0].msg.subject(), "Your quote {SK-9}");
    EXPECT_EQ(smtp->messages[1].msg.subject(),
              "<Sally> Sorry - cannot deliver, no recipient address provided!  {SK-9}");

    settings().enable_spamkey = false;
    step(reply());
    // The third message in the list, since the two from above are still there; value() gives an
    // empty record if it was not sent.
    EXPECT_EQ(smtp->messages.value(2).msg.subject(), "Your quote");
}

struct SmsRoute {
    const char* name;
    std::function<void(OutMsg&)> msg;
    // Only the beginning of the subject, enough for with_subject() to find the message.
    const char* subject;
    const char* usual_to; // "as SMS" off, or on without an SMS address
};

void PrintTo(const SmsRoute& c, std::ostream* os) {
    *os << c.name;
}

class SmsRouteTest : public MailRulesTest, public ::testing::WithParamInterface<SmsRoute> {};

// Runs each notice through three modes. Only "as SMS" together with an SMS address sends it there;
// either one missing leaves it at its usual target.
TEST_P(SmsRouteTest, GoesToTheSmsAddressOnlyWhenOneIsSet) {
    const SmsRoute& c = GetParam();
    const struct {
        bool as_sms;
        QString sms;
        QString to;
    } modes[] = {{false, kSms, c.usual_to}, {true, {}, c.usual_to}, {true, kSms, kSms}};
    for (const auto& mode : modes) {
        // All three modes share one fixture, so messages and entries of the mode before have to
        // go, or with_subject() could find an old notice.
        smtp->messages.clear();
        outbox().clear();
        settings().Ctrl_sms = mode.as_sms;
        settings().me_sms = mode.sms;
        // Differs from the mobile and the reply address, so the result shows which of the three a
        // notice chose.
        settings().me_fwd = QStringLiteral("jane.fwd@doe.example");
        settings().ctrl_sendstatusonly = true;
        // Needed for the SmsGatewayMissing route only; the address without PIN and format is what
        // sets off its notice.
        settings().sms_gateway = QStringLiteral("sms@gw.example"); // but no PIN or format
        OutMsg m = reply();
        c.msg(m);
        step(m);
        const Caught* n = with_subject(c.subject);
        ASSERT_NE(n, nullptr) << logs();
        EXPECT_EQ(to_of(*n), mode.to)
            << "as SMS " << mode.as_sms << ", SMS address " << qPrintable(mode.sms);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Routes, SmsRouteTest,
    ::testing::Values(SmsRoute{"NoRecipient", [](OutMsg& m) { m.msgto.clear(); },
                               "<Sally> Sorry - cannot deliver", "jane.fwd@doe.example"},
                      SmsRoute{"SmsGatewayMissing",
                               [](OutMsg& m) {
                                   // Has no recipient, like the first route; the SMS number is
                                   // what changes the notice and its usual target.
                                   m.msgto.clear();
                                   m.sms_to = "5550177";
                               },
                               "<Sally> Sorry - cannot send SMS message!", "jane@doe.example"},
                      SmsRoute{"Unsigned", [](OutMsg& m) { m.status = OutStatus::IgnoredSec; },
                               "<Sally> Orvane Security Warning", "jane.mobile@doe.example"},
                      SmsRoute{"StatusMessage", [](OutMsg& m) { m.status = OutStatus::Status; },
                               "<Sally> Message Sent to ", "jane.fwd@doe.example"}),
    [](const auto& row) { return std::string(row.param.name); });

// A status reply makes two messages here: the reply itself, readdressed to the owner's forward
// address, and after it a short message saying that the first was sent.
TEST_F(MailRulesTest, StatusMessageIsItsSubjectAloneAndMarkedAutoGenerated) {
    settings().me_fwd = QStringLiteral("jane.fwd@doe.example");
    settings().ctrl_sendstatusonly = true;
    OutMsg m = reply();
    m.status = OutStatus::Status;
    step(m);
    ASSERT_EQ(smtp->messages.size(), 2) << logs();
    const Caught& reply_mail = smtp->messages[0];
    const Caught& status = smtp->messages[1];
    EXPECT_EQ(to_of(reply_mail), "jane.fwd@doe.example");
    EXPECT_EQ(reply_mail.msg.header("Auto-Submitted"), "auto-replied");
    // By then the status reply has readdressed the OutMsg to the owner.
    EXPECT_EQ(status.msg.subject(), "<Sally> Message Sent to jane.fwd@doe.example");
    EXPECT_EQ(status.msg.from().address, kOwner);
    EXPECT_EQ(to_of(status), "jane.fwd@doe.example");
    EXPECT_EQ(status.msg.header("Auto-Submitted"), "auto-replied");
    // Joining and trimming ignores empty lines, so any visible text in the body would fail.
    EXPECT_TRUE(status.msg.body().join("").trimmed().isEmpty());
    EXPECT_TRUE(outbox().isEmpty());

    // Sent to the mobile address itself, it needs no second word.
    smtp->messages.clear();
    settings().me_fwd.clear();
    // `m` is still as it was built above, because the step works on the entry in the outbox and
    // not on the test's object.
    step(m);
    EXPECT_EQ(smtp->messages.size(), 1);
}

// ---- The outbox after the step ----

// Every step is counted twice, after the rules and at its end; only what asks for it is printed.
TEST_F(MailRulesTest, CountsEveryStepAndPrintsOnlyWhatAsksForIt) {
    OutMsg printed = reply();
    // Asks for printing. The held message below carries the same flag but is not printed, since it
    // is not sent.
    printed.print_flag = -1;
    step(printed); // sent, and gone from the outbox
    ASSERT_EQ(smtp->messages.size(), 1) << logs();
    // The id outlives its entry: the message has already left the outbox, but `queued` still knows
    // it.
    EXPECT_EQ(ports.printed, QList<OutboxId>{queued[0]});
    OutMsg held = reply();
    held.status = OutStatus::Hold;
    held.print_flag = -1;
    step(held);
    OutMsg gone = reply();
    gone.status = OutStatus::Delete;
    step(gone);

    EXPECT_EQ(smtp->messages.size(), 1);
    EXPECT_EQ(ports.printed, QList<OutboxId>{queued[0]});
    // All three steps are counted at both points, in the order queued, although only the first
    // message went out.
    EXPECT_EQ(ports.counted_after_rules, queued);
    EXPECT_EQ(ports.counted_after_send, queued);
    // One flag for each step: sent, held, deleted.
    EXPECT_EQ(ports.sent_after_send, (QList<bool>{true, false, false}));
}

// Entries in front of a held one are blanked but keep their place. Three are queued: deleted,
// held, sent. The sent one is cut off the end, the held one stops the cutting, and so the deleted
// one stays as a blank at index 0.
TEST_F(MailRulesTest, CleanupCutsOffDeletedAndBlankedEntriesOnlyFromTheEnd) {
    settings().Ctrl_rules = true;
    OutMsg gone = reply();
    gone.status = OutStatus::Delete;
    OutMsg held = reply();
    held.status = OutStatus::Hold;
    held.msgID = 42;
    // All three are queued before anything is sent, since step() would clean up after each one and
    // the order would not be tested.
    queue(gone);
    queue(held);
    queue(reply());
    mail.process_outbox();
    EXPECT_EQ(smtp->messages.size(), 1);
    ASSERT_EQ(outbox().size(), 2); // a blank in front of the held one
    EXPECT_TRUE(outbox()[0].status == OutStatus::None);
    EXPECT_EQ(outbox()[1].status, OutStatus::Hold);

    // A second pass with nothing to send must neither move the held entry nor touch the blank.
    mail.process_outbox();
    ASSERT_EQ(outbox().size(), 2);
    EXPECT_TRUE(outbox()[0].status == OutStatus::None);

    // Once the held message has gone, nothing protects the blank in front any more, and both are
    // cut off.
    outbox()[1].status = OutStatus::Release;
    mail.process_outbox();
    EXPECT_EQ(smtp->messages.size(), 2);
    EXPECT_TRUE(outbox().isEmpty());
}

TEST_F(MailRulesTest, ProcessAndHoldDeliversNothing) {
    settings().Ctrl_processhold = true;
    settings().Ctrl_processonline = false;
    queue(reply());
    mail.process_outbox();
    // The fixture cleared the trace, so index 0 is the first line of this pass.
    EXPECT_EQ(home.trace().value(0), "MF [begin] msgs(1) count(999999)");
    EXPECT_EQ(home.trace().value(home.trace().size() - 1), "MF [End]");
    EXPECT_TRUE(smtp->messages.isEmpty());
    ASSERT_EQ(outbox().size(), 1);
    // The message keeps its status, so it can still go out in a later pass.
    EXPECT_EQ(outbox()[0].status, OutStatus::Send);
}

// Online processing is off and Ctrl_noprocessing is on, which would stop every message, as the
// NoProcessing rule row shows. The wizard port must override both.
TEST_F(MailRulesTest, WizardPanelSendsEachOutMsgOnceWhateverTheMode) {
    settings().Ctrl_processonline = false;
    settings().Ctrl_noprocessing = true;
    ports.wizard = true;
    queue(reply());
    OutMsg second = reply();
    second.msgto = QStringLiteral("bob@example.com");
    queue(second);
    mail.process_outbox();

    ASSERT_EQ(smtp->messages.size(), 2) << logs();
    EXPECT_EQ(smtp->messages[0].rcpt, QStringList{"ann@example.com"});
    EXPECT_EQ(smtp->messages[1].rcpt, QStringList{"bob@example.com"});
    QStringList mf;
    // Keeps only the lines of the message pass; the trace holds others as well.
    for (const QString& t : home.trace())
        if (t.startsWith(QLatin1String("MF"))) mf.append(t);
    // The four lines one message leaves. They must appear exactly twice between begin and end, so
    // a message handled a second time would show up here even if it was not sent again.
    const QStringList once = {"MF(et)--> do_lag", "MF(et)--> end do_lag", "MF(et)--> sendmail",
                              "MF(et)--> end sendmail"};
    EXPECT_EQ(mf,
              QStringList{"MF [begin] msgs(2) count(0)"} + once + once + QStringList{"MF [End]"});
    EXPECT_TRUE(outbox().isEmpty());
}

// ---- Attachments ----

TEST_F(MailRulesTest, AttachmentsGoOnlyWithAMessageBeingSent) {
    // The directory name contains a blank, so the encoding of blanks is tested on the whole path
    // and not on the file name alone.
    const QString dir = home.home() + QStringLiteral("my files/");
    ASSERT_TRUE(QDir().mkpath(dir));
    QStringList slot_list;
    // Nine files, one for each slot of `attach`. The first has its extension in capitals and must
    // still be recognised as a PDF by its content type.
    for (int i = 1; i <= 9; ++i) {
        const QString path =
            dir + QStringLiteral("Price List %1.%2").arg(i).arg(i == 1 ? "PDF" : "txt");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("file " + QByteArray::number(i));
        // In `attach` a blank is written as '^' and commas separate the slots: "my files/Price
        // List 1.PDF" becomes "my^files/Price^List^1.PDF". replace() changes the string in place,
        // hence the copy.
        slot_list.append(QString(path).replace(u' ', u'^'));
    }
    OutMsg m = reply();
    m.attach = slot_list.join(u',');

    // File clerk mode: the approval request carries the files, and the held message records them.
    settings().Ctrl_fcmode = true;
    step(m);
    ASSERT_EQ(smtp->messages.size(), 1);
    const QList<MailPart>& parts = smtp->messages[0].msg.parts();
    QStringList names, types;
    // The parts also include the text of the request, so only the attachments are collected.
    for (const MailPart& p : parts)
        if (p.is_attachment()) {
            names.append(p.file_name);
            types.append(p.content_type);
        }
    ASSERT_EQ(names.size(), 9);
    EXPECT_EQ(names[0], "Price List 1.PDF");
    EXPECT_EQ(types[0], "application/pdf");
    EXPECT_EQ(types[8], "text/plain");
    ASSERT_EQ(outbox().size(), 1);
    // The list is added to the status text without a separator, and the paths follow each other
    // without one too, their '^' turned back into blanks.
    QString recorded =
        QStringLiteral("ann@example.com, about: Your quote, status: hold_previewAttachments:");
    for (const QString& s : slot_list)
        recorded += QString(s).replace(u'^', u' ');
    EXPECT_EQ(outbox()[0].statusmsg, recorded);

    // Released with the rules off it stays "release", so it goes without them.
    settings().Ctrl_fcmode = false;
    outbox()[0].status = OutStatus::Release;
    mail.send_rules(outbox()[0].id);
    ASSERT_EQ(smtp->messages.size(), 2);
    EXPECT_EQ(smtp->messages[1].rcpt, QStringList{"ann@example.com"});
    for (const MailPart& p : smtp->messages[1].msg.parts())
        EXPECT_FALSE(p.is_attachment()) << qPrintable(p.file_name);
}

// ---- The gateways ----

struct GatewayCase {
    const char* name;
    Gateway kind;
    const char* format;
    const char* pin;
    const char* number;
    // "error" when the number, the PIN or the format is empty.
    const char* result;
    const char* label;
};

void PrintTo(const GatewayCase& c, std::ostream* os) {
    *os << c.name;
}

class GatewayFormatTest : public MailRulesTest,
                          public ::testing::WithParamInterface<GatewayCase> {};

TEST_P(GatewayFormatTest, ExpandsTheTemplate) {
    const GatewayCase& c = GetParam();
    Settings& s = settings();
    // Chooses between the two sets of settings, so one test body serves both gateways.
    const bool sms = c.kind == Gateway::Sms;
    (sms ? s.sms_format : s.fax_format) = c.format;
    (sms ? s.sms_pin : s.fax_pin) = c.pin;
    (sms ? s.sms_gateway : s.Fax_gateway) = "gw@gateway.example";
    // Both gateways get the same three values; the row's kind decides which set is read.
    s.sms_value1 = s.fax_value1 = "v1";
    s.sms_value2 = s.fax_value2 = "v2";
    s.sms_value3 = s.fax_value3 = "v3";
    // Must run before the state is looked at, because this call is what updates the label and the
    // configured flag.
    EXPECT_EQ(mail.expand_gateway_format(c.kind, "DATA", c.number), c.result);
    const GatewayState& g = mail.gateways();
    EXPECT_EQ(sms ? g.sms_status : g.fax_status, c.label);
    // Only the label "On" counts as configured; "Error" does not.
    EXPECT_EQ(sms ? g.sms_configured : g.fax_configured, QLatin1String(c.label) == "On");
}

// '#' stands for the number, P for the PIN, '_' for a blank, 1 to 3 for the values, M for the data
// of an SMS and S for that of a fax; other characters are copied. For a fax, "#_S_M_P" gives
// "5550142 DATA M 99", the M being plain text there, as the S is in the SMS row "S:M". The number
// "statustest" gives an empty result, but the label still becomes "On".
INSTANTIATE_TEST_SUITE_P(
    Formats, GatewayFormatTest,
    ::testing::Values(
        GatewayCase{"NumberPinMessage", Gateway::Sms, "#|P|M", "77", "5550177", "5550177|77|DATA",
                    "On"},
        GatewayCase{"BlanksAndValues", Gateway::Sms, "_1_2_3_", "77", "5550177", " v1 v2 v3 ",
                    "On"},
        GatewayCase{"LowerCaseCopied", Gateway::Sms, "p#m.s", "77", "5550177", "p5550177m.s", "On"},
        GatewayCase{"FaxLetterIsTextForSms", Gateway::Sms, "S:M", "77", "1", "S:DATA", "On"},
        GatewayCase{"FaxData", Gateway::Fax, "#_S_M_P", "99", "5550142", "5550142 DATA M 99", "On"},
        GatewayCase{"StatusTest", Gateway::Sms, "#P", "77", "statustest", "", "On"},
        GatewayCase{"EmptyPin", Gateway::Sms, "#P", "", "5550177", "error", "Error"},
        GatewayCase{"EmptyFormat", Gateway::Fax, "", "99", "5550142", "error", "Error"},
        GatewayCase{"EmptyNumber", Gateway::Sms, "#P", "77", "", "error", "Error"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MailRulesTest, FaxInEmailAsPinModeGoesToTheNumberAtTheGateway) {
    Settings& s = settings();
    s.fax_emailaspin = true;
    s.Fax_gateway = QStringLiteral("fax.example");
    // In this mode there is no template to expand: the result is empty and the label stays
    // "Manual", before the call as after it.
    ASSERT_EQ(mail.gateways().fax_status, "Manual"); // until the first check
    EXPECT_EQ(mail.expand_gateway_format(Gateway::Fax, "x", "5550142"), "");
    EXPECT_EQ(mail.gateways().fax_status, "Manual");

    OutMsg m = reply();
    m.fax_to = QStringLiteral("5550142");
    step(m);
    // The message to Ann comes first, the fax second.
    ASSERT_EQ(smtp->messages.size(), 2) << logs();
    EXPECT_EQ(smtp->messages[1].rcpt, QStringList{"5550142@fax.example"});
    EXPECT_EQ(smtp->messages[1].msg.subject(), "Your quote");
    EXPECT_EQ(s.Fax_gateway, "@fax.example");
    EXPECT_EQ(s.faxcount, "1");
    EXPECT_TRUE(home.trace().contains("#<-- SF [end] mode is (emailaspin)"));

    step(m); // kept with its "@": not put in front twice
    // Two steps with two messages each put the second fax at index 3.
    EXPECT_EQ(smtp->messages.value(3).rcpt, QStringList{"5550142@fax.example"});
    EXPECT_EQ(s.Fax_gateway, "@fax.example");
}

// With a full gateway address the fax goes to that address, and the number moves into the subject:
// "#_S" gives the number, a blank and the OutMsg's own subject. The trace line at the end differs
// from the one in the email-as-PIN mode.
TEST_F(MailRulesTest, FaxGetsTheGatewaySubject) {
    Settings& s = settings();
    s.Fax_gateway = QStringLiteral("fax@gw.example");
    s.fax_format = QStringLiteral("#_S");
    s.fax_pin = QStringLiteral("99");
    OutMsg m = reply();
    m.fax_to = QStringLiteral("5550142");
    step(m);
    ASSERT_EQ(smtp->messages.size(), 2) << logs();
    EXPECT_EQ(smtp->messages[1].rcpt, QStringList{"fax@gw.example"});
    EXPECT_EQ(smtp->messages[1].msg.subject(), "5550142 Your quote");
    EXPECT_TRUE(home.trace().contains("#--> SF [end]"));
}

TEST_F(MailRulesTest, SmsGoesOnlyForAnOutMsgWithoutProblems) {
    const struct {
        const char* errors;
        const char* pin;
        bool sms_sent;
        // The order of the rows matters, as the label lasts from one to the next. The first row
        // proves that problems leave it alone, which shows only while it still has its starting
        // value; the last row turns it "On".
        const char* label;
    } rows[] = {// The label starts at "Error"; a message with problems leaves it as it is.
                {"bad thing", "77", false, "Error"},
                {"", "", false, "Error"},
                {"", "77", true, "On"}};
    for (const auto& r : rows) {
        // Each row counts its own messages, while the label and the SMS counter carry on.
        smtp->messages.clear();
        Settings& s = settings();
        s.sms_gateway = QStringLiteral("sms@gw.example");
        s.sms_format = QStringLiteral("#P:M");
        s.sms_pin = QString::fromLatin1(r.pin);
        OutMsg m = reply();
        m.errors = QString::fromLatin1(r.errors);
        m.sms_to = QStringLiteral("5550177");
        m.sms_text = QStringLiteral("On my way");
        step(m);
        // The OutMsg itself always goes (the rules are off, so problems do not hold it).
        ASSERT_EQ(smtp->messages.size(), r.sms_sent ? 2 : 1) << r.errors << r.pin;
        EXPECT_EQ(smtp->messages[0].rcpt, QStringList{"ann@example.com"});
        // Checked for every row, also for those that send no SMS.
        EXPECT_EQ(mail.gateways().sms_status, r.label);
        if (!r.sms_sent) continue;
        const Caught& sms = smtp->messages[1];
        EXPECT_EQ(sms.rcpt, QStringList{"sms@gw.example"});
        // "#P:M" gives 5550177, then 77, then the colon and the text; the number and the PIN run
        // together because the format puts nothing between them.
        EXPECT_EQ(sms.msg.subject(), "555017777:On my way");
        // Still 1 in the third row, so the two rows before it did not count an SMS.
        EXPECT_EQ(s.SMScount, "1");
    }
}

} // namespace
