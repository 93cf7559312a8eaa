// Settings changed by their data-file names as the panels change them: what is taken, what is
// refused and in which words, and what the file holds afterwards.
#include "setup/settings_by_name.h"

#include "../test_engine.h"
#include "core/ini.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// Runs a real engine on an empty temporary data folder. A test turns a key name and a text into a
// SettingChange with change() and hands it to apply(), whose returned list holds one line per
// refusal and is empty when the changes were taken.
class SettingsByNameTest : public ::testing::Test {
protected:
    SettingsByNameTest() {
        engine.FormCreate();
        // Comes after FormCreate, so that a timer started there is halted too and no timed work
        // touches the settings during a test.
        engine.task_timer.stop();
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. An unknown
    // name is therefore reported, and the change goes back with a null key.
    SettingChange change(const char* name, const QString& value) {
        QString why;
        const SettingsKey* key = SettingsByName::find(QLatin1String(name), &why);
        EXPECT_NE(key, nullptr) << name << ": " << qPrintable(why);
        return {key, value};
    }
    QStringList apply(const QList<SettingChange>& changes) { return names.apply(changes); }

    // Members are built in this order and destroyed in reverse: the engine needs the folder and
    // the UI, and names needs the engine's parts, so the order must stay.
    QTemporaryDir tmp;
    RecordingUi ui;
    orv::test::TestEngine engine{DataHome(tmp.path()), ui};
    // The two dial-up entries count from 0, so Conn.Connection takes 1 for "Mobile" and refuses 2.
    SettingsByName names{engine.core, engine.reactions, {"Work VPN", "Mobile"}};
};

TEST_F(SettingsByNameTest, GoodValuesAreTakenInTheFormTheFileReadsBack) {
    // in_force is what value() gives back after the change, which need not be the text typed. Key
    // names and choices match in any letter case, outer blanks go from a host name, a choice given
    // in words becomes its number ("Daily" gives 20), and a password reads back as asterisks.
    struct Row {
        const char* name;
        QString value;
        const char* in_force;
    } rows[] = {
        {"Pop3.ServerName", " pop.example.com ", "pop.example.com"},
        {"pop3.serverport", "995", "995"},
        {"POP3.ServerSecurity", "ssl/tls", "SSL/TLS"},
        {"Smtp.SMTPName", "[2001:db8::25]", "[2001:db8::25]"},
        {"Smtp.SMTPtype", "Simple Login", "1"},
        {"Smtp.SMTPSecurity", "starttls", "STARTTLS"},
        {"CT.Rt", "on", "true"},
        {"CT.ri", "0", "false"},
        {"CT.tm", "Daily", "20"},
        {"CT.mpl", "low", "3"},
        {"SYS.username", "Jane Doe", "Jane Doe"},
        {"SYS.mymail", "jane@doe.example", "jane@doe.example"},
        {"SYS.agentcode", "12 34", "12 34"},
        {"SP.Connwait", "5", "5"},
        {"Conn.Connection", "1", "1"},
        {"FA.ap1", "/srv/a,\"/srv/b c\"", "/srv/a,\"/srv/b c\""},
        {"Pop3.ServerPassword", " pass word ", "********"},
    };
    // The rows are applied one after another to the same engine, so their values add up and are
    // saved together further down.
    for (const Row& r : rows) {
        EXPECT_EQ(apply({change(r.name, r.value)}), QStringList()) << r.name;
        // change() serves here only to look up the key; its empty value is never applied.
        EXPECT_EQ(names.value(*change(r.name, {}).key), QLatin1String(r.in_force)) << r.name;
    }
    // A processing mode is one choice, as on the panel.
    EXPECT_TRUE(engine.settings.Ctrl_noprocessing);
    // The change names CT.pr alone, yet it must also clear the no-processing flag that was set
    // until now.
    EXPECT_EQ(apply({change("CT.pr", "true")}), QStringList());
    EXPECT_FALSE(engine.settings.Ctrl_noprocessing);

    // The file is then read with a separate IniFile, so the expectations see what was written and
    // not what the engine holds in memory.
    engine.core.save_settings(QStringLiteral("SET"));
    IniFile file;
    file.load(engine.core.home.file(QStringLiteral("0A5.adf")));
    // Blanks in a name are stored as underscores, while the setting in memory keeps "Jane Doe".
    EXPECT_EQ(file.value("SYS", "username"), "Jane_Doe");
    EXPECT_EQ(file.value("Pop3", "ServerSecurity"), "SSL/TLS");
    EXPECT_EQ(file.value("CT", "pl"), "false");
    const QString stored = file.value("Pop3", "ServerPassword");
    // Either prefix will do, since both mark a stored form other than the typed text.
    EXPECT_TRUE(stored.startsWith("enc1:") || stored.startsWith("kc1:")) << qPrintable(stored);
    // Read back after the save, the password is the one typed, blanks and all.
    EXPECT_EQ(engine.settings.pop_password, " pass word ");
    EXPECT_EQ(engine.settings.SMTP_AuthType, 1);
}

// Each refusal must start with the key's name and contain the fragment given, so a row need not
// spell out the whole message.
TEST_F(SettingsByNameTest, BadValuesAreRefusedInTheOwnersWordsAndNothingChanges) {
    struct Row {
        const char* name;
        QString value;
        const char* refusal;
    } rows[] = {
        {"Pop3.ServerPort", "0", "Pop3.ServerPort=0: a port is a number from 1 to 65535"},
        {"Pop3.ServerPort", "65536", "a port is a number from 1 to 65535"},
        {"Smtp.SMTPPort", "smtp", "a port is a number from 1 to 65535"},
        {"Pop3.MaxMessageMB", "0", "from 1 to 2000"},
        {"SP.Connwait", "100", "minutes from 0 to 99"},
        {"Smtp.SMTPSecurity", "TLS", "the security is None, STARTTLS or SSL/TLS"},
        {"Smtp.SMTPtype", "2", "the authentication is one of 0 \"None\", 1 \"Simple Login\""},
        {"CT.MMP", "maybe", "a switch is true or false"},
        {"CT.tm", "25", "the checking interval is one of 0 \"1 minute\""},
        {"Conn.Connection", "2", "-1 (none) or the number of a dial-up entry: 0 \"Work VPN\""},
        {"Pop3.ServerName", "pop.example.com:995", "the port in its own key"},
        {"Pop3.ServerName", "pop example", "letters, digits, dots and dashes"},
        {"SYS.mymail", "jane", "give one e-mail address"},
        {"SYS.fwdname", "a@b, c@d", "give one e-mail address"},
        {"SYS.username", "Jane", "Sorry, you MUST enter a first AND last name in this field"},
        {"SYS.username", "J Doe", "Sorry, you MUST enter a FULL first name"},
        {"SYS.username", "", "give the owner's first and last name"},
        {"SYS.agentname", "Sally\nSmith", "cannot hold a line break"},
        {"NOTES.auto_created", "x", "the program writes this key itself"},
        {"SP.FprintID", "x", "the program writes this key itself"},
        {"Aset.Enabled", "true", "only a sub-assistant's data file"},
        {"CMD.cset", "2", "Cmds panel"},
        {"SP.SMSFile", "/nonexistent/sms.txt", "cannot read /nonexistent/sms.txt"},
    };
    // A copy, not a reference, so it keeps the values from before the first row.
    const Settings before = engine.settings;
    // A call is all or nothing. The valid host comes first in each list, so a version that applied
    // changes as it went would already have set it when it met the bad one. In the rows for
    // Pop3.ServerName the same key even appears twice.
    for (const Row& r : rows) {
        // A good change beside the bad one is not made either.
        const QStringList refused =
            apply({change("Pop3.ServerName", "pop.example.com"), change(r.name, r.value)});
        // Exactly one line: the good change is held back without being reported as refused.
        ASSERT_EQ(refused.size(), 1) << r.name;
        EXPECT_TRUE(refused[0].startsWith(QLatin1String(r.name))) << qPrintable(refused[0]);
        EXPECT_TRUE(refused[0].contains(QLatin1String(r.refusal))) << qPrintable(refused[0]);
        EXPECT_EQ(engine.settings.POP_host, before.POP_host) << r.name;
    }
    // A password is named, never shown.
    const QStringList pw = apply({change("Smtp.SMTPPassword", "sec\nret")});
    // The line break gets the password refused. Other refusals may quote the value, as in
    // "Pop3.ServerPort=0", so this one is checked for leaving it out.
    ASSERT_EQ(pw.size(), 1);
    EXPECT_FALSE(pw[0].contains("sec")) << qPrintable(pw[0]);
    // Refusals come back as return values; none may open a message box.
    EXPECT_TRUE(ui.boxes.isEmpty()) << qPrintable(ui.boxes.join('\n'));
}

// The three rows are the ways a name can fail: unknown section, unknown key in a known section,
// and no section at all. find() is static, so no engine is needed.
TEST(SettingsByNameFind, UnknownNamesSayWhichThereAre) {
    struct Row {
        const char* name;
        const char* error;
    } rows[] = {
        {"Foo.bar", "unknown setting Foo.bar: the data file has no section [Foo]; its sections are "
                    "USER_VARS, NOTES, POS, SYS,"},
        {"CT.Nope", "unknown setting CT.Nope: the keys of [CT] are MMP, Rt, tm,"},
        {"ServerName", "ServerName is not a setting: name it as SECTION.KEY"},
    };
    for (const Row& r : rows) {
        QString why;
        EXPECT_EQ(SettingsByName::find(QLatin1String(r.name), &why), nullptr);
        // Only the start is compared, because the lists of sections and keys go on after it.
        EXPECT_TRUE(why.startsWith(QLatin1String(r.error))) << qPrintable(why);
    }
    QString why;
    // A lower-case name finds the key, and name_of() gives it back in the data file's own
    // spelling.
    const SettingsKey* k = SettingsByName::find(QStringLiteral("smtp.smtppassword"), &why);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(SettingsByName::name_of(*k), "Smtp.SMTPPassword");
    EXPECT_TRUE(SettingsByName::is_password(*k));
}

} // namespace
