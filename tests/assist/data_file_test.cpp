/*
 * Checks how settings travel between memory and the data file: what a new home is given, how
 * values are encoded, and what is kept when a file is broken, edited by hand or impossible to
 * write. Most tests set values or write a file, call SCFG to save or RCFG to read, and then
 * compare the settings, the stored bytes and the warnings. A save also reads its result back into
 * memory, so a copy for comparison has to be taken before it. Reading changes only what the file
 * decides, which is why many tests put the start values back first.
 */
#include "assist/engine.h"

#include "../test_engine.h"

#include "../core/fixture.h"
#include "core/ini.h"
#include "core/text.h"

using namespace orv;

namespace {

// The two references point into the engine, so the engine has to be declared before them.
// Assigning to s therefore replaces the engine's own settings, and the next save or read works on
// the new values.
class DataFileTest : public orv::test::CoreFixture {
protected:
    DataFileTest() : engine(home, ui), s(engine.settings), df(engine.data_file) {
        engine.apply_system_changes = false;
        engine.labels.SDA();
    }

    // The file is loaded from disk on every call, so this shows what the last save wrote and not
    // what is in memory.
    IniFile stored(const QString& file = "0A5.adf") const {
        IniFile ini;
        ini.load(home.file(file));
        return ini;
    }
    // Warnings pile up over the whole test; a test that checks one step clears the memo before it.
    QStringList warnings() const { return engine.core.logs.error_memo.lines(); }
    void write_adf(const QString& text, const QString& file = "0A5.adf") {
        write_text(home.file(file), text);
    }

    orv::test::TestEngine engine;
    Settings& s;
    DataFile& df;
};

// The sections of a file in the order they appear.
QStringList sections(const IniFile& ini) {
    // Cutting one character at each end takes the brackets off, which fits only section lines with
    // nothing after the closing bracket, as a save writes them.
    QStringList out;
    for (const QString& l : ini.lines())
        if (l.startsWith('[')) out << l.mid(1, l.size() - 2);
    return out;
}

} // namespace

TEST_F(DataFileTest, NewHomeGetsTheStartValuesAndCompanionFiles) {
    engine.first_run_files.AS();
    EXPECT_TRUE(engine.first_run_files.first_run);
    // The order of the sections is pinned as well as their names.
    EXPECT_EQ(sections(stored()),
              QStringList({"USER_VARS", "NOTES", "POS", "SYS", "IDF", "HTML", "CT", "SP", "IT",
                           "FA", "CMD", "WA", "Pop3", "Smtp", "Conn", "Co"}));
    const IniFile ini = stored();
    struct Row {
        const char* section;
        const char* key;
        const char* value;
    } rows[] = {{"NOTES", "auto_created", "!!Do_not_edit!!"},
                {"SYS", "agentname", ""},
                {"CT", "pl", "true"},
                {"CT", "pr", "false"},
                {"CT", "7d", "true"},
                {"CT", "lms", "true"},
                {"CT", "tm", "0"},
                {"CT", "mpl", "2"},
                {"CT", "rcval", "0"},
                {"SP", "Connwait", "2"},
                {"SP", "Disconnwait", "1"},
                {"SP", "Autostart", "true"},
                {"SP", "Ctr1", "A"},
                {"SP", "Ctr2", "1"},
                {"SP", "Ctr3", "1"},
                {"SP", "Popups", "false"},
                {"IDF", "header", "0"},
                {"Pop3", "ServerPort", "110"},
                {"Pop3", "ServerPassword", ""},
                {"Smtp", "SMTPPort", "25"},
                {"Smtp", "SMTPtype", "0"},
                {"Conn", "isDSL", "true"},
                {"WA", "wenb", "true"}};
    for (const Row& r : rows)
        EXPECT_EQ(ini.get(r.section, r.key), QString::fromLatin1(r.value))
            << r.section << "/" << r.key;

    // The empty companion files come in two forms, some with a single line end and some with no
    // bytes at all, and the checks keep them apart.
    EXPECT_EQ(file_bytes("attach/attach.txt"), "\r\n");
    EXPECT_EQ(file_bytes("0D5.ovc"), "\r\n");
    EXPECT_EQ(file_bytes("UD5.ovc"), "\r\n");
    EXPECT_EQ(file_bytes("data/items.ovc"), "");
    EXPECT_EQ(file_bytes("data/items.ovb"), "");
    EXPECT_EQ(file_bytes("wadds.ovc"), "");
    EXPECT_EQ(file_bytes("0B5.ovc"), list_text(engine.labels.default_actionlist).toUtf8());
    EXPECT_EQ(file_bytes("UB5.ovc"), file_bytes("0B5.ovc"));
    const QByteArray tasks = "header=header\r\nfooter=footer\r\nattach=attach\r\nquote=quote\r\n"
                             "no_price=no_price\r\nterms=terms\r\nurl=url\r\n";
    EXPECT_EQ(file_bytes("tasks/0C5.ovc"), tasks);
    EXPECT_EQ(file_bytes("tasks/UC5.ovc"), tasks);
    // In Qt's permission bits 0x0077 covers the group and all other users, so the result 0 means
    // that only the owner has access to the file holding the passwords.
    EXPECT_EQ(QFile::permissions(home.file("0A5.adf")) & 0x0077, 0);

    // Read back: an empty name is "Assistant"; the first run reads no label file.
    EXPECT_EQ(s.agent_name, "Assistant");
    EXPECT_EQ(s.file_val, "1");

    // A second start finds everything and is no first run.
    orv::test::TestEngine again(home, ui);
    again.apply_system_changes = false;
    again.first_run_files.AS();
    EXPECT_FALSE(again.first_run_files.first_run);
}

// The key table drives both halves of this test: one pass gives each plain key a value, the other
// compares it after a save and a read. A new plain key in the table is therefore covered without a
// change here.
TEST_F(DataFileTest, EveryKeyRoundTrips) {
    engine.first_run_files.AS();
    // Give every plain setting a value of its own, in its own encoding.
    int n = 0;
    // The number goes up before a key can be skipped, so each value is tied to the key's place in
    // the table. Two keys mixed up on the way would come back with each other's number.
    for (const SettingsKey& k : SettingsKey::table()) {
        ++n;
        // These keys do more than hold a text or a flag when they are read, so a made-up value
        // would not simply come back.
        if (k.special != SettingsKey::Special::None || k.react) continue;
        // A switch is turned over and not set to a fixed value, so that each one differs from what
        // it was. Compact values are given no blank, because that encoding drops blanks; the
        // remaining kind gets one to send it through the underscore form.
        if (k.enc == SettingsKey::Enc::Switch)
            s.*k.flag = !(s.*k.flag);
        else if (k.enc == SettingsKey::Enc::Number)
            s.*k.text = QString::number(100 + n);
        else if (k.enc == SettingsKey::Enc::Compact)
            s.*k.text = QStringLiteral("v%1").arg(n);
        else
            s.*k.text = QStringLiteral("value %1").arg(n);
    }
    s.agent_name = "Value Name"; // the main Assistant's file keeps its name
    s.support_smsfile.clear();   // a path the read would open
    s.Ctrl_combo = 7;
    s.Ctrl_Priority = 4;
    s.SMTP_AuthType = 1;
    // The folders have a blank and a comma in their names, so a list that was split at the wrong
    // place would come back with other entries.
    s.attach_path = QStringList({"/srv/docs", "/home/a b/brochures", "x,y"});
    s.pop_password = "pop secret";
    s.SMTP_password = "smtp secret";
    s.watch_pass = "watch secret";
    // The copy is taken before the save, because the save reads the file back and would hide a
    // value it had changed.
    const Settings before = s;
    engine.core.trace("before save");
    df.SCFG();

    Settings fresh = DataFile::start_values();
    // With the start values in place, a key that was not written or not read shows up as a
    // difference.
    s = fresh;
    df.RCFG();
    n = 0;
    for (const SettingsKey& k : SettingsKey::table()) {
        ++n;
        // The section Aset is left out because its flags count only while a sub Assistant is
        // loaded.
        if (k.special != SettingsKey::Special::None || k.react || QByteArray(k.section) == "Aset")
            continue;
        if (QByteArray(k.key) == "FprintID") continue; // replaced by the installation's fingerprint
        if (k.enc == SettingsKey::Enc::Switch)
            EXPECT_EQ(s.*k.flag, before.*k.flag) << k.section << "/" << k.key;
        else
            EXPECT_EQ(s.*k.text, before.*k.text) << k.section << "/" << k.key;
    }
    EXPECT_EQ(s.Ctrl_combo, 7);
    EXPECT_EQ(s.Ctrl_Priority, 4);
    EXPECT_EQ(s.SMTP_AuthType, 1);
    EXPECT_EQ(s.attach_path, before.attach_path);
    EXPECT_EQ(s.pop_password, "pop secret");
    EXPECT_EQ(s.SMTP_password, "smtp secret");
    EXPECT_EQ(s.watch_pass, "watch secret");
    EXPECT_EQ(s.support_fingerprint, engine.data_file.fingerprint_id);

    // No password is in the file in clear.
    const QByteArray bytes = file_bytes("0A5.adf");
    // The underscore form is searched too, as blanks are stored that way. The search minds case,
    // so keys such as SMTPPort do not match the lower-case smtp.
    for (const char* secret : {"pop secret", "pop_secret", "smtp", "watch"})
        EXPECT_FALSE(bytes.contains(secret)) << secret;
    EXPECT_TRUE(warnings().filter("RCFG_e").isEmpty()) << qPrintable(warnings().join(QChar(10)));
}

TEST_F(DataFileTest, EncodingsAsStored) {
    engine.first_run_files.AS();
    s.agent_code = "12 34_56";            // spaced: blanks as "_", an "_" comes back as a blank
    s.me_email = " owner @ example.com "; // compact: blanks dropped
    s.sms_value3 = "v3";
    s.fax_value2 = "f2";
    s.fax_value3 = "f3";
    s.Ctrl_sat = false;
    df.SCFG();
    const IniFile ini = stored();
    EXPECT_EQ(ini.get("SYS", "agentcode"), "12_34_56");
    EXPECT_EQ(ini.get("SYS", "mymail"), "owner@example.com");
    EXPECT_EQ(ini.get("CT", "7d"), "false");
    // No read is called here: the values in memory already have their stored form because the save
    // read them back. The underscore of "12 34_56" has become a blank for that reason.
    EXPECT_EQ(s.agent_code, "12 34 56");
    EXPECT_EQ(s.me_email, "owner@example.com");
    EXPECT_EQ(s.sms_value3, "v3");
    EXPECT_EQ(s.fax_value2, "f2");
    EXPECT_EQ(s.fax_value3, "f3");
}

// Reading drops blanks and one pair of quotes around a value; a save must not let it take them
// from a value that has them, such as two attachment folders whose names hold blanks.
TEST_F(DataFileTest, ValuesWithBlanksOrQuotesAroundThemSurviveASave) {
    engine.first_run_files.AS();
    // Both folder names hold a blank. The two formats below have blanks at their ends and quotes
    // around the whole value, which are the things a plain read would take away.
    s.attach_path = QStringList({"/home/a b/brochures", "/mnt/shared drive/offers"});
    s.sms_format = " [pin] [to] ";
    s.fax_format = "\"[to]\"";
    const Settings before = s;
    df.SCFG();
    s = DataFile::start_values();
    df.RCFG();
    EXPECT_EQ(s.attach_path, before.attach_path);
    EXPECT_EQ(s.sms_format, before.sms_format);
    EXPECT_EQ(s.fax_format, before.fax_format);

    // Files that broke the rule that a file read and saved reads back the same.
    const QString data = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../data/adf/";
    for (const char* file : {"attach_folders_all_quoted.adf", "value_quoted_with_blanks.adf"}) {
        QFile::remove(home.file("0A5.adf"));
        ASSERT_TRUE(QFile::copy(data + file, home.file("0A5.adf")));
        s = DataFile::start_values();
        df.RCFG();
        // The first read is the reference. After a save, which also reads back, the complete
        // settings must equal it, so a file cannot drift a little with each save.
        const Settings read = s;
        df.SCFG();
        EXPECT_TRUE(s == read) << file;
        EXPECT_EQ(s.attach_path, read.attach_path) << file;
    }
}

TEST_F(DataFileTest, ClearPasswordsOfOlderFilesAreReadThenProtected) {
    // Here the clear password holds a blank as it stands, and the watch password holds an
    // underscore, which is read as a blank: my_pass becomes "my pass".
    write_adf("[Pop3]\r\nServerName=pop.example.com\r\nServerPassword=old "
              "clear\r\n[WA]\r\nwad3=my_pass\r\n");
    df.RCFG();
    EXPECT_EQ(s.pop_password, "old clear");
    EXPECT_EQ(s.watch_pass, "my pass");
    df.SCFG();
    const QByteArray bytes = file_bytes("0A5.adf");
    EXPECT_FALSE(bytes.contains("old clear"));
    // The prefix shows that the protected form was stored, where the check above only shows that
    // the clear text is gone.
    EXPECT_TRUE(stored().value("Pop3", "ServerPassword").startsWith("enc1:"));
    EXPECT_EQ(s.pop_password, "old clear");
    // Nor is the clear file kept as the previous version.
    EXPECT_FALSE(file_bytes("0A5.adf~").contains("old clear"));
}

// Three saves are needed before the swap can be seen: the first makes the file, the later ones
// leave a previous version beside it under the name with a tilde.
TEST_F(DataFileTest, EachSaveKeepsThePreviousVersionAndReusesItsFile) {
    df.SCFG();
    s.POP_host = QStringLiteral("first.example.com");
    df.SCFG();
    s.POP_host = QStringLiteral("second.example.com");
    df.SCFG();
    EXPECT_EQ(stored().value("Pop3", "ServerName"), "second.example.com");
    EXPECT_TRUE(file_bytes("0A5.adf~").contains("first.example.com"));
    // The inodes tell the two files apart whatever they are called, so after the next save they
    // show which file now stands under which name.
    const FileStamp a = file_stamp(home.file("0A5.adf")), b = file_stamp(home.file("0A5.adf~"));
    s.POP_host = QStringLiteral("third.example.com");
    df.SCFG();
    // The two files trade places; no third file is made.
    EXPECT_EQ(file_stamp(home.file("0A5.adf")).inode, b.inode);
    EXPECT_EQ(file_stamp(home.file("0A5.adf~")).inode, a.inode);
    // The save wrote into a file that held older content, so reading it back shows that the new
    // content is whole.
    df.RCFG();
    EXPECT_EQ(s.POP_host, "third.example.com");
}

TEST_F(DataFileTest, BrokenFilesLoadDefaultsWithWarnings) {
    // The length is passed because the bytes begin with a zero, at which a plain C string would
    // already end.
    const QString garbage = QString::fromLatin1(QByteArray("\x00\xff\xfe[[[\x01=\x02\n", 11));
    struct Row {
        const char* name;
        QString text;
    } rows[] = {
        {"empty", ""},
        {"not ini", "This is a letter.\r\nNothing here is a key.\r\n" + garbage},
        {"truncated", "[SYS]\r\nagentname=Sal"},
        {"wrong kinds",
         "[CT]\r\ntm=abc\r\nmpl=9\r\nMMP=maybe\r\nrcval=lots\r\n[SP]\r\nCtr3=x1\r\n"
         "[Smtp]\r\nSMTPtype=7\r\n[CMD]\r\ncset=q\r\n[info]\r\nresource_ID=../../etc\r\n"},
    };
    for (const Row& r : rows) {
        s = DataFile::start_values();
        // The start value of this choice is 0, so a 3 that is still there afterwards was left
        // alone and not set back.
        s.Ctrl_combo = 3;
        // The memo is cleared for each row, so the warnings looked at after the loop come from the
        // last row only.
        engine.core.logs.error_memo.clear();
        write_adf(r.text);
        df.RCFG();
        EXPECT_EQ(s.file_val, "1") << r.name;
        EXPECT_EQ(s.Ctrl_combo, 3) << r.name;
        EXPECT_FALSE(s.Ctrl_monitor) << r.name;
        EXPECT_TRUE(s.resource_ID.isEmpty()) << r.name;
        EXPECT_EQ(s.readcount, "0") << r.name;
    }
    // The last row names each bad key in its warning.
    const QString all = warnings().join('\n');
    for (const char* key : {"[CT] tm", "[CT] mpl", "[CT] MMP", "[CT] rcval", "[SP] Ctr3",
                            "[Smtp] SMTPtype", "[CMD] cset", "[info] resource_ID"})
        EXPECT_TRUE(all.contains(QLatin1String(key))) << key << "\n" << qPrintable(all);
    EXPECT_TRUE(all.contains("in [0A5.adf]"));
    // Values out of range fall back to the start values: SMTPtype=7 gives 0 and mpl=9 gives 2.
    EXPECT_EQ(s.SMTP_AuthType, 0);
    EXPECT_EQ(s.Ctrl_Priority, 2);

    // tm of 25 or no tm at all leaves the choice.
    s.Ctrl_combo = 4;
    // The line isDSL=true keeps the dial-up rule out of this check, since reading a file without
    // DSL can raise the same choice by itself.
    write_adf("[CT]\r\ntm=25\r\n[Conn]\r\nisDSL=true\r\n");
    df.RCFG();
    EXPECT_EQ(s.Ctrl_combo, 4);
    write_adf("[Conn]\r\nisDSL=true\r\n");
    df.RCFG();
    EXPECT_EQ(s.Ctrl_combo, 4);
}

TEST_F(DataFileTest, UnwritableHomeKeepsWhatIsInMemory) {
    engine.first_run_files.AS();
    s.me_name = "Jane Doe";
    // A folder in the file's place cannot be replaced, whoever runs the test.
    QFile::remove(home.file("0A5.adf"));
    ASSERT_TRUE(QDir().mkpath(home.file("0A5.adf")));
    df.SCFG();
    // The name was set only in memory. Reading back after a save that failed would have lost it.
    EXPECT_EQ(s.me_name, "Jane Doe");
    // This is an assertion because the lines below take the last entry, and an empty list has
    // none.
    ASSERT_FALSE(warnings().isEmpty());
    EXPECT_TRUE(warnings().last().startsWith("Error: Could not save the settings to [" +
                                             home.file("0A5.adf")));
    EXPECT_TRUE(warnings().last().endsWith("[SCFG_e1]"));
}

TEST_F(DataFileTest, DialUpEntriesAndDsl) {
    engine.connectivity.entries = {"isp1", "isp2"};
    s.Server_DSL = true;
    // A connection of -1 means that no entry is chosen; with two entries known, the save stores 0,
    // the first of them.
    s.Server_connect = -1;
    df.SCFG();
    EXPECT_EQ(stored().get("Conn", "Connection"), "0");
    EXPECT_EQ(stored().get("Conn", "isDSL"), "true");
    EXPECT_TRUE(s.Server_DSL);
    EXPECT_FALSE(s.dialup_mode);

    // Without DSL the read turns dial-up on and raises the interval to "5 minutes".
    s.Ctrl_combo = 0;
    write_adf("[Conn]\r\nConnection=1\r\nisDSL=false\r\n");
    df.RCFG();
    EXPECT_EQ(s.Server_connect, 1);
    EXPECT_TRUE(s.dialup_mode);
    // The choice was set to 0 before the read, so the 1 comes from the dial-up rule and not from
    // the file, which has no tm.
    EXPECT_EQ(s.Ctrl_combo, 1);
    EXPECT_TRUE(engine.core.logs.testmemo.lines().contains("NOTE: dialup enabled"));
}

TEST_F(DataFileTest, FileClerkModeOffLeavesWhatItsReactionSays) {
    // The mode has to be on before the read, so that FCM=false in the file is a change.
    s.Ctrl_fcmode = true;
    write_adf("[CT]\r\npr=false\r\npl=false\r\nph=true\r\nrc=false\r\nrs=true\r\nFCM=false\r\n");
    df.RCFG();
    EXPECT_FALSE(s.Ctrl_fcmode);
    // The file says pr=false, yet processing while online is on: what follows from the mode going
    // off wins over the single values in the same file.
    EXPECT_TRUE(s.Ctrl_processonline);
    EXPECT_FALSE(s.Ctrl_processhold);
    EXPECT_TRUE(s.Ctrl_copysent);
    EXPECT_FALSE(s.ctrl_sendstatusonly);
    EXPECT_EQ(s.Ctrl_readstatus, "Online");
    EXPECT_EQ(s.Ctrl_sendstatus, "Auto");
}

TEST_F(DataFileTest, CompanyCardOnlyInTheMainPassAndRosterFlagsOnlyForSubs) {
    s.Co_name = "Acme";
    write_adf("[Co]\r\nCompany=Other_Co\r\n[Aset]\r\nEnabled=true\r\n");
    // Outside the main pass the card stays Acme, although the file names another company.
    // Enabled=true is not taken either, as no sub Assistant has been marked as loaded yet.
    engine.roster_state.main_mode = false;
    df.RCFG();
    EXPECT_EQ(s.Co_name, "Acme");
    EXPECT_FALSE(s.AgentEnabled);
    engine.roster_state.main_mode = true;
    engine.roster_state.sub_loaded = true;
    s.AgentEnabled = true;
    write_adf("[Co]\r\nCompany=Other_Co\r\n");
    df.RCFG();
    // In the main pass the card is read, with the underscore turned into a blank.
    EXPECT_EQ(s.Co_name, "Other Co");
    EXPECT_FALSE(s.AgentEnabled); // no section Aset: off
}

TEST_F(DataFileTest, EachServerKeepsItsSecurityChoice) {
    engine.first_run_files.AS();
    EXPECT_EQ(stored().get("Pop3", "ServerSecurity"),
              "STARTTLS"); // a new installation: ports 110 and 25
    EXPECT_EQ(stored().get("Smtp", "SMTPSecurity"), "STARTTLS");

    struct Row {
        const char* file;
        const char* pop;
        const char* smtp;
        bool warned;
    } rows[] = {
        {"[Pop3]\r\nServerPort=995\r\n[Smtp]\r\nSMTPPort=465\r\n", "SSL/TLS", "SSL/TLS", false},
        {"[Pop3]\r\nServerPort=110\r\n[Smtp]\r\nSMTPPort=587\r\n", "STARTTLS", "STARTTLS", false},
        {"[Pop3]\r\nServerPort=995\r\nServerSecurity=None\r\n[Smtp]\r\nSMTPSecurity=STARTTLS\r\n",
         "None", "STARTTLS", false},
        {"[Pop3]\r\nServerPort=995\r\nServerSecurity=maybe\r\n", "SSL/TLS", "STARTTLS", true},
    };
    // Without a stored choice the port decides: 995 and 465 give SSL/TLS, 110 and 587 give
    // STARTTLS. A stored choice wins, as with None on port 995. An unknown word such as maybe is
    // treated as no choice, so port 995 gives SSL/TLS again, but with a warning.
    for (const Row& r : rows) {
        engine.core.logs.error_memo.clear();
        write_adf(QString::fromLatin1(r.file));
        df.RCFG();
        EXPECT_EQ(s.POP_security, QLatin1String(r.pop)) << r.file;
        EXPECT_EQ(s.SMTP_security, QLatin1String(r.smtp)) << r.file;
        // The comparison works both ways: a row that expects no warning fails if one appears.
        EXPECT_EQ(!warnings().filter("ServerSecurity").isEmpty(), r.warned) << r.file;
    }
    s.POP_security = "None";
    df.SCFG();
    // The port is still 995 from the last row, so a save that worked the choice out again would
    // store SSL/TLS here.
    EXPECT_EQ(stored().get("Pop3", "ServerSecurity"), "None");

    // The watch mailbox keeps its port (110 when missing) and its choice by the same rule.
    const struct {
        const char* file;
        const char* port;
        const char* security;
    } watch_rows[] = {
        {"[WA]\r\n", "110", "STARTTLS"},
        {"[WA]\r\nwport=995\r\n", "995", "SSL/TLS"},
        {"[WA]\r\nwport=995\r\nwsec=None\r\n", "995", "None"},
    };
    for (const auto& r : watch_rows) {
        write_adf(QString::fromLatin1(r.file));
        df.RCFG();
        EXPECT_EQ(s.watch_port, QLatin1String(r.port)) << r.file;
        EXPECT_EQ(s.watch_security, QLatin1String(r.security)) << r.file;
    }
    // The None of the last row is still in memory, so the port can change without touching the
    // stored choice.
    s.watch_port = "1995";
    df.SCFG();
    EXPECT_EQ(stored().get("WA", "wport"), "1995");
    EXPECT_EQ(stored().get("WA", "wsec"), "None");
}

// A saved file edited with the usual tools: converted to LF, lines added by hand with other
// ends, the last line end missing, a byte order mark from a Windows editor. Every edit is read,
// and the next save writes the file in its own form again.
TEST_F(DataFileTest, AFileEditedWithTheUsualToolsReadsRight) {
    engine.first_run_files.AS();
    QFile saved(home.file("0A5.adf"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QByteArray original = saved.readAll();
    saved.close();
    // Replacing a text that is not there changes nothing and reports nothing, so the text is
    // asserted first. Otherwise the rows below would test an unedited file.
    ASSERT_TRUE(original.contains("\r\nRt=true\r\n"));
    original.replace("Rt=true", "Rt=false");
    original.replace("ServerName=", "ServerName=pop.example.org");
    original.replace("SMTPPort=25", "SMTPPort=587");
    // The key chosen lies in the very first section because a byte order mark stands right before
    // that section's name. A reader that took the mark as part of the line would lose the section,
    // and mlag with it.
    ASSERT_TRUE(original.startsWith("[USER_VARS]\r\nmlag=\r\n"));
    original.replace("mlag=\r\n", "mlag=7\r\n"); // a key of the first line's section

    // The bytes are taken by value, so the replacement works on a copy and the original keeps its
    // CR LF ends for the other rows.
    auto lf = [](QByteArray b) { return b.replace("\r\n", "\n"); };
    struct Row {
        const char* name;
        // The mixed row has all three line ends: LF in general, CR LF after [SP] and a lone CR
        // after [Smtp]. The UTF-16 row takes two bytes for each character, hence size times two,
        // behind the little-endian mark FF FE. In the last row the single byte F6 is not valid
        // UTF-8, although the mark in front announces UTF-8.
        QByteArray bytes;
    } rows[] = {
        {"LF", lf(original)},
        {"mixed", lf(original).replace("[SP]\n", "[SP]\r\n").replace("[Smtp]\n", "[Smtp]\r")},
        {"no last line end", lf(original).chopped(1)},
        {"BOM and LF", "\xEF\xBB\xBF" + lf(original)},
        {"BOM and CR LF", "\xEF\xBB\xBF" + original},
        {"UTF-16 from Notepad",
         QByteArray("\xFF\xFE") +
             QByteArray(reinterpret_cast<const char*>(QString::fromLatin1(original).utf16()),
                        original.size() * 2)},
        {"BOM and a Latin-1 letter",
         "\xEF\xBB\xBF" + lf(original).replace("[Co]\n", "[Co]\nCity=K\xF6ln\n")},
    };
    for (const Row& r : rows) {
        // The start values go back in for every row, so values read from the row before cannot
        // make this one pass.
        s = DataFile::start_values();
        engine.core.logs.error_memo.clear();
        QFile f(home.file("0A5.adf"));
        // The file is opened without text mode, so the line ends go to disk exactly as the row
        // gives them.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(r.bytes);
        f.close();
        df.RCFG();
        // A new home has Rt=true, so false can only come from the edited line.
        EXPECT_FALSE(s.ctrl_agentmonitor) << r.name;
        EXPECT_EQ(s.POP_host, "pop.example.org") << r.name;
        EXPECT_EQ(s.SMTP_port, "587") << r.name;
        EXPECT_EQ(s.mlag, "7") << r.name;
        EXPECT_TRUE(warnings().isEmpty()) << r.name << ": " << qPrintable(warnings().join('\n'));

        df.SCFG();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        f.close();
        // The save leaves out any byte order mark, so the file begins with the section name again.
        EXPECT_TRUE(after.startsWith("[USER_VARS]\r\n")) << r.name;
        // Equal counts mean that every LF has its CR in front, so no line kept the end it had
        // after the edit.
        EXPECT_EQ(after.count("\r\n"), after.count('\n')) << r.name;
        // A section that was not recognised could be written a second time; one [SYS] shows that
        // the edited lines were taken up and not doubled.
        EXPECT_EQ(after.count("[SYS]"), 1) << r.name;
        EXPECT_TRUE(after.contains("\r\nRt=false\r\n")) << r.name;
        EXPECT_TRUE(after.contains("\r\nServerName=pop.example.org\r\n")) << r.name;
    }
}
