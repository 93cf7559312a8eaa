// The mailbox visit and the pass against scripted servers, for the faults a real server will not
// produce on demand. Every case also checks that no CmdMsg is lost: each one got its reply
// accepted, or is still in the mailbox (no committed DELE), or waits in the outbox.
#include "fake_server.h"
#include "mail_fixture.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <memory>

using namespace orv;
using namespace orv::test;

namespace {

// The SMTP side of a script. The conversation is played row by row; the lines of a message
// between DATA and "." are collected instead of matched, since they hold a date and an id. The
// EHLO name is this machine's, so the script sees it as "EHLO client".
class SmtpScript final : public ByteStream {
public:
    explicit SmtpScript(QStringList rows) : script(std::move(rows)) {}

    bool connect(const QString& host, quint16 port, Security security) override {
        return script.connect(host, port, security);
    }
    bool write_line(const QByteArray& line) override {
        if (in_data_) {
            if (line != ".") {
                messages.back() += line + "\r\n";
                return true;
            }
            in_data_ = false;
        }
        const QByteArray l = line.startsWith("EHLO ") ? QByteArray("EHLO client") : line;
        data_asked_ = l == "DATA";
        return script.write_line(l);
    }
    std::optional<QByteArray> read_line() override {
        std::optional<QByteArray> r = script.read_line();
        if (data_asked_ && r && r->startsWith("354")) {
            in_data_ = true;
            messages.append(QByteArray());
        }
        data_asked_ = false;
        return r;
    }
    bool start_tls() override { return script.start_tls(); }
    void close() override { script.close(); }
    bool is_open() const override { return script.is_open(); }
    bool is_encrypted() const override { return script.is_encrypted(); }
    StreamFault fault() const override { return script.fault(); }
    QString error() const override { return script.error(); }

    ScriptedStream script;
    QList<QByteArray> messages; // each message as sent, before dot-stuffing

private:
    bool in_data_ = false;
    bool data_asked_ = false;
};

const QStringList kLogin = {"S: +OK pop.test ready", "C: USER sally", "S: +OK", "C: PASS pop-pw",
                            "S: +OK logged in"};
// The server has no UIDL: every message is fetched at every visit.
const QStringList kNoUidl = {"C: UIDL", "S: -ERR unknown command"};

QStringList operator+(QStringList a, const char* row) {
    a.append(QString::fromUtf8(row));
    return a;
}

// TOP and RETR of message n, which is hello.txt from Jane; RETR ends with `retr_end`.
QStringList fetch(int n, const QStringList& retr_end = {"S: ."}) {
    const QString top = QStringLiteral("C: TOP %1 0").arg(n);
    const QString retr = QStringLiteral("C: RETR %1").arg(n);
    QStringList rows = {top,
                        "S: +OK",
                        "S: From: Jane Doe <jane@doe.example>",
                        "S: Subject: quote " + QString::number(n),
                        "S: .",
                        retr,
                        "S: +OK",
                        "S: From: Jane Doe <jane@doe.example>",
                        "S: Subject: quote " + QString::number(n),
                        "S: Content-Type: text/plain",
                        "S: "};
    QFile f(QStringLiteral(ORVANE_EXAMPLES "/hello.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        rows.append("S: " + line);
    return rows + retr_end;
}

// An SMTP session that takes one message for ann@example.com.
QStringList smtp_accepts_one() {
    return {"S: 220 smtp.test ready",
            "C: EHLO client",
            "S: 250 smtp.test",
            "C: MAIL FROM:<jane@doe.example>",
            "S: 250 ok",
            "C: RCPT TO:<ann@example.com>",
            "S: 250 ok",
            "C: DATA",
            "S: 354 go on",
            "C: .",
            "S: 250 queued",
            "C: QUIT",
            "S: 221 bye"};
}

class MailFaultsTest : public ::testing::Test {
protected:
    MailFaultsTest() {
        home.pop_server(QStringLiteral("pop.test"), 110, QStringLiteral("sally"),
                        QStringLiteral("pop-pw"));
        home.smtp_server(QStringLiteral("smtp.test"), 25, {}, {});
        home.save();
        home.engine->core.logs.sw.log_proc = true;
        clear_logs();
    }

    // The first stream the engine makes is the POP3 one, the second the SMTP one.
    void script(const QStringList& pop_rows, const QStringList& smtp_rows = {}) {
        auto p = std::make_unique<ScriptedStream>(pop_rows);
        auto s = std::make_unique<SmtpScript>(smtp_rows);
        pop = p.get();
        smtp = s.get();
        auto streams = std::make_shared<std::vector<std::unique_ptr<ByteStream>>>();
        streams->push_back(std::move(p));
        streams->push_back(std::move(s));
        home.mail().set_stream_factory(
            [streams, i = std::size_t(0)]() mutable -> std::unique_ptr<ByteStream> {
                return i < streams->size() ? std::move((*streams)[i++]) : nullptr;
            });
    }
    void clear_logs() {
        Logs& l = home.engine->core.logs;
        for (LogList* list : {&l.testmemo, &l.error_memo, &l.dial_text, &l.comm_memo, &l.raw_memo})
            list->clear();
        home.ui.boxes.clear();
        home.ui.record.clear();
    }
    bool pass() {
        const bool go_on = home.mail().get_mail();
        if (go_on) home.mail().process_outbox();
        return go_on;
    }
    const QStringList& proc_log() const { return home.engine->core.logs.comm_memo.lines(); }
    QVector<OutMsg>& outbox() { return home.engine->outbox.entries(); }
    Settings& settings() { return home.settings(); }
    std::string logs() const {
        return ("trace:\n" + home.trace().join('\n') + "\nwarnings:\n" +
                home.warnings().join('\n') + "\nserver:\n" + home.server_log().join('\n') +
                "\nprocess:\n" + proc_log().join('\n'))
            .toStdString();
    }

    MailHome home;
    ScriptedStream* pop = nullptr;
    SmtpScript* smtp = nullptr;
};

// ---- STAT ----

struct StatFault {
    const char* name;
    QStringList rows; // from STAT on
    const char* code;
    const char* warning;
    const char* trace;
    const char* box;
    QStringList proc_tail; // the process log from the STAT reply on
};

class StatFaultTest : public MailFaultsTest, public ::testing::WithParamInterface<StatFault> {};

TEST_P(StatFaultTest, EndsTheVisitWithCheckingOffAndTheConnectionClosed) {
    const StatFault& f = GetParam();
    script(kLogin + f.rows);
    EXPECT_TRUE(home.mail().get_mail()) << logs();

    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_EQ(home.mail().last_code, f.code);
    EXPECT_EQ(home.warnings(), QStringList{f.warning});
    EXPECT_TRUE(home.server_log().contains(f.warning)) << logs();
    EXPECT_TRUE(home.trace().contains(f.trace)) << logs();
    EXPECT_FALSE(home.trace().contains("GM [end] (stat)"));
    EXPECT_EQ(home.ui.boxes, QStringList{f.box});
    EXPECT_FALSE(settings().Ctrl_monitor);
    EXPECT_FALSE(home.mail().pop_connected());
    const QStringList& p = proc_log();
    const qsizetype at = p.indexOf("Action: send STAT msg");
    ASSERT_GE(at, 0) << logs();
    EXPECT_EQ(p.mid(at + 1), f.proc_tail);
}

INSTANTIATE_TEST_SUITE_P(
    Stat, StatFaultTest,
    ::testing::Values(StatFault{"EmptyOk",
                                {"C: STAT", "S: +OK", "C: QUIT", "S: +OK bye"},
                                "GM_e4",
                                "Error: Failed POP Check [invalid reply] [GM_e4]",
                                "GM [error] checkmessages failed [Exit][GM_e4]",
                                "An attempt to check for message has failed [invalid reply] - "
                                "please check your internet connection.",
                                {"Reply: +OK", "Error: pop.checkMessages [invalid reply] [GM_e4]",
                                 "Action: Error pop.disconnect [GM_e4]", "Reply: +OK bye",
                                 "End [at checkmessage error]"}},
                      StatFault{"EmptyLine",
                                {"C: STAT", "S: ", "C: QUIT", "S: +OK bye"},
                                "GM_e4",
                                "Error: Failed POP Check [invalid reply] [GM_e4]",
                                "GM [error] checkmessages failed [Exit][GM_e4]",
                                "An attempt to check for message has failed [invalid reply] - "
                                "please check your internet connection.",
                                {"Reply: ", "Error: pop.checkMessages [invalid reply] [GM_e4]",
                                 "Action: Error pop.disconnect [GM_e4]", "Reply: +OK bye",
                                 "End [at checkmessage error]"}},
                      StatFault{"Refused",
                                {"C: STAT", "S: -ERR mailbox locked", "C: QUIT", "S: +OK bye"},
                                "GM_e5",
                                "Error: Failed POP Check [GM_e5]",
                                "Error: GM exception checkmessages[Exit] [GM_e5]",
                                "An attempt to check for message has failed [exception]- please "
                                "check your internet connection.",
                                {"Reply: -ERR mailbox locked", "Exception: pop.checkMessages",
                                 "Action: Exception pop.disconnect", "Reply: +OK bye",
                                 "End [at checkmessage exception]"}},
                      StatFault{"Dropped",
                                {"C: STAT", "DROP"},
                                "GM_e5",
                                "Error: Failed POP Check [GM_e5]",
                                "Error: GM exception checkmessages[Exit] [GM_e5]",
                                "An attempt to check for message has failed [exception]- please "
                                "check your internet connection.",
                                {"Reply: +OK logged in", "Exception: pop.checkMessages",
                                 "Action: Exception pop.disconnect", "Reply: +OK logged in",
                                 "End [at checkmessage exception]"}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- RETR ----

struct RetrFault {
    const char* name;
    QStringList retr_end; // how message 1's RETR ends, and what follows
    bool result;
    QStringList warnings;
    QStringList traces;
    QStringList boxes;
    QStringList proc_tail; // the process log from the RETR of message 1 on
};

class RetrFaultTest : public MailFaultsTest, public ::testing::WithParamInterface<RetrFault> {};

// Two messages: 2 is answered and marked deleted, then fetching 1 fails. Neither is lost: 2's
// reply waits in the outbox (its DELE is never committed, so it is also still on the server), 1
// is still on the server.
TEST_P(RetrFaultTest, StopsTheVisitAndLosesNoCmdMsg) {
    const RetrFault& f = GetParam();
    QStringList rows =
        kLogin + "C: STAT" + "S: +OK 2 900" + kNoUidl + fetch(2) + "C: DELE 2" + "S: +OK";
    rows +=
        QStringList{"C: TOP 1 0", "S: +OK", "S: Subject: one", "S: .", "C: RETR 1"} + f.retr_end;
    script(rows);
    EXPECT_EQ(home.mail().get_mail(), f.result) << logs();

    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_FALSE(pop->wrote_containing("DELE 1"));
    EXPECT_EQ(home.warnings(), f.warnings);
    for (const QString& t : f.traces)
        EXPECT_TRUE(home.trace().contains(t)) << qPrintable(t) << "\n" << logs();
    EXPECT_FALSE(home.trace().contains("GM [end] (process)"));
    EXPECT_EQ(home.ui.boxes, f.boxes);
    EXPECT_FALSE(settings().Ctrl_monitor);
    const QStringList& p = proc_log();
    EXPECT_EQ(p.mid(p.indexOf("Action: Retrieve msg [1]")), f.proc_tail);
    EXPECT_FALSE(home.mail().pop_connected());
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].msgto, "ann@example.com");
    EXPECT_EQ(outbox()[0].status, "send");
}

const QStringList kE6Warnings = {"Error: Failed POP Retrieve [GM_e6]"};
const char* const kE6Box =
    "An attempt to retrieve a message has failed - please check your internet connections.";
const char* const kE7Box =
    "An attempt to disconnect from POP server has failed - please check your internet connection.";

INSTANTIATE_TEST_SUITE_P(
    Retr, RetrFaultTest,
    ::testing::Values(
        // A dropped connection is closed already: the disconnect after it cannot fail.
        RetrFault{"DroppedMidMessage",
                  {"S: +OK", "S: From: Jane Doe <jane@doe.example>", "DROP"},
                  false,
                  kE6Warnings,
                  {"GM exception on POP retrieve [Exit] [GM_e6]"},
                  {kE6Box},
                  {"Action: Retrieve msg [1]", "Reply: +OK", "Exception: pop.Retrieve [GM_e6]",
                   "Action: Exception disconnect", "Reply: +OK", "End [at exception disconnect2]"}},
        RetrFault{"RefusedThenQuitDropped",
                  {"S: -ERR no such message", "C: QUIT", "DROP"},
                  true,
                  {"Error: Failed POP Retrieve [GM_e6]", "Error: Failed POP Disconnect [GM_e7]"},
                  {"GM exception on POP retrieve [Exit] [GM_e6]",
                   "GM exception POP disconnect [Exit] [GM_e7]"},
                  {kE6Box, kE7Box},
                  {"Action: Retrieve msg [1]", "Reply: -ERR no such message",
                   "Exception: pop.Retrieve [GM_e6]", "Action: Exception disconnect",
                   "Reply: -ERR no such message", "Exception: pop.disconnect failed [GM_e7]",
                   "End [at exception disconnect1]"}},
        RetrFault{
            "RefusedThenQuitRefused",
            {"S: -ERR no such message", "C: QUIT", "S: -ERR some deleted messages not removed"},
            true,
            {"Error: Failed POP Retrieve [GM_e6]", "Error: Failed POP Disconnect [GM_e7]"},
            {"GM exception on POP retrieve [Exit] [GM_e6]",
             "GM exception POP disconnect [Exit] [GM_e7]"},
            {kE6Box, kE7Box},
            {"Action: Retrieve msg [1]", "Reply: -ERR no such message",
             "Exception: pop.Retrieve [GM_e6]", "Action: Exception disconnect",
             "Reply: -ERR some deleted messages not removed",
             "Exception: pop.disconnect failed [GM_e7]", "End [at exception disconnect1]"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MailFaultsTest, FailedDisconnectAfterAFailedFetchIsLoggedAsGM_e7) {
    script(kLogin + "C: STAT" + "S: +OK 1 300" + kNoUidl + "C: TOP 1 0" +
           "S: -ERR no such message" + "C: QUIT" + "DROP");
    EXPECT_TRUE(home.mail().get_mail());
    EXPECT_EQ(home.mail().last_code, "GM_e7");
    const QStringList& p = proc_log();
    const qsizetype at = p.indexOf("Exception: pop.Retrieve [GM_e6]");
    ASSERT_GE(at, 0) << logs();
    EXPECT_EQ(p.mid(at), (QStringList{"Exception: pop.Retrieve [GM_e6]",
                                      "Action: Exception disconnect", "Reply: -ERR no such message",
                                      "Exception: pop.disconnect failed [GM_e7]",
                                      "End [at exception disconnect1]"}));
}

// ---- DELE ----

TEST_F(MailFaultsTest, RefusedDeleteIsReportedAndTheLoopGoesOn) {
    const QStringList uidl = {"C: UIDL", "S: +OK", "S: 1 uid-a", "S: 2 uid-b", "S: ."};
    // The next visit: message 2 is still there; it is deleted again, not answered again.
    const QStringList visit2 = kLogin + "C: STAT" + "S: +OK 1 400" + "C: UIDL" + "S: +OK" +
                               "S: 1 uid-b" + "S: ." + "C: DELE 1" + "S: +OK" + "C: QUIT" +
                               "S: +OK bye";
    script(kLogin + "C: STAT" + "S: +OK 2 900" + uidl + fetch(2) + "C: DELE 2" +
           "S: -ERR cannot delete" + fetch(1) + "C: DELE 1" + "S: +OK" + "C: QUIT" + "S: +OK bye" +
           visit2);
    settings().Ctrl_processhold = true; // the pass sends nothing, but ends the connection
    settings().Ctrl_processonline = false;
    EXPECT_TRUE(home.mail().get_mail()) << logs();

    EXPECT_EQ(home.mail().last_code, "GM_e8");
    EXPECT_EQ(home.warnings(), QStringList{"Error: Failed POP Msg Delete [GM_e8]"});
    EXPECT_TRUE(home.trace().contains("Error: exception POP msg delete [GM_e8]"));
    EXPECT_TRUE(home.trace().contains("GM [end] (process)"));
    EXPECT_TRUE(home.ui.boxes.isEmpty());
    EXPECT_TRUE(settings().Ctrl_monitor);
    EXPECT_TRUE(home.mail().pop_connected());
    const QStringList& p = proc_log();
    const qsizetype at = p.indexOf("Action: Delete msg [2]");
    ASSERT_GE(at, 0) << logs();
    EXPECT_EQ(p.mid(at, 4), (QStringList{"Action: Delete msg [2]", "Reply: -ERR cannot delete",
                                         "Exception: pop.delete failed [GM_e8]",
                                         "Action: Retrieve msg header [1]"}));
    EXPECT_EQ(outbox().size(), 2); // both answered

    home.mail().process_outbox();
    EXPECT_TRUE(home.mail().get_mail()) << logs();
    home.mail().process_outbox();
    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_EQ(outbox().size(), 2); // once each
}

// ---- SMTP ----

struct SmtpFault {
    const char* name;
    QStringList first_session;
    const char* code;
    const char* warning;
    const char* trace;
    const char* box;
};

class SmtpFaultTest : public MailFaultsTest, public ::testing::WithParamInterface<SmtpFault> {};

// The reply the server did not take stays "send" and goes out at the next pass, once.
TEST_P(SmtpFaultTest, KeepsTheReplyForTheNextPass) {
    const SmtpFault& f = GetParam();
    const QStringList visit2 = kLogin + "C: STAT" + "S: +OK 0 0" + "C: QUIT" + "S: +OK bye";
    script(kLogin + "C: STAT" + "S: +OK 1 400" + kNoUidl + fetch(1) + "C: DELE 1" + "S: +OK" +
               "C: QUIT" + "S: +OK bye" + visit2,
           f.first_session + smtp_accepts_one());

    EXPECT_TRUE(pass()) << logs();
    EXPECT_EQ(home.mail().last_code, f.code);
    EXPECT_EQ(home.warnings(), QStringList{f.warning});
    EXPECT_TRUE(home.trace().contains(f.trace)) << logs();
    EXPECT_EQ(home.ui.boxes, QStringList{f.box});
    ASSERT_EQ(outbox().size(), 1);
    EXPECT_EQ(outbox()[0].status, "send");
    EXPECT_EQ(outbox()[0].msgto, "ann@example.com");
    EXPECT_TRUE(smtp->messages.isEmpty());
    EXPECT_TRUE(home.trace().contains("MF [End]"));

    home.mail().clear_last_code();
    clear_logs();
    EXPECT_TRUE(pass()) << logs();
    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_SCRIPT_DONE(smtp->script);
    EXPECT_TRUE(home.warnings().isEmpty()) << logs();
    ASSERT_EQ(smtp->messages.size(), 1);
    EXPECT_TRUE(smtp->messages[0].contains("Subject: Your Quote")) << smtp->messages[0].constData();
    EXPECT_TRUE(outbox().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Smtp, SmtpFaultTest,
    ::testing::Values(
        SmtpFault{
            "ConnectRefused",
            {"REFUSE"},
            "SS1",
            "Warning: Failed SMTP connection [SS1]",
            "SS--> SMTP error1 (connect)[Exit] [SS1]",
            "An attempt to connect to SMTP server has failed - please check your server settings."},
        SmtpFault{"RecipientRefused",
                  {"S: 220 smtp.test ready", "C: EHLO client", "S: 250 smtp.test",
                   "C: MAIL FROM:<jane@doe.example>", "S: 250 ok", "C: RCPT TO:<ann@example.com>",
                   "S: 550 no such user here", "C: RSET", "S: 250 reset", "C: QUIT", "S: 221 bye"},
                  "SS2",
                  "Warning: Failed SMTP send [SS2]",
                  "SS--> SMTP error2 (send)[Exit] [SS2]",
                  "An attempt to send a message to SMTP server has failed - please check your "
                  "server settings."}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- A server that stalls ----

struct Stall {
    const char* name;
    QStringList answers; // what the server answers, line by line, before it goes quiet
    bool result;
    const char* code;
};

class StallTest : public MailFaultsTest, public ::testing::WithParamInterface<Stall> {};

// A real socket, so the wait is the stream's own: the window's timers keep firing during it.
TEST_P(StallTest, EndsWithItsCodeAndKeepsTheEventLoopRunning) {
    const Stall& f = GetParam();
    LoopbackServer server;
    ASSERT_TRUE(server.isListening());
    const QList<QByteArray> answers = [&] {
        QList<QByteArray> a;
        for (const QString& s : f.answers)
            a.append(s.toUtf8() + "\r\n");
        return a;
    }();
    if (!answers.isEmpty()) server.greeting = answers.first();
    server.on_line = [&answers, n = qsizetype(1)](LoopbackServer& s, const QByteArray&) mutable {
        if (n < answers.size()) s.send(answers[n++]);
    };
    home.pop_server(QStringLiteral("127.0.0.1"), server.serverPort(), QStringLiteral("sally"),
                    QStringLiteral("pop-pw"));
    home.mail().timeouts = {2000, 300};
    home.mail().set_stream_factory({});
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);

    EXPECT_EQ(home.mail().get_mail(), f.result) << logs();
    EXPECT_EQ(home.mail().last_code, f.code) << logs();
    EXPECT_GE(ticks, 5);
    EXPECT_FALSE(settings().Ctrl_monitor);
    EXPECT_FALSE(home.mail().pop_connected());
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StallTest,
    ::testing::Values(Stall{"AtGreeting", {}, true, "GM_e3"},
                      Stall{"AtStat", {"+OK ready", "+OK", "+OK in"}, true, "GM_e5"},
                      Stall{"AtRetr",
                            {"+OK ready", "+OK", "+OK in", "+OK 1 100", "-ERR no UIDL",
                             "+OK\r\nSubject: x\r\n."},
                            false,
                            "GM_e6"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- The normal edges of a visit ----

TEST_F(MailFaultsTest, EmptyMailboxLeavesTheConnectionOpen) {
    script(kLogin + "C: STAT" + "S: +OK 0 0");
    EXPECT_TRUE(home.mail().get_mail());

    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_EQ(home.trace(),
              (QStringList{"GM [begin]", "GM [begin] (popconn)", "GM [do] (pop.connect)",
                           "GM [end] (popconn)", "GM [begin] (stat)", "GM [end] (stat)",
                           "GM [begin] (process)", "GM [end] (process)", "GM [end]"}));
    EXPECT_EQ(home.server_log(), (QStringList{"POP access attempt (server)", "host: pop.test",
                                              "account: sally", "message count: 0"}));
    QStringList p = proc_log();
    ASSERT_FALSE(p.isEmpty());
    EXPECT_TRUE(QRegularExpression("^---POP3 Attempt @.+---$").match(p.takeFirst()).hasMatch());
    EXPECT_EQ(p, (QStringList{"Begin", "Host: pop.test", "UserID: sally", "Port: 110",
                              "Check: Assistant Account", "Action: Connect", "Reply: +OK logged in",
                              "Action: send STAT msg", "Reply: +OK 0 0", "End"}));
    EXPECT_TRUE(home.warnings().isEmpty());
    EXPECT_TRUE(home.mail().pop_connected());
    EXPECT_TRUE(home.engine->core.flags.busy);
    EXPECT_EQ(home.engine->core.last_module, "Get Mail [end]");
    home.mail().close_connections();
}

TEST_F(MailFaultsTest, MonitorSwitchOffConnectsToNothing) {
    settings().ctrl_agentmonitor = false;
    script({});
    EXPECT_TRUE(home.mail().get_mail());
    EXPECT_EQ(pop->connects, 0);
    EXPECT_EQ(home.trace(), QStringList{"GM [begin]"});
    EXPECT_TRUE(settings().Ctrl_monitor);
}

class MissingPopSettingTest : public MailFaultsTest, public ::testing::WithParamInterface<int> {};

TEST_P(MissingPopSettingTest, OpensTheServerPanelAndTurnsCheckingOff) {
    Settings& s = settings();
    QString* fields[] = {&s.POP_host, &s.POP_port, &s.POP_userID, &s.pop_password};
    fields[GetParam()]->clear();
    s.support_popupmsgs = false; // the box is shown whatever the pop-up setting
    script({});

    EXPECT_FALSE(home.mail().get_mail());
    const QString line = QStringLiteral("Warning: Missing POP server settings [GM_e2]");
    EXPECT_EQ(home.warnings(), QStringList{line});
    EXPECT_EQ(home.server_log(), QStringList{line});
    EXPECT_EQ(home.trace(),
              (QStringList{"GM [begin]", line, "GM [exit] (missing server settings)"}));
    EXPECT_EQ(home.ui.boxes,
              QStringList{"Some or all of your POP server setup data has not been entered"});
    EXPECT_TRUE(home.ui.record.contains("open panel 2")) << qPrintable(home.ui.record.join('\n'));
    EXPECT_FALSE(s.Ctrl_monitor);
    EXPECT_EQ(pop->connects, 0);
    EXPECT_FALSE(home.engine->core.flags.busy);
}

INSTANTIATE_TEST_SUITE_P(Each, MissingPopSettingTest, ::testing::Values(0, 1, 2, 3));

TEST_F(MailFaultsTest, WatchVisitWithoutItsSettingsTurnsTheWatchOff) {
    Settings& s = settings();
    s.watch_enabled = true;
    s.watch_server = QStringLiteral("watch.test");
    s.watch_add1 = QStringLiteral("jane");
    s.watch_pass.clear();
    home.mail().watch_ready = true;
    script({});

    EXPECT_FALSE(home.mail().get_mail(QStringLiteral("watch")));
    const QString line = QStringLiteral("Warning: missing Watch settings [GM_e1]");
    EXPECT_EQ(home.warnings(), QStringList{line});
    EXPECT_EQ(home.server_log(), QStringList{line});
    EXPECT_EQ(home.trace(), (QStringList{"GM [begin]", line}));
    EXPECT_FALSE(s.watch_enabled);
    EXPECT_FALSE(home.mail().watch_ready);
    EXPECT_TRUE(s.Ctrl_monitor);
    EXPECT_EQ(pop->connects, 0);

    clear_logs();
    EXPECT_FALSE(home.mail().get_mail(QStringLiteral("watch")));
    EXPECT_EQ(home.server_log(), QStringList{"Note: Watch disabled"});
    EXPECT_EQ(home.trace(), (QStringList{"GM [begin]", "GM [exit] (no watch)"}));
    EXPECT_EQ(proc_log().value(proc_log().size() - 1), "End [**no watch defined**]");
    EXPECT_EQ(pop->connects, 0);
}

// ---- The cycle driver's handling of one Assistant ----

TEST_F(MailFaultsTest, ReplyQueuedBeforeAFailedFetchGoesOutInTheSameHandling) {
    // Message 2 is answered and deleted; fetching message 1 fails and the visit ends with QUIT,
    // which commits the deletion: the reply must not wait for a later pass.
    script(kLogin + "C: STAT" + "S: +OK 2 900" + kNoUidl + fetch(2) + "C: DELE 2" + "S: +OK" + "C: TOP 1 0" +
               "S: -ERR no such message" + "C: QUIT" + "S: +OK bye",
           smtp_accepts_one());
    home.engine->cycle.HMT();
    EXPECT_EQ(home.mail().last_code, "GM_e6");
    EXPECT_TRUE(home.trace().contains("HMT <-- GM [false - is an error!]")) << logs();
    EXPECT_SCRIPT_DONE(*pop);
    EXPECT_SCRIPT_DONE(smtp->script);
    EXPECT_EQ(smtp->messages.size(), 1);
}

} // namespace
