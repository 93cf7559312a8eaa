// The status area: the clock, the status line and the dial-up lines follow the schedule and the
// cycle.
#include "../mail/fake_server.h"
#include "fixture.h"

#include "core/clock.h"
#include "ui/clock_face.h"
#include "ui/status_area.h"

#include <QLabel>
#include <QTest>
#include <QTimeZone>

namespace orv::ui::test {
namespace {

using MainWindow = WindowFixture;

TEST_F(MainWindow, ClockStatusAndCaptionFollowTheScheduleAndTheCycle) {
    engine.apply_system_changes = false;
    clock::set_fixed(QDateTime(QDate(2026, 12, 21), QTime(10, 58, 20), QTimeZone::utc()));
    engine.FormCreate();
    engine.settings.Ctrl_combo = 1;
    engine.schedule.SCHK();
    ClockFace* face = child<ClockFace>("status_clock");
    EXPECT_EQ(face->next_check(), "11:03");
    engine.task_tick();
    EXPECT_EQ(face->time(), QTime(10, 58, 20));
    EXPECT_EQ(child<QLabel>("Sys_scroll")->text(), "...Idle - Monitoring Disabled...");
    // A fresh home lacks the owner's data: the status line says so.
    engine.settings.Ctrl_monitor = true;
    engine.task_tick();
    EXPECT_TRUE(child<QLabel>("Sys_scroll")
                    ->text()
                    .startsWith("Checking is currently disabled due to missing data in:"))
        << qPrintable(child<QLabel>("Sys_scroll")->text());

    engine.displays.working = true;
    engine.displays.publish();
    EXPECT_EQ(window.windowTitle(), "Orvane [working...]");
    engine.displays.working = false;
    engine.displays.publish();
    EXPECT_EQ(window.windowTitle(), "Orvane Assist");

    // A click on the clock reads now: the check starts and the status line says so.
    engine.reactions.set_processonline(engine.settings, true);
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_TRUE(engine.cycle_state.working());
    EXPECT_EQ(child<QLabel>("Sys_scroll")->text(), "...Connecting...");
    EXPECT_TRUE(engine.displays.clock_panel_shown);
    clock::set_fixed(std::nullopt);
}

TEST_F(MainWindow, DialupLinesShowTheEntrysStateAndError) {
    engine.apply_system_changes = false;
    engine.FormCreate();
    Settings& s = engine.settings;
    s.Server_DSL = false;
    s.dialup_mode = true;
    s.Server_connect = 0;
    dialer->error = 678;
    window.show();
    engine.task_tick();
    EXPECT_TRUE(child<QLabel>("clk_dialstate")->isVisible());
    EXPECT_EQ(child<QLabel>("clk_dialstate")->text(), "Disconnected");
    EXPECT_EQ(child<QLabel>("clk_stateerr")->text(), "678");
    EXPECT_TRUE(engine.core.logs.error_memo.lines().contains(
        "Warning: Dialup Error [There is no answer] [TT1]"));
}

// The status area after passes against a scripted server: a failed visit and a failed send stay
// in sight (the state, the failure in words, its time), with pop-ups off, until a pass runs
// through; a pass shows the Assistant it serves and how far it has come.
class AfterPasses : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        clock::set_fixed(QDateTime(QDate(2026, 12, 21), QTime(10, 25), QTimeZone::utc()));
        Settings& s = engine.settings;
        s.agent_name = QStringLiteral("Sally");
        s.ctrl_agentmonitor = true;
        s.support_popupmsgs = false;
        s.POP_host = QStringLiteral("pop.test");
        s.POP_port = QStringLiteral("110");
        s.POP_userID = QStringLiteral("sally");
        s.pop_password = QStringLiteral("pop-pw");
        s.POP_security = s.SMTP_security = QStringLiteral("None");
        s.SMTP_host = QStringLiteral("smtp.test");
        s.SMTP_port = QStringLiteral("25");
        engine.reactions.set_processonline(s, true);
        // Every pass reads the Assistant's settings again from its file.
        engine.data_file.SCFG();
        window.show();
        status = child<StatusArea>("status_area");
    }
    void TearDown() override { clock::set_fixed(std::nullopt); }

    // One pass over the Assistants with these conversations.
    void pass(const QStringList& pop, const QStringList& smtp = {}) {
        engine.mail.set_stream_factory(std::make_unique<orv::test::ScriptedStreams>(
            std::make_unique<orv::test::ScriptedStream>(pop),
            std::make_unique<orv::test::ScriptedStream>(smtp)));
        engine.mail_pass_once();
    }
    QString text(const char* name) { return child<QLabel>(name)->text(); }
    bool shown(const char* name) { return child(name)->isVisible(); }

    const QStringList login = {"S: +OK pop.test ready", "C: USER sally", "S: +OK", "C: PASS pop-pw",
                               "S: +OK logged in"};
    const QStringList empty = login + QStringList{"C: STAT", "S: +OK 0 0", "C: QUIT", "S: +OK bye"};
    StatusArea* status = nullptr;
};

TEST_F(AfterPasses, AFailedVisitAFailedSendAndTheNextGoodPass) {
    EXPECT_EQ(text("clk_statenote"), "Ready");
    EXPECT_FALSE(shown("clk_failure"));

    pass({"REFUSE"});
    EXPECT_EQ(status->state(), State::Failed);
    EXPECT_EQ(text("clk_statenote"), "Failed");
    EXPECT_TRUE(shown("clk_failure"));
    EXPECT_EQ(text("clk_failure"), "Problem at 10:25: Warning: Failed POP connection [GM_e3]");
    EXPECT_TRUE(ui.boxes.isEmpty()); // pop-ups are off: the status area is where it shows

    // A later failure takes its place.
    clock::set_fixed(QDateTime(QDate(2026, 12, 21), QTime(10, 30), QTimeZone::utc()));
    OutMsg reply;
    reply.status = OutStatus::Send;
    reply.msgto = QStringLiteral("ann@example.com");
    reply.msgfrom = QStringLiteral("sally@doe.example");
    reply.subj = QStringLiteral("Your quote");
    reply.body = QStringLiteral("Hello Ann");
    engine.outbox.append(reply);
    pass(empty, {"REFUSE"});
    EXPECT_EQ(text("clk_statenote"), "Failed");
    EXPECT_TRUE(text("clk_failure").startsWith("Problem at 10:30: "))
        << qPrintable(text("clk_failure"));
    EXPECT_TRUE(text("clk_failure").contains("[SS")) << qPrintable(text("clk_failure"));

    // A pass that runs through clears it.
    engine.outbox.clear();
    pass(empty);
    EXPECT_EQ(text("clk_statenote"), "Ready");
    EXPECT_FALSE(shown("clk_failure"));
    EXPECT_FALSE(shown("clk_progress"));
}

TEST_F(AfterPasses, APassShowsTheAssistantAndHowFarItHasCome) {
    QStringList seen;
    QObject::connect(&engine.displays, &Displays::changed, [&] {
        if (shown("clk_progress")) seen << text("clk_progress");
    });
    pass(login + QStringList{"C: STAT", "S: +OK 2 600", "C: CAPA", "S: -ERR unknown command",
                             "C: UIDL", "S: -ERR unknown command", "C: LIST", "S: +OK", "S: 1 300",
                             "S: 2 300", "S: .", "C: TOP 2 0", "DROP"});
    EXPECT_TRUE(seen.contains("Sally")) << qPrintable(seen.join(" | "));
    EXPECT_TRUE(seen.contains("Sally: message 1 of 2")) << qPrintable(seen.join(" | "));
}

} // namespace
} // namespace orv::ui::test
