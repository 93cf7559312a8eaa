/*
 * Feeds messages to the test panel and checks the reply, the status, the errors and the error
 * light. One edit area serves the three tabs, so what it holds and whether it can be edited depend
 * on the tab shown, while the panel keeps the message, reply and errors apart. A click on test
 * decodes the message and moves to the reply tab; the mail pass can reach the same light and tab
 * through a signal.
 */
#include "fixture.h"

#include "ui/test_panel.h"

#include <QLabel>
#include <QTabBar>

namespace orv::ui::test {
namespace {

// The test panel over an Assistant "Sally" (code 1234) owned by Jane Doe.
class TestPanelTest : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        Settings& s = engine.settings;
        s.agent_name = QStringLiteral("Sally");
        s.agent_code = QStringLiteral("1234");
        s.me_name = QStringLiteral("Jane Doe");
        engine.data_file.SCFG();
        // Drops the trace lines left by the start, so a test finds those of its own click first.
        engine.core.logs.testmemo.clear();
        window.show();
        window.open_panel(Panel::Test);
        panel = qobject_cast<TestPanel*>(window.panel(Panel::Test));
        ASSERT_NE(panel, nullptr);
        memo = panel->editor();
    }

    // Call this with the Message tab shown. From another tab the click decodes the message the
    // panel has kept and not the text set here.
    void test(const QString& message) {
        memo->setPlainText(message);
        click("test_test");
    }
    void show_tab(int tab) { child<QTabBar>("test_tabset")->setCurrentIndex(tab); }
    QStringList shown() const { return memo->toPlainText().split(u'\n'); }

    TestPanel* panel = nullptr;
    QPlainTextEdit* memo = nullptr;
};

TEST_F(TestPanelTest, ReplyTabShowsTheReplyLinesTheStatusAndAnUnlitLight) {
    // A message starts with the Assistant's name and code, followed by the commands. Each msg line
    // becomes one reply line, with a space at its end.
    test(QStringLiteral("Sally\n1234\nmsg Hello from Jane\nmsg Second line\n"));

    EXPECT_EQ(panel->shown_tab(), TestPanel::Reply);
    EXPECT_EQ(child<QTabBar>("test_tabset")->currentIndex(), TestPanel::Reply);
    EXPECT_TRUE(memo->isReadOnly());
    const QStringList lines = shown();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 4),
              QStringList({QStringLiteral("Hello from Jane "), QStringLiteral("Second line "),
                           QStringLiteral("______________________________________"),
                           QStringLiteral("- Email Header  information/ setting -")}));
    EXPECT_EQ(lines.last(), QStringLiteral("Control settings:"));
    EXPECT_EQ(child<QLabel>("test_status")->text(), QStringLiteral("Status: send"));
    EXPECT_FALSE(panel->error_light());
    EXPECT_FALSE(child<QLabel>("test_light")->property("lit").toBool());
    EXPECT_EQ(panel->test_errors(), QString());
    EXPECT_EQ(trace().mid(0, 2),
              QStringList({QStringLiteral("test.click --> DMC"), QStringLiteral("DMC [begin]")}));
    EXPECT_TRUE(engine.outbox.entries().isEmpty()) << "a test queues nothing";
}

TEST_F(TestPanelTest, LineBreaksInsideReplyLinesAreShownAsBreaks) {
    // With "reply" the card follows the message as one line that begins with LF CR.
    test(QStringLiteral("Sally\n1234\nreply\nmsg Jane\n"));
    // These are the reply lines as decoded, before their breaks are changed for the edit area.
    const QStringList& reply = panel->test_reply();
    const qsizetype jane = reply.indexOf(QStringLiteral("Jane "));
    // Both bounds are checked first, since the card is read from the line after "Jane ".
    ASSERT_GE(jane, 0);
    ASSERT_LT(jane + 1, reply.size());
    const QString card = reply[jane + 1];
    ASSERT_TRUE(card.startsWith(QStringLiteral("\n\r"))) << qPrintable(card);

    // The lines' own CR LF is one break; LF then CR inside the card line are two.
    QString expected = card;
    // "Jane " ends in CR LF and the card begins with LF CR, so the text shows one break for the
    // first pair and two for the second, with the card's text after three in all.
    expected.replace(QStringLiteral("\n\r"), QStringLiteral("\n\n"));
    EXPECT_TRUE(memo->toPlainText().contains(QStringLiteral("\nJane \n") + expected + u'\n'))
        << qPrintable(memo->toPlainText());
    EXPECT_FALSE(memo->toPlainText().contains(u'\r'));
}

TEST_F(TestPanelTest, BadCommandLightsTheLightAndTheErrorsTabShowsIt) {
    const QString message = QStringLiteral("Sally\n1234\nfrob the knob\nmsg Jane Doe here\n");
    test(message);
    EXPECT_TRUE(panel->error_light());
    EXPECT_TRUE(child<QLabel>("test_light")->property("lit").toBool());

    show_tab(TestPanel::Errors);
    EXPECT_TRUE(memo->isReadOnly());
    // The error names the unknown word, frob, and not the whole line.
    EXPECT_TRUE(memo->toPlainText().contains(
        QStringLiteral("\"syntax : bad key, command, or variable detected [frob]\",")))
        << qPrintable(memo->toPlainText());
    EXPECT_FALSE(memo->toPlainText().contains(u'\r'));

    // The message is kept while the other tabs are looked at, and a test from there decodes it
    // again, not what the edit area shows.
    show_tab(TestPanel::Reply);
    click("test_test");
    EXPECT_EQ(panel->test_msg(), message);
    EXPECT_EQ(panel->status(), QStringLiteral("send"));
    // The bad line does not stop the decoding: the msg line after it still gives its reply, and
    // the status is "send".
    EXPECT_TRUE(panel->test_reply().contains(QStringLiteral("Jane Doe here ")));
    show_tab(TestPanel::Message);
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), message);

    // A good message puts the light out again.
    test(QStringLiteral("Sally\n1234\nmsg Jane Doe here\n"));
    EXPECT_FALSE(panel->error_light());
}

TEST_F(TestPanelTest, ACmdMsgOfTheMailPassLightsTheLampAndShowsTheReplyTab) {
    // The signal is sent by hand, so no mail is needed. A text lights the lamp and becomes the
    // error text; the empty string further down puts the lamp out.
    emit engine.mail.events.cmdmsg_decoded(QStringLiteral("Item: no such item W-9"));
    EXPECT_TRUE(panel->error_light());
    EXPECT_EQ(panel->test_errors(), "Item: no such item W-9");
    EXPECT_EQ(panel->shown_tab(), TestPanel::Reply);
    emit engine.mail.events.cmdmsg_decoded(QString());
    EXPECT_FALSE(panel->error_light());
}

TEST_F(TestPanelTest, TypedTextSurvivesALookAtTheReply) {
    test(QStringLiteral("Sally\n1234\nmsg Jane\n"));
    show_tab(TestPanel::Message);
    memo->setPlainText(QStringLiteral("Sally\n1234\nmsg Jane again\n"));
    // Leaving the Message tab has to keep what was typed since the last test, because the edit
    // area is now filled with the errors.
    show_tab(TestPanel::Errors);
    show_tab(TestPanel::Message);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Sally\n1234\nmsg Jane again\n"));
}

TEST_F(TestPanelTest, ClearMessageEmptiesEverythingAndClosesTheHelpPanel) {
    // The unknown command gives the panel an error as well as a reply, so there is something in
    // every part for the clear to empty.
    test(QStringLiteral("Sally\n1234\nfrob\nmsg Jane\n"));
    ASSERT_TRUE(panel->error_light());
    click("test_keys");
    ASSERT_TRUE(child("keyhelp")->isVisible());
    click("test_clear");

    EXPECT_EQ(panel->shown_tab(), TestPanel::Message);
    EXPECT_EQ(child<QTabBar>("test_tabset")->currentIndex(), TestPanel::Message);
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(), QString());
    EXPECT_EQ(panel->test_msg(), QString());
    EXPECT_TRUE(panel->test_reply().isEmpty());
    EXPECT_EQ(panel->test_errors(), QString());
    EXPECT_EQ(child<QLabel>("test_status")->text(), QString());
    EXPECT_FALSE(panel->error_light());
    EXPECT_FALSE(child("keyhelp")->isVisible());
    // The edit area is shared, so the other tabs are opened once more to see that no old reply or
    // error comes back.
    for (int tab : {TestPanel::Reply, TestPanel::Errors}) {
        show_tab(tab);
        EXPECT_EQ(memo->toPlainText(), QString()) << tab;
    }
}

TEST_F(TestPanelTest, NoTestWhileMailIsBeingProcessed) {
    // The flag is set by hand for this one click. The refusal shows as a single message box, with
    // the tab unchanged and no decoding in the trace.
    engine.core.flags.busy = true;
    test(QStringLiteral("Sally\n1234\nmsg Jane\n"));
    engine.core.flags.busy = false;
    EXPECT_EQ(ui.boxes.size(), 1);
    EXPECT_EQ(panel->shown_tab(), TestPanel::Message);
    EXPECT_FALSE(trace().contains(QStringLiteral("test.click --> DMC")));
}

} // namespace
} // namespace orv::ui::test
