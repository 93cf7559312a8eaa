/*
 * Drives the assistant panel through its widgets and checks what a save leaves in the data files,
 * the lists and the main window's labels. Each test opens the panel, types into named fields and
 * clicks save, then reads the results back through the fixture. The first test saves the main
 * Assistant, whose file keeps its name; the second renames a sub-assistant, whose files must
 * follow.
 */
#include "fixture.h"

#include <QFile>
#include <QLabel>

namespace orv::ui::test {
namespace {

using AgentPanel = StartedWindowFixture;

TEST_F(AgentPanel, MainAssistantSaveWritesItsFileAndRenamesNothing) {
    CountingTaskFiles task_files;
    // Stands in for the engine's own saver, so the test can count that one click saves the task
    // files once.
    engine.task_file_saver = &task_files;
    window.open_panel(Panel::Agent);
    type("agent_name", QStringLiteral("Max Desk"));
    type("agent_monitoremail", QStringLiteral("max@example.com"));
    type("agent_code", QStringLiteral("blue 42"));
    // In the forwarding address the blank is dropped, whereas in the name and code it becomes an
    // underscore.
    type("agent_fwd", QStringLiteral("copy @example.com"));
    click("agent_save");

    EXPECT_EQ(adf_files(), QStringList{QStringLiteral("0A5.adf")});
    EXPECT_EQ(value(QStringLiteral("SYS"), QStringLiteral("agentname")),
              QStringLiteral("Max_Desk"));
    EXPECT_EQ(value(QStringLiteral("SYS"), QStringLiteral("agentmail")),
              QStringLiteral("max@example.com"));
    EXPECT_EQ(value(QStringLiteral("SYS"), QStringLiteral("agentcode")), QStringLiteral("blue_42"));
    EXPECT_EQ(value(QStringLiteral("SYS"), QStringLiteral("agentfwd")),
              QStringLiteral("copy@example.com"));
    // Makes sure the first and last trace entries exist and are two different ones.
    ASSERT_GE(trace().size(), 2);
    EXPECT_EQ(trace().first(), QStringLiteral("SA --> SCFG"));
    EXPECT_EQ(trace().last(), QStringLiteral("sa <-- SCFG"));
    EXPECT_EQ(task_files.saves, 1);
    EXPECT_EQ(child<QLabel>("main_name")->text(), QStringLiteral("Max Desk"));
    EXPECT_EQ(child<QLabel>("main_address")->text(), QStringLiteral("max@example.com"));
}

TEST_F(AgentPanel, RenamedSubAssistantTakesItsFilesAndListEntryAlong) {
    click("addagent");
    ASSERT_EQ(items("Agentlist"), QStringList{QStringLiteral("Assistant0")});
    ASSERT_TRUE(QFile::exists(home.file(QStringLiteral("assistant0.adf"))));

    window.open_panel(Panel::Agent);
    EXPECT_EQ(child<QLabel>("agent_loaded")->text(), QStringLiteral("Sub-assistant Assistant0"));
    type("agent_name", QStringLiteral("Sales Desk"));
    click("agent_save");

    EXPECT_EQ(adf_files(),
              (QStringList{QStringLiteral("0A5.adf"), QStringLiteral("sales desk.adf")}));
    // The companion files must have moved, not been copied, so the old names are checked as well.
    for (const char* ext : {".wad", ".wks"}) {
        EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("sales desk") + QLatin1String(ext))));
        EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("assistant0") + QLatin1String(ext))));
    }
    EXPECT_EQ(
        value(QStringLiteral("SYS"), QStringLiteral("agentname"), QStringLiteral("sales desk.adf")),
        QStringLiteral("Sales_Desk"));
    // File and list entry use the name in lower case; the typed spelling survives in agentname.
    EXPECT_EQ(items("Agentlist"), QStringList{QStringLiteral("sales desk")});
    // The main Assistant's lines stay its own.
    EXPECT_EQ(child<QLabel>("main_name")->text(), QStringLiteral("Assistant"));
}

} // namespace
} // namespace orv::ui::test
