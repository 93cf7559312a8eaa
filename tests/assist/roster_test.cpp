/*
 * Checks that the list of assistants and their files in the data home stay in step while
 * assistants are added, renamed, edited, deleted and identified by name and code. The roster and
 * its state belong to the engine, and the assistant being edited is held in engine.settings. A
 * test changes those settings, SCFG() writes them out, and edit_main() or edit_secondary() puts
 * another assistant in their place. GAL() reads the data files into lists that share an index, and
 * IVA() is called after it to match a name and code against them.
 */
#include "assist/engine.h"

#include "../test_engine.h"

#include "../core/fixture.h"
#include "core/ini.h"

using namespace orv;

namespace {

class RosterTest : public orv::test::CoreFixture {
protected:
    RosterTest() : engine(home, ui), st(engine.roster_state), roster(engine.roster) {
        engine.apply_system_changes = false;
        // Resource IDs end in a random part. Pinned, the first one is "1_4711", and the tests can
        // name the tasks folder made from it.
        roster.pin_random_part(4711);
        engine.labels.SDA();
        engine.first_run_files.AS();
        ui.default_answer = false;
    }

    // A data file written by hand, as another installation or an older save leaves it.
    void adf(const QString& file, const QString& name, const QString& code, const QString& aset) {
        write_text(home.file(file),
                   "[SYS]\r\nagentname=" + name + "\r\nagentcode=" + code + "\r\n" + aset);
    }

    // Has to stay ahead of the two references: members are initialised in the order they are
    // declared, and both refer to parts of the engine.
    orv::test::TestEngine engine;
    RosterState& st;
    Roster& roster;
};

} // namespace

TEST_F(RosterTest, AddingPicksTheFirstFreeNameAndCreatesItsFiles) {
    roster.add_sub_assistant();
    EXPECT_EQ(st.Agentlist, QStringList({"Assistant0"}));
    EXPECT_TRUE(exists("assistant0.adf"));
    IniFile ini;
    ini.load(home.file("assistant0.adf"));
    EXPECT_EQ(ini.get("info", "resource_ID"), "1_4711");
    EXPECT_EQ(ini.get("info", "original_name"), "Assistant0");
    EXPECT_TRUE(exists("tasks/1_4711/UB5.ovc"));
    EXPECT_TRUE(exists("assistant0.wad"));
    EXPECT_TRUE(exists("assistant0.wks"));
    EXPECT_TRUE(st.sub_loaded);
    // Adding also loads the new assistant for editing, so engine.settings now describes it and no
    // longer the main one.
    EXPECT_EQ(engine.settings.resource_ID, "1_4711");
    EXPECT_TRUE(engine.core.logs.testmemo.lines().contains("DNA --> RCFG"));

    // The list is set by hand while assistant0.adf is still on disk. Assistant0 is not given out
    // again: with 1 and 2 listed the new one is Assistant3, and with 0 and 1 listed it is
    // Assistant2.
    st.Agentlist = {"Assistant1", "Assistant2"};
    roster.add_sub_assistant();
    EXPECT_EQ(st.Agentlist.last(), "Assistant3");
    st.Agentlist = {"Assistant0", "Assistant1"};
    roster.add_sub_assistant();
    EXPECT_EQ(st.Agentlist.last(), "Assistant2");
}

TEST_F(RosterTest, RenamingASubAssistantRenamesItsFiles) {
    roster.add_sub_assistant();
    roster.add_sub_assistant();
    roster.add_sub_assistant(); // Assistant2, loaded for editing
    // SCFG() writes whichever assistant is loaded, so the rest of the test depends on this being
    // the last one added.
    ASSERT_EQ(engine.settings.agent_name, "Assistant2");
    engine.settings.watch_address = {"*@customer.com"};
    engine.settings.POP_host = "pop.sales.example";
    // This save under the old name leaves the previous version with the tilde, so the rename has
    // four files to deal with.
    engine.data_file.SCFG();
    ASSERT_TRUE(exists("assistant2.adf~"));
    engine.settings.agent_name = "Sales Desk";
    engine.data_file.SCFG();
    for (const char* gone :
         {"assistant2.adf", "assistant2.adf~", "assistant2.wad", "assistant2.wks"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_TRUE(exists("sales desk.adf"));
    // The watch addresses keep their content through the rename, one to a line. File names are in
    // lower case, while the list of names checked below has the name as typed.
    EXPECT_EQ(file_bytes("sales desk.wad"), "*@customer.com\r\n");
    EXPECT_TRUE(exists("sales desk.wks"));
    EXPECT_EQ(st.Agentlist.last(), "sales desk");
    EXPECT_EQ(st.subagentname, "sales desk");
    EXPECT_TRUE(st.Agentnames_list.contains("Sales Desk"));
}

TEST_F(RosterTest, NamesThatLeaveTheDataHomeAreRefused) {
    roster.add_sub_assistant();
    const QStringList before = QDir(home.path()).entryList(QDir::Files);
    for (const char* bad : {"../evil", "a/b", "..", ".hidden"}) {
        engine.settings.agent_name = QString::fromLatin1(bad);
        engine.data_file.SCFG();
        EXPECT_TRUE(ui.boxes.last().contains("cannot be used as a file name")) << bad;
    }
    // A NUL cannot be passed through the C strings of the loop above, so this name is put together
    // on its own.
    engine.settings.agent_name = QString(QChar(0)) + "x";
    engine.data_file.SCFG();
    // Neither a new file nor a renamed one: Assistant0 keeps its files although five saves were
    // tried under other names.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), before);
    EXPECT_FALSE(QFile::exists(home.path() + "../evil.adf"));
}

TEST_F(RosterTest, GalListsEveryDataFileSubfoldersToo) {
    adf("clonea.adf", "CloneA", "c1", "[Aset]\r\nClone=true\r\nEnabled=true\r\n");
    adf("masterb.adf", "Master_B", "m1", "[Aset]\r\nClone=false\r\nEnabled=false\r\n");
    QDir().mkpath(home.file("old"));
    adf("old/never.adf", "Never", "n1", "");
    roster.GAL();
    // One more than the three files written here.
    EXPECT_EQ(st.Agentnames_list.size(), 4);
    EXPECT_EQ(st.agentclones_list, QStringList({"CloneA"}));
    // The underscore of Master_B is shown as a space.
    EXPECT_EQ(st.Agentmasters_list, QStringList({"Master B"}));
    // The lists run in parallel, so the position of a name is also the position of its enabled
    // mark.
    const qsizetype never = st.Agentnames_list.indexOf("Never");
    ASSERT_GE(never, 0);
    EXPECT_EQ(st.Agentenabled_list[never], ""); // never saved: neither master nor clone
    EXPECT_EQ(st.Agentadfs_list.last(), home.file("old/never.adf")); // subfolders come last
    st.Agentlist.clear();
    roster.list_sub_assistants();
    EXPECT_TRUE(st.Agentlist.contains("never"));
}

TEST_F(RosterTest, IdentificationInTheMainPassAndAMastersOwnPass) {
    engine.settings.agent_name = "Sally";
    engine.settings.agent_code = "Code9";
    engine.data_file.SCFG();
    adf("clonea.adf", "CloneA", "c1", "[Aset]\r\nClone=true\r\n[Pop3]\r\nServerName=clone.pop\r\n");
    adf("masterb.adf", "MasterB", "m1", "[Aset]\r\nClone=false\r\n");
    roster.GAL();
    engine.clones.take_main_account_copy();
    engine.settings.POP_host = "main.pop";
    // Taken again now that the server is set. A clone's data will replace engine.settings, and the
    // main account has to be kept apart from it.
    engine.clones.take_main_account_copy();

    QString problems;
    EXPECT_TRUE(roster.IVA("sally", "Code9", problems) ==
                false); // found, but the main name is matched exactly
    EXPECT_TRUE(roster.IVA("Sally", "Code9", problems));
    EXPECT_EQ(engine.settings.adf_file, "0A5.adf");

    // A clone named in capitals with the right code is taken; its file is found whatever the case.
    EXPECT_TRUE(roster.IVA("CLONEA", "c1", problems));
    // The file name follows the name as it was given, while the agent name below comes out of the
    // file.
    EXPECT_EQ(engine.settings.adf_file, "CLONEA.adf");
    EXPECT_EQ(engine.settings.agent_name, "CloneA");

    // The code is matched exactly, so C1 does not pass for c1. The log line names the assistant
    // but shows asterisks in place of the code.
    EXPECT_FALSE(roster.IVA("CloneA", "C1", problems));
    EXPECT_TRUE(engine.core.logs.error_log.lines().contains(
        "Warning: Invalid sub-assistant [CloneA] or code[ **] [IVA2]"));
    EXPECT_FALSE(roster.IVA("MasterB", "m1", problems)); // a master is not served in the main pass
    EXPECT_TRUE(engine.core.logs.error_log.lines().contains(
        "Warning: sub-assistant [MasterB] was not found [IVA1]"));

    // In the master's own pass only the master is taken.
    st.main_mode = false;
    // Loads the first master, the only one here, which then counts as the current assistant for
    // the checks below.
    roster.CAGT(0);
    EXPECT_EQ(engine.settings.agent_name, "MasterB");
    EXPECT_TRUE(roster.IVA("MasterB", "m1", problems));
    EXPECT_FALSE(roster.IVA("Sally", "Code9", problems));
    EXPECT_EQ(problems, "");
}

TEST_F(RosterTest, AClonePutInForEditingShowsTheMainAccount) {
    engine.settings.POP_host = "main.pop";
    engine.settings.POP_security = "SSL/TLS";
    engine.clones.take_main_account_copy();
    // The clone has a server and a security choice of its own, both different from the main
    // account, so it shows which of the two is used.
    adf("clonea.adf", "CloneA", "c1",
        "[Aset]\r\nClone=true\r\n[Pop3]\r\nServerName=clone.pop\r\nServerSecurity=None\r\n");
    st.Agentlist = {"clonea"};
    // An index into Agentlist. edit_secondary() and delete_selected() act on it, so it is set
    // before they are called.
    st.selected = 0;
    roster.edit_secondary();
    EXPECT_TRUE(engine.settings.AgentClone);
    EXPECT_EQ(engine.settings.POP_host, "main.pop");
    EXPECT_EQ(engine.settings.POP_security, "SSL/TLS"); // never the clone's own plain choice
    EXPECT_FALSE(st.account_fields_enabled);
    roster.edit_main(false);
    EXPECT_TRUE(st.account_fields_enabled);
    EXPECT_FALSE(st.sub_loaded);
}

TEST_F(RosterTest, ASubAssistantRoundTripsThroughItsFiles) {
    roster.add_sub_assistant(); // Assistant0, loaded for editing
    Settings& s = engine.settings;
    s.agent_code = "xy 12";
    s.POP_host = "pop.sub.example";
    s.pop_password = "sub secret";
    s.AgentEnabled = true;
    s.AgentRemote = true;
    s.watch_keywords = {"urgent", "price list"};
    engine.data_file.SCFG();
    EXPECT_EQ(file_bytes("assistant0.wks"), "urgent\r\nprice list\r\n");
    // The password is not written to the data file as plain text, yet it comes back whole when the
    // file is loaded below.
    EXPECT_FALSE(file_bytes("assistant0.adf").contains("sub secret"));

    // Going to the main assistant first clears the sub-assistant's values from the settings, so
    // what is compared later must have come from its files.
    roster.edit_main(false);
    EXPECT_NE(s.POP_host, "pop.sub.example");
    st.selected = 0;
    roster.edit_secondary();
    EXPECT_EQ(s.agent_name, "Assistant0");
    EXPECT_EQ(s.agent_code, "xy 12");
    EXPECT_EQ(s.POP_host, "pop.sub.example");
    EXPECT_EQ(s.pop_password, "sub secret");
    EXPECT_TRUE(s.AgentEnabled && s.AgentRemote && !s.AgentClone);
    EXPECT_TRUE(s.ctrl_agentmonitor); // follows Enabled for a sub-assistant
    EXPECT_EQ(s.watch_keywords, QStringList({"urgent", "price list"}));
    EXPECT_EQ(s.resource_ID, "1_4711");
    EXPECT_EQ(st.Agentmasters_list, QStringList({"Assistant0"}));
}

TEST_F(RosterTest, DeleteAsksAndLeavesWatchFilesAndTasks) {
    roster.add_sub_assistant();
    engine.data_file.SCFG(); // a second save leaves a previous version beside the file
    ASSERT_TRUE(exists("assistant0.adf~"));
    st.selected = 0;
    // The first question is answered with no and the file stays; the second is answered with yes.
    // The question is therefore recorded twice.
    ui.answers = {false};
    roster.delete_selected();
    EXPECT_TRUE(exists("assistant0.adf"));
    ui.answers = {true};
    roster.delete_selected();
    EXPECT_FALSE(exists("assistant0.adf"));
    EXPECT_FALSE(exists("assistant0.adf~"));
    // Only the data file and its previous version go. The watch file and the tasks folder are
    // left.
    EXPECT_TRUE(exists("assistant0.wad"));
    EXPECT_TRUE(exists("tasks/1_4711/UB5.ovc"));
    EXPECT_TRUE(st.Agentlist.isEmpty());
    EXPECT_FALSE(st.sub_loaded);
    EXPECT_EQ(
        ui.record.filter("ask: Are you sure you want to deleted the selected assistant?").size(),
        2);
}
