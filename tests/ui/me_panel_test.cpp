/*
 * Drives the personal panel of a started window by typing into its fields and clicking save, then
 * checks the message boxes raised, the keys in the SYS section of the data file and the trace
 * lines. One test has the save refused, the other lets it through and looks at what the panel
 * shows afterwards. Both install a counting saver before the click, so a write of the task files
 * is noticed too.
 */
#include "fixture.h"

#include <QLabel>

namespace orv::ui::test {
namespace {

using MePanel = StartedWindowFixture;

TEST_F(MePanel, RefusedNameIsEmptiedAndNothingIsSaved) {
    CountingTaskFiles task_files;
    engine.task_file_saver = &task_files;
    window.open_panel(Panel::Me);
    // A single word has no last name, so the save is refused. The usable address typed next shows
    // that the refusal covers the whole panel and not just the name.
    type("me_name", QStringLiteral("Jane"));
    type("me_email", QStringLiteral("jane@example.com"));
    click("me_save");

    EXPECT_EQ(ui.boxes, QStringList{QStringLiteral(
                            "Sorry, you MUST enter a first AND last name in this field")});
    EXPECT_EQ(child<QLineEdit>("me_name")->text(), QString());
    EXPECT_EQ(engine.settings.me_email, QString()); // no field was copied either
    EXPECT_EQ(value(QStringLiteral("SYS"), QStringLiteral("mymail")), QString());
    EXPECT_TRUE(trace().isEmpty()) << qPrintable(trace().join(u'\n'));
    EXPECT_EQ(task_files.saves, 0);
}

TEST_F(MePanel, SaveWritesTheOwnerAndShowsWhatWasReadBack) {
    CountingTaskFiles task_files;
    engine.task_file_saver = &task_files;
    window.open_panel(Panel::Me);
    type("me_name", QStringLiteral("Jane Doe"));
    // The file keeps the underscore, but reading it back turns it into a space, so the panel ends
    // up showing "Big Jane".
    type("me_nick", QStringLiteral("Big_Jane"));
    type("me_email", QStringLiteral("jane @example.com"));
    type("me_fwd", QStringLiteral("desk@example.com"));
    type("me_mobile", QStringLiteral("jane@phone.example"));
    type("me_sms", QStringLiteral("5551234@sms.example"));
    type("me_homepage", QStringLiteral("www.example.com"));
    type("me_infopage", QStringLiteral("www.example.com/info"));
    click("me_save");

    EXPECT_TRUE(ui.boxes.isEmpty()) << qPrintable(ui.boxes.join(u'\n'));
    // Two values are stored differently from how they were typed: "Jane Doe" becomes "Jane_Doe",
    // and "jane @example.com" loses its space.
    const struct {
        const char* key;
        const char* stored;
    } file[] = {
        {"username", "Jane_Doe"},           {"nickname", "Big_Jane"},
        {"mymail", "jane@example.com"},     {"fwdname", "desk@example.com"},
        {"mymobile", "jane@phone.example"}, {"mysms", "5551234@sms.example"},
        {"homepage", "www.example.com"},    {"infopage", "www.example.com/info"},
    };
    for (const auto& f : file)
        EXPECT_EQ(value(QStringLiteral("SYS"), QLatin1String(f.key)), QLatin1String(f.stored))
            << f.key;
    ASSERT_GE(trace().size(), 2);
    EXPECT_EQ(trace().first(), QStringLiteral("SM --> SCFG"));
    EXPECT_EQ(trace().last(), QStringLiteral("SM <-- SCFG"));
    EXPECT_EQ(task_files.saves, 1);

    // The panel shows the values in force after the read that ends the save.
    EXPECT_EQ(child<QLineEdit>("me_nick")->text(), QStringLiteral("Big Jane"));
    EXPECT_EQ(child<QLineEdit>("me_email")->text(), QStringLiteral("jane@example.com"));
    EXPECT_EQ(child<QLabel>("main_owner")->text(), QStringLiteral("Assigned to: Jane Doe"));
}

} // namespace
} // namespace orv::ui::test
