/*
 * Runs the owner's administration actions on a whole engine in a temporary home, with a recording
 * user interface in place of windows. Settings are changed in memory, saved or read through the
 * data file, and the effect is then looked for in the files, in the settings and in what the
 * engine replies. The masking tests depend on that order: the text shown to the owner is made from
 * the stored file, so the secrets have to be on disk before it is asked for.
 */
#include "assist/engine.h"

#include "../test_engine.h"

#include "core/text.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv;

namespace {

// The engine is declared last because it is built from the folder and the user interface, and so
// it is also destroyed before them. System changes are switched off before FormCreate, so that the
// start already runs without them. The task timer is stopped afterwards, so no scheduled work runs
// in the middle of a test.
class AdministrationTest : public ::testing::Test {
protected:
    AdministrationTest() : engine(DataHome(tmp.path()), ui) {
        DataHome(tmp.path()).ensure(nullptr);
        engine.apply_system_changes = false;
        engine.FormCreate();
        engine.task_timer.stop();
    }
    QStringList file_lines(const QString& rel) const {
        QStringList l;
        read_lines(tmp.path() + "/" + rel, l);
        return l;
    }

    QTemporaryDir tmp;
    RecordingUi ui;
    orv::test::TestEngine engine;
};

} // namespace

// Each secret gets a value of its own, so that a leak can be told apart by the text that shows up.
TEST_F(AdministrationTest, TheConfigTextMasksEveryPasswordTheCodeAndThePins) {
    Settings& s = engine.settings;
    s.agent_code = "Secret Code";
    s.sms_pin = "4711";
    s.fax_pin = "0815";
    s.support_etestcode = "6677";
    s.pop_password = "pop-pass";
    s.SMTP_password = "smtp-pass";
    s.watch_pass.clear(); // an empty one stays empty: nothing to hide
    s.POP_userID = "sally";
    engine.data_file.SCFG();
    s.adf_file.clear(); // none named yet: the main file, which becomes the stored name

    const QString text = engine.admin.settings_file_text();
    EXPECT_EQ(s.adf_file, "0A5.adf");
    const QStringList l = text.split("\r\n");
    // Masking replaces values and neither drops nor adds lines, so the text has as many lines as
    // the stored file.
    EXPECT_EQ(l.size(), file_lines("0A5.adf").size());
    for (const char* line :
         {"agentcode=********", "ServerPassword=********", "SMTPPassword=********",
          "SMSpin=********", "FAXpin=********", "ETestCode=********", "wad3=", "ServerUser=sally",
          "agentname=Assistant"})
        EXPECT_TRUE(l.contains(QLatin1String(line))) << line;
    // The prefixes enc1: and kc1: are in the list because the protected form of a password must
    // not be shown either.
    for (const char* secret :
         {"Secret", "pop-pass", "smtp-pass", "4711", "0815", "6677", "enc1:", "kc1:"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
}

// A hand edit may put a note after a section's name; the reader still takes the section, and
// so must the masking.
TEST_F(AdministrationTest, TheConfigTextMasksSecretsUnderAnySectionLineTheReaderTakes) {
    const QString file = tmp.path() + "/0A5.adf";
    // QFile::copy does not overwrite, so the file made at the start has to go first.
    QFile::remove(file);
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                                "/../data/adf/section_header_with_note.adf",
                            file));
    engine.data_file.RCFG();
    // Without this the checks below could pass for the wrong reason: a code that the reader did
    // not take would prove nothing about the masking.
    ASSERT_EQ(engine.settings.agent_code, "4321");
    const QStringList l = engine.admin.settings_file_text().split("\r\n");
    for (const char* line :
         {"[SYS] the Assistant", "agentcode=********", "ServerPassword=********"})
        EXPECT_TRUE(l.contains(QLatin1String(line))) << line;
    EXPECT_FALSE(l.join(u'|').contains("4321"));
    EXPECT_FALSE(l.join(u'|').contains("clear pass"));
}

TEST_F(AdministrationTest, WatchListsGoToTheLoadedAssistantsFile) {
    Settings& s = engine.settings;
    s.watch_address = {"ann@one.example", "*@two.example"};
    engine.admin.save_watch_addresses();
    EXPECT_EQ(file_lines("wadds.ovc"), s.watch_address);

    // The list's file takes its name from the loaded data file with the ending changed, so "sales
    // desk.adf" gives "sales desk.wad". The list in wadds.ovc, saved before, must stay as it was.
    s.adf_file = "sales desk.adf";
    s.watch_address = {"cy@three.example"};
    engine.admin.save_watch_addresses();
    EXPECT_EQ(file_lines("sales desk.wad"), s.watch_address);
    EXPECT_EQ(file_lines("wadds.ovc"), QStringList({"ann@one.example", "*@two.example"}));

    engine.admin.watch_all();
    EXPECT_TRUE(engine.mail.forwards_all_watch_mail());
}

TEST_F(AdministrationTest, ProcessingAndSelfTestActAsTheOwnersClicks) {
    Settings& s = engine.settings;
    // The two choices exclude each other: choosing one clears the flag of the other, and the read
    // status text follows in the same step.
    engine.admin.select_processing(AdminPort::Processing::WhileOnline);
    EXPECT_TRUE(s.Ctrl_processonline);
    EXPECT_FALSE(s.Ctrl_noprocessing);
    EXPECT_EQ(s.Ctrl_readstatus, "Online");
    engine.admin.select_processing(AdminPort::Processing::None);
    EXPECT_TRUE(s.Ctrl_noprocessing);
    EXPECT_FALSE(s.Ctrl_processonline);
    EXPECT_EQ(s.Ctrl_readstatus, "NoRead");

    s.agent_code = "1234";
    s.Ctrl_monitor = false;
    engine.data_file.SCFG();
    bool shown = false;
    QObject::connect(&engine.reactions, &SwitchReactions::checking_changed,
                     [&](bool on) { shown = on; });
    // ov! etest with the wizard open: the rows move and checking goes on.
    engine.screens.wizard = true;
    // The message carries the name, the code and the command on separate lines; the code has to
    // match the agent code set above.
    const TryResult r = engine.try_message("Assistant\n1234\nov! etest\n");
    EXPECT_EQ(engine.screens.loop_backs, 1);
    EXPECT_TRUE(s.Ctrl_monitor);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(r.reply.contains("Subject: Orvane Assistant Assistant signing in"))
        << qPrintable(r.reply.join('\n'));
}
