// The e-mail engine self-test against the real Dovecot and aiosmtpd, reached as a new owner
// reaches it: through the install wizard's pages on a new data home. The loop-back CmdMsg goes
// out through the SMTP server, comes back in the Assistant's mailbox, and the next mail pass
// answers it and completes the test.
#include "setup/installer.h"

#include "../assist/fake_connections.h"
#include "../mail/printers.h"
#include "core/ini.h"
#include "mail/incoming_message.h"
#include "servers.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

using namespace orv;
using namespace orv::test;

namespace {

using Row = SelfTestRows::Row;
using Status = SelfTestRows::Status;
using Connection = SelfTestRows::Connection;

const QString kOffice = QStringLiteral("jane@doe.example");
const QString kMobile = QStringLiteral("jane.mobile@doe.example");
const QString kSally = QStringLiteral("sally@doe.example");

// The engine on a new data home with the set-up layer over it, as the window builds them.
class SetupHome {
public:
    SetupHome() {
        DataHome(tmp.path()).ensure(nullptr);
        engine = std::make_unique<TestEngine>(DataHome(tmp.path()), ui, state.ports(),
                                              fake_connections(dialer, watcher));
        engine->apply_system_changes = false;
        engine->FormCreate();
        engine->error_handler.installed = true;
        engine->mail.socket_streams().timeouts = {5000, 5000};
        installer = std::make_unique<Installer>(engine->doors(), state);
    }

    Wizard& wizard() { return installer->wizard; }
    SelfTest& self_test() { return installer->self_test; }
    const SelfTestRows& rows() const { return state.rows; }
    Settings& settings() { return engine->settings; }
    const QStringList& warnings() const { return engine->core.logs.error_memo.lines(); }

    void fill(const QStringList& fields) {
        for (int i = 0; i < int(fields.size()); ++i)
            wizard().set_field(i, fields[i]);
    }

    QString value(const QString& section, const QString& key) {
        IniFile ini;
        EXPECT_TRUE(ini.load(tmp.path() + QStringLiteral("/0A5.adf")));
        return ini.value(section, key);
    }

    QTemporaryDir tmp;
    RecordingUi ui;
    FakeDialer* dialer = nullptr;
    FakeWatcher* watcher = nullptr;
    SetupState state;
    std::unique_ptr<TestEngine> engine;
    std::unique_ptr<Installer> installer;
};

QString header(const SmtpMessage& m, const QByteArray& name) {
    return IncomingMessage(m.bytes).header(name);
}

QStringList body(const SmtpMessage& m) {
    QStringList lines = IncomingMessage(m.bytes).body();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class SelfTestServers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pop.add_user(QStringLiteral("sally"), QStringLiteral("pop-sally-1")));
        ORV_START_OR_SKIP(pop);
        ORV_START_OR_SKIP(smtp);
    }

    // The wizard's pages as the owner fills them, up to the self-test of the device page.
    void walk_to_self_test(SetupHome& h, const QString& smtp_host = QStringLiteral("127.0.0.1")) {
        Wizard& w = h.wizard();
        w.open_on_first_run();
        w.accept_terms();
        h.fill({QStringLiteral("Jane Doe"), kOffice, kMobile});
        w.next();
        h.fill({QStringLiteral("Sally"), kSally, QStringLiteral("1234")});
        w.next();
        h.fill({QStringLiteral("127.0.0.1"), QString::number(pop.port()), QStringLiteral("sally"),
                QStringLiteral("pop-sally-1")});
        w.set_security(QStringLiteral("None"));
        w.set_option(true);
        w.next();
        h.fill({smtp_host, QString::number(smtp.port()), smtp.user(), smtp.password()});
        w.set_security(QStringLiteral("None"));
        w.set_option(true);
        w.next();
        w.set_device(Wizard::Device::Pc);
        w.next();
        ASSERT_TRUE(h.state.self_test_shown());
        ASSERT_EQ(w.shown_step(), 6);
        ASSERT_FALSE(w.next_shown());
    }

    Dovecot pop;
    SmtpSink smtp;
};

TEST_F(SelfTestServers, TheLoopBackCmdMsgIsAnsweredAndCompletesTheTest) {
    SetupHome h;
    walk_to_self_test(h);
    EXPECT_EQ(h.rows().connection, Connection::Ready);

    h.self_test().run_engine_test();
    EXPECT_TRUE(h.ui.boxes.isEmpty()) << qPrintable(h.ui.boxes.join('\n'));
    const QList<SmtpMessage> sent = smtp.messages();
    ASSERT_EQ(sent.size(), 3) << qPrintable(h.warnings().join('\n'));
    const QStringList to{kMobile, kOffice, kSally};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(sent[i].recipients, QStringList{to[i]});
        EXPECT_EQ(sent[i].from, kSally);
        EXPECT_EQ(sent[i].login, smtp.user());
        EXPECT_EQ(header(sent[i], "Subject"), QStringLiteral("Orvane test message #%1").arg(i + 1));
    }
    EXPECT_EQ(body(sent[0]), QStringList{"Your mobile email address is okay"});
    EXPECT_EQ(body(sent[2]), QStringList({"Sally", "1234", "ov! etest", "end"}));
    // No remote test Assistant is set up: the fourth message is left out, and the owner told.
    EXPECT_TRUE(h.rows().note.startsWith("Message #4 was not sent")) << qPrintable(h.rows().note);
    EXPECT_EQ(h.rows().status_text(Row::Smtp), "(completed)");
    EXPECT_EQ(h.rows().status_text(Row::Pop3), "(waiting for loop back msg.)");
    EXPECT_TRUE(h.rows().line(Row::Pop3).highlighted);
    const QStringList& server_log = h.engine->core.logs.dial_text.lines();
    for (const char* line : {"Sent test1", "Sent test2", "Sent test3", "To: Undisclosed"})
        EXPECT_TRUE(server_log.contains(QLatin1String(line))) << line;

    // The next mail cycle comes within a minute and reads the mailbox.
    const Settings& s = h.settings();
    EXPECT_TRUE(s.Ctrl_monitor && s.ctrl_agentmonitor && s.Ctrl_processonline && s.Ctrl_rules &&
                s.ctrl_errors);
    EXPECT_EQ(s.Ctrl_combo, 0);
    EXPECT_TRUE(h.engine->task_timer.isActive());
    h.engine->task_timer.stop();

    // The mail system delivers the loop-back message to the Assistant's mailbox.
    ASSERT_TRUE(pop.deliver(QStringLiteral("sally"), sent[2].bytes));
    smtp.clear_messages();
    EXPECT_EQ(h.engine->mail_pass_once(), QString()) << qPrintable(h.warnings().join('\n'));

    const QList<SmtpMessage> answers = smtp.messages();
    ASSERT_EQ(answers.size(), 1) << qPrintable(h.warnings().join('\n'));
    EXPECT_EQ(answers[0].recipients, QStringList{kMobile});
    EXPECT_EQ(header(answers[0], "Subject"), "Orvane Assistant Sally signing in");
    EXPECT_EQ(body(answers[0]).value(0), "Hi Jane,");
    EXPECT_EQ(pop.mailbox_count(QStringLiteral("sally")), 0);
    EXPECT_EQ(h.rows().status_text(Row::Pop3), "(received)");
    EXPECT_EQ(h.rows().status_text(Row::Generation), "(completed)");
    EXPECT_EQ(h.rows().status_text(Row::Parlix), "(completed)");
    EXPECT_FALSE(h.state.self_test_shown());
    EXPECT_EQ(h.state.completed_note(), SetupState::completion_text());
    EXPECT_TRUE(h.wizard().next_shown());

    // The next steps, then the finish: everything saved, checking running.
    h.wizard().next();
    h.wizard().next();
    EXPECT_FALSE(h.wizard().open());
    EXPECT_TRUE(h.engine->task_timer.isActive());
    EXPECT_EQ(h.value("SYS", "username"), "Jane_Doe");
    EXPECT_EQ(h.value("SYS", "agentmail"), kSally);
    EXPECT_EQ(h.value("Pop3", "ServerName"), "127.0.0.1");
}

TEST_F(SelfTestServers, TheRemoteTestAssistantGetsTheFourthMessage) {
    SetupHome h;
    Settings& s = h.settings();
    s.support_etestmail = QStringLiteral("guide@orvane.example");
    s.support_etestname = QStringLiteral("Guide");
    s.support_etestcode = QStringLiteral("77");
    h.engine->data_file.SCFG();
    walk_to_self_test(h);
    h.self_test().run_engine_test();
    // Twice: each run sends its messages again and empties the warnings list.
    h.engine->core.warn(QStringLiteral("Warning: an earlier one [XX1]"));
    h.self_test().mirror_test_warnings();
    EXPECT_EQ(h.rows().warnings, QStringList{"Warning: an earlier one [XX1]"});
    h.self_test().run_engine_test();
    EXPECT_TRUE(h.rows().warnings.isEmpty());

    const QList<SmtpMessage> sent = smtp.messages();
    ASSERT_EQ(sent.size(), 8) << qPrintable(h.warnings().join('\n'));
    EXPECT_EQ(sent[3].recipients, QStringList{"guide@orvane.example"});
    EXPECT_EQ(header(sent[3], "Subject"), "Orvane test message #4");
    EXPECT_EQ(
        body(sent[3]),
        QStringList({"Guide", "77", "reply", "email Jane Doe <jane@doe.example>",
                     "about Orvane Assist Additional Set-up Information", "do orvane", "end"}));
    EXPECT_TRUE(h.rows().note.isEmpty());
}

// What stops the test before or while it sends, and what the owner is told.
struct Fault {
    const char* name;
    std::function<void(SetupHome&, SmtpSink&)> arrange;
    QString box; // the box the owner gets; empty for none
    int sent;    // messages the server took
    bool warned; // a coded warning says why
};
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class SelfTestFaults : public SelfTestServers, public ::testing::WithParamInterface<Fault> {};

TEST_P(SelfTestFaults, StopTheTestAndSayWhy) {
    const Fault& f = GetParam();
    SetupHome h;
    walk_to_self_test(h);
    f.arrange(h, smtp);
    h.self_test().run_engine_test();
    EXPECT_EQ(h.ui.boxes.join('\n'), f.box);
    EXPECT_EQ(smtp.message_count(), f.sent);
    const bool warned = !h.warnings().filter(QStringLiteral("[ET1]")).isEmpty();
    EXPECT_EQ(warned, f.warned) << qPrintable(h.warnings().join('\n'));
    if (f.warned) {
        EXPECT_EQ(h.rows().connection, Connection::Stopped);
        EXPECT_EQ(h.rows().status_text(Row::Smtp), "*");
    }
    // Nothing was switched on for a cycle that has nothing to read.
    EXPECT_FALSE(h.settings().Ctrl_monitor);
    EXPECT_FALSE(h.wizard().next_shown());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelfTestFaults,
    ::testing::Values(Fault{"Offline", [](SetupHome& h, SmtpSink&) { h.watcher->up = false; },
                            SelfTest::offline_text(), 0, false},
                      Fault{"MissingSettings",
                            [](SetupHome& h, SmtpSink&) {
                                h.settings().me_mobile.clear();
                                h.engine->data_file.SCFG();
                            },
                            SelfTest::missing_text(), 0, false},
                      Fault{"WrongSmtpPassword",
                            [](SetupHome& h, SmtpSink&) { h.settings().SMTP_password = "wrong"; },
                            {},
                            0,
                            true},
                      Fault{"OfficeAddressRefused",
                            [](SetupHome&, SmtpSink& s) { s.set_refused({kOffice}); },
                            {},
                            1,
                            true}),
    [](const ::testing::TestParamInfo<Fault>& c) { return std::string(c.param.name); });

TEST_F(SelfTestServers, AMailboxVisitThatFailsLeavesTheTestWaiting) {
    SetupHome h;
    walk_to_self_test(h);
    h.self_test().run_engine_test();
    h.engine->task_timer.stop();
    h.settings().pop_password = QStringLiteral("wrong");
    h.engine->data_file.SCFG();
    h.engine->mail_pass_once();
    EXPECT_EQ(h.rows().status_text(Row::Pop3), "(waiting for loop back msg.)");
    EXPECT_TRUE(h.state.self_test_shown());
    EXPECT_FALSE(h.wizard().next_shown());
}

// The warnings list follows the warning log while the group is shown: one line leaves the rows
// as they are, a second stops the display.
TEST(SelfTestWarnings, ASecondWarningLineStopsTheDisplay) {
    SetupHome h;
    h.engine->core.warn(QStringLiteral("Warning: before the test [XX1]"));
    h.self_test().open();
    h.state.rows.set(Row::Pop3, Status::WaitingLoopBack);
    h.self_test().mirror_test_warnings();
    EXPECT_TRUE(h.rows().warnings.isEmpty()); // what came before the group is not the test's
    h.engine->core.warn(QStringLiteral("Warning: Failed POP connection [GM_e3]"));
    h.self_test().mirror_test_warnings();
    EXPECT_EQ(h.rows().warnings, QStringList{"Warning: Failed POP connection [GM_e3]"});
    EXPECT_EQ(h.rows().status_text(Row::Pop3), "(waiting for loop back msg.)");
    h.engine->core.warn(QStringLiteral("Error: Failed POP Check [GM_e5]"));
    h.self_test().mirror_test_warnings();
    EXPECT_EQ(h.rows().connection, Connection::Stopped);
    EXPECT_EQ(h.rows().connection_text(), "(testing has been stopped)");
    EXPECT_EQ(h.rows().status_text(Row::Pop3), "*");
    // "Clear Warning Log": what comes after is new.
    h.engine->core.logs.error_memo.clear();
    h.engine->core.warn(QStringLiteral("Warning: again [XX2]"));
    h.self_test().mirror_test_warnings();
    EXPECT_EQ(h.rows().warnings, QStringList{"Warning: again [XX2]"});
}

} // namespace
