// One pass over three Assistants on real Dovecot mailboxes and aiosmtpd: the main Assistant, a
// clone answered from the main mailbox, and a master with a mailbox and servers of its own.
#include "../mail/mail_fixture.h"
#include "core/ini.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::test;

namespace {

QString body_of(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).replace("=\r\n", "");
}

class ThreeAssistantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("ORVANE_SECRET_SERVICE", "off");
        ASSERT_TRUE(pop.add_user("sally", "pop-sally-1"));
        ASSERT_TRUE(pop.add_user("bob", "pop-bob-2"));
        ORV_START_OR_SKIP(pop);
        ORV_START_OR_SKIP(smtp);
        ORV_START_OR_SKIP(bob_smtp);
        home.pop_server(kLoopback, pop.port(), "sally", "pop-sally-1");
        home.smtp_server(kLoopback, smtp.port(), smtp.user(), smtp.password());
        home.settings().me_name = "Jane Doe";
        home.save();

        orv::test::TestEngine& e = *home.engine;
        // Bob: a master with his own mailbox, servers and owner.
        e.roster.add_sub_assistant();
        own_assistant("Bob", "4321", "Robert Roe", false);
        home.pop_server(kLoopback, pop.port(), "bob", "pop-bob-2");
        home.smtp_server(kLoopback, bob_smtp.port(), bob_smtp.user(), bob_smtp.password());
        home.save();
        // Dana: a clone, answered from the main mailbox through the main servers.
        e.roster.add_sub_assistant();
        own_assistant("Dana", "8765", "Dan Smith", true);
        home.save();
        e.roster.edit_main(false);
        ASSERT_EQ(home.settings().agent_name, "Sally");
        ASSERT_EQ(e.roster_state.Agentmasters_list, QStringList({"Bob"}));
        ASSERT_EQ(e.roster_state.agentclones_list, QStringList({"Dana"}));
    }

    void own_assistant(const QString& name, const QString& code, const QString& owner, bool clone) {
        Settings& s = home.settings();
        s.agent_name = name;
        s.agent_code = code;
        s.agent_monitoremail = name.toLower() + "@doe.example";
        s.me_name = owner;
        s.me_email = name.toLower() + ".owner@doe.example";
        s.me_mobile = name.toLower() + ".mobile@doe.example";
        s.ctrl_agentmonitor = true;
        home.engine->reactions.set_processonline(s, true);
        s.AgentEnabled = true;
        s.AgentClone = clone;
    }

    static QByteArray cmdmsg(const QString& assistant, const QString& code,
                             const QString& customer) {
        return cmdmsg_mail("to " + assistant, assistant + "\n" + code + "\nemail " + customer +
                                                  "\nmsg Hello from [agent] for [me]\nend\n");
    }

    Dovecot pop;
    SmtpSink smtp;
    SmtpSink bob_smtp{SmtpSink::Options{"bob-sender@orvane.test", "bob-sink-7", Tls::None, {}, {}}};
    MailHome home;
};

TEST_F(ThreeAssistantsTest, EachCmdMsgIsAnsweredWithItsOwnAssistantsTextsAndServers) {
    ASSERT_TRUE(pop.deliver("sally", cmdmsg("Sally", "1234", "ann@one.example")));
    ASSERT_TRUE(pop.deliver("sally", cmdmsg("Dana", "8765", "cat@three.example")));
    ASSERT_TRUE(pop.deliver("bob", cmdmsg("Bob", "4321", "ben@two.example")));
    // A CmdMsg for Bob in the main mailbox is not his: only his own pass serves him.
    ASSERT_TRUE(pop.deliver("sally", cmdmsg("Bob", "4321", "eve@four.example")));

    const auto counter_in = [&](const char* file) {
        IniFile ini;
        ini.load(home.engine->core.home.file(file));
        return ini.value("SP", "Ctr3").toInt();
    };
    const int main_before = counter_in("0A5.adf");
    EXPECT_EQ(home.engine->mail_pass_once(), QString());

    QHash<QString, SmtpMessage> main_by_to;
    for (const SmtpMessage& m : smtp.messages())
        main_by_to.insert(m.recipients.join(","), m);
    ASSERT_TRUE(main_by_to.contains("ann@one.example"))
        << main_by_to.keys().join(" ").toStdString();
    ASSERT_TRUE(main_by_to.contains("cat@three.example"))
        << main_by_to.keys().join(" ").toStdString();
    EXPECT_FALSE(main_by_to.contains("eve@four.example"));
    EXPECT_TRUE(
        body_of(main_by_to["ann@one.example"].bytes).contains("Hello from Sally for Jane Doe"));
    EXPECT_TRUE(
        body_of(main_by_to["cat@three.example"].bytes).contains("Hello from Dana for Dan Smith"))
        << main_by_to["cat@three.example"].bytes.constData();
    EXPECT_EQ(main_by_to["cat@three.example"].login, smtp.user());

    const QList<SmtpMessage> bobs = bob_smtp.messages();
    ASSERT_EQ(bobs.size(), 1);
    EXPECT_EQ(bobs[0].recipients, QStringList({"ben@two.example"}));
    EXPECT_EQ(bobs[0].login, bob_smtp.user());
    EXPECT_TRUE(body_of(bobs[0].bytes).contains("Hello from Bob for Robert Roe"))
        << bobs[0].bytes.constData();

    EXPECT_EQ(pop.mailbox_count("bob"), 0);
    EXPECT_TRUE(home.trace().contains("DMT --> HMT [Bob]"));
    // The pass ends with the main Assistant loaded again.
    EXPECT_EQ(home.settings().agent_name, "Sally");
    // Each data file holds the last message ID its Assistant gave, not a reserved block's top.
    EXPECT_EQ(counter_in("0A5.adf"), main_before + 1);
    EXPECT_EQ(counter_in("bob.adf"), 2);
    EXPECT_EQ(counter_in("dana.adf"), 2);
}

} // namespace
