// The watch mailbox on the real Dovecot, as a second user beside the Assistant's own, with the
// forwards going to the real aiosmtpd: what is forwarded, what stays, what is kept of it.
#include "mail_fixture.h"
#include "servers.h"

#include "mail/incoming_message.h"
#include "mail/watch_forward.h"

#include <QFile>
#include <QFileInfo>

using namespace orv;
using namespace orv::test;

namespace {

// Expects bare LF line ends: a CRLF already in the text would come out as CR CR LF.
QByteArray crlf(QByteArray text) {
    text.replace("\n", "\r\n");
    return text;
}

// The Message-ID is the hex of the subject, so mails with different subjects get different IDs.
// Whatever is passed as extra lands between two headers and must be whole header lines, each
// ending in a newline.
QByteArray plain_mail(const QByteArray& from, const QByteArray& subject, const QByteArray& body,
                      const QByteArray& extra = {}) {
    return crlf("From: " + from + "\nTo: watch@doe.example\nSubject: " + subject +
                "\nMessage-ID: <" + subject.toHex() + "@else.example>\n" + extra +
                "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n" + body + "\n");
}

// The base64 text goes in as it stands, so the caller must encode it. Unlike plain_mail, this mail
// carries no Message-ID.
QByteArray mail_with_file(const QByteArray& from, const QByteArray& subject,
                          const QByteArray& file_name, const QByteArray& base64) {
    return crlf("From: " + from + "\nTo: watch@doe.example\nSubject: " + subject +
                "\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
                "Content-Type: text/plain\n\nPlease see the file.\n--b\n"
                "Content-Type: application/pdf\nContent-Disposition: attachment; filename=\"" +
                file_name + "\"\nContent-Transfer-Encoding: base64\n\n" + base64 + "\n--b--\n");
}

class WatchForwardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pop.add_user(QStringLiteral("sally"), QStringLiteral("pop-pass-7")));
        ASSERT_TRUE(pop.add_user(QStringLiteral("watch"), QStringLiteral("watch-pass-3")));
        // Both servers must be up before the settings below are filled in, because each gets its
        // port only in start().
        ORV_START_OR_SKIP(pop);
        ORV_START_OR_SKIP(smtp);
        home.smtp_server(QString::fromLatin1(kLoopback), smtp.port(), smtp.user(), smtp.password());
        Settings& s = home.settings();
        s.watch_enabled = true;
        s.watch_server = QString::fromLatin1(kLoopback);
        s.watch_port = QString::number(pop.port());
        s.watch_security = QStringLiteral("None");
        s.watch_add1 = QStringLiteral("watch");
        s.watch_pass = QStringLiteral("watch-pass-3");
        s.watch_adds = s.watch_keys = true;
        // The match is case-sensitive for the address as well as the keyword, which the last of
        // the five mails below relies on.
        s.watch_address = {QStringLiteral("*@client.example"), QString()};
        s.watch_keywords = {QStringLiteral("URGENT"), QString()};

        // Five mails, two of which should go out: this one by its sender's address and "Call me"
        // by URGENT in its body. "Nothing" matches neither rule, "Out of office" has a matching
        // sender but is marked as an automatic reply, and "Shouting" differs from both rules in
        // upper and lower case.
        deliver(mail_with_file("Boss <boss@client.example>", "From the boss", "contract.pdf",
                               "JVBERi0xLjQKJcOkw7zDtsOf"));
        deliver(plain_mail("Stranger <someone@else.example>", "Call me", "This is URGENT."));
        deliver(mail_with_file("Nobody <nobody@else.example>", "Nothing", "notes.pdf", "bm90ZXM="));
        deliver(plain_mail("Boss <boss@client.example>", "Out of office", "Back on Monday.",
                           "Auto-Submitted: auto-replied\n"));
        deliver(plain_mail("Boss <boss@CLIENT.EXAMPLE>", "Shouting", "urgent, in lower case"));
    }
    bool started() const { return !IsSkipped() && !HasFatalFailure(); }
    // A failed ASSERT_TRUE leaves only this helper; the caller carries on.
    void deliver(const QByteArray& raw) { ASSERT_TRUE(pop.deliver(QStringLiteral("watch"), raw)); }
    // POP3 removes messages marked for deletion only when the session ends with QUIT, so mailbox
    // counts are checked after the disconnect.
    void visit() {
        EXPECT_TRUE(home.mail().get_mail(QStringLiteral("watch"))) << qPrintable(logs());
        EXPECT_TRUE(home.mail().disconnect_pop());
    }
    QStringList forwarded_subjects() const {
        QStringList out;
        for (const SmtpMessage& m : smtp.messages())
            out << IncomingMessage(m.bytes).subject();
        return out;
    }
    QString logs() const {
        return home.warnings().join(u'\n') + u'\n' + home.server_log().join(u'\n');
    }
    // The three pieces are joined without adding a slash, so the folder has to bring its own.
    QString kept(const QString& name) const {
        return home.home() + WatchForward::attachment_folder() + name;
    }

    MailHome home;
    Dovecot pop;
    SmtpSink smtp;
};

TEST_F(WatchForwardTest, AddressAndKeywordMatchesAreForwardedOnceAndTheRestStays) {
    if (!started()) return;
    visit();

    // The expected order is the reverse of delivery: the boss's mail was delivered first but is
    // forwarded second, which is why index 1 is used for it below.
    ASSERT_EQ(forwarded_subjects(),
              (QStringList{"<Watch fwd> Call me", "<Watch fwd> From the boss"}))
        << qPrintable(logs());
    const IncomingMessage boss(smtp.messages()[1].bytes);
    EXPECT_EQ(smtp.messages()[1].recipients, QStringList{"jane.mobile@doe.example"});
    // The forward goes out under the Assistant's own address; the original sender survives only in
    // the display name and in Reply-To.
    EXPECT_EQ(boss.from(), (MailAddress{"Boss (via Orvane Watch)", "sally@doe.example"}));
    EXPECT_EQ(boss.header("Reply-To"), "boss@client.example");
    EXPECT_EQ(boss.auto_submitted(), "auto-generated");
    EXPECT_EQ(boss.body(), QStringList{"Please see the file."});
    ASSERT_EQ(boss.parts().size(), 2);
    EXPECT_EQ(boss.parts()[1].file_name, "contract.pdf");
    EXPECT_TRUE(home.server_log().contains("Sent watch fwd"));
    EXPECT_TRUE(home.engine->core.logs.Agent_log.lines().last().contains(
        " from: boss@client.example Subject:From the boss"));

    // "Delete fwd mail" is off: everything stays; every file was kept, matched or not.
    EXPECT_EQ(pop.mailbox_count(QStringLiteral("watch")), 5);
    EXPECT_TRUE(QFileInfo::exists(kept("contract.pdf")));
    EXPECT_TRUE(QFileInfo::exists(kept("notes.pdf")));
    EXPECT_TRUE(home.warnings().isEmpty()) << qPrintable(logs());

    // Left on the server, a forwarded message is not forwarded again.
    visit();
    // The sink keeps everything it received, so a total of 2 means the second visit sent nothing.
    EXPECT_EQ(smtp.messages().size(), 2);

    // A forward that comes back into the watch mailbox is mail a machine wrote: it stays there.
    deliver(smtp.messages()[0].bytes);
    visit();
    EXPECT_EQ(smtp.messages().size(), 2);
    // The five original mails plus the forward that came back.
    EXPECT_EQ(pop.mailbox_count(QStringLiteral("watch")), 6);
}

TEST_F(WatchForwardTest, DeleteFwdMailAndDropAttachments) {
    if (!started()) return;
    home.settings().watch_del1 = true;
    // This strips the file from the forward only; the copy in the attachment folder is still
    // expected.
    home.settings().watch_attach = true;
    visit();

    ASSERT_EQ(smtp.messages().size(), 2) << qPrintable(logs());
    const IncomingMessage boss(smtp.messages()[1].bytes);
    EXPECT_EQ(boss.parts().size(), 1) << "the text only";
    EXPECT_TRUE(QFileInfo::exists(kept("contract.pdf")));
    // The two forwarded are gone; the unmatched, the automatic and the wrong-case ones stay.
    EXPECT_EQ(pop.mailbox_count(QStringLiteral("watch")), 3);
    // An empty mailbox gives 0, while a user never added would give -1.
    EXPECT_EQ(pop.mailbox_count(QStringLiteral("sally")), 0);
}

// A forward the SMTP server does not take is tried again at the next visit, and the message is
// not deleted before it went.
TEST_F(WatchForwardTest, AForwardThatFailsIsTriedAgainAtTheNextVisit) {
    if (!started()) return;
    home.settings().watch_del1 = true;
    // A 4xx reply is a temporary refusal in SMTP, and the entry puts that code before the
    // recipient it applies to.
    ASSERT_TRUE(smtp.set_refused({QStringLiteral("450 jane.mobile@doe.example")}));
    // The fetch itself still reports success; the failed forwards show up only as a warning.
    EXPECT_TRUE(home.mail().get_mail(QStringLiteral("watch")));
    EXPECT_TRUE(home.mail().disconnect_pop());
    EXPECT_EQ(smtp.messages().size(), 0);
    EXPECT_TRUE(home.warnings().contains("Warning: Failed SMTP send of a watch fwd [DW1]"))
        << qPrintable(logs());
    // Deleting is on, yet the two matching mails are still here because neither went out.
    EXPECT_EQ(pop.mailbox_count(QStringLiteral("watch")), 5);

    ASSERT_TRUE(smtp.set_refused({}));
    visit();
    EXPECT_EQ(smtp.messages().size(), 2);
    // Five less the two that have now been forwarded.
    EXPECT_EQ(pop.mailbox_count(QStringLiteral("watch")), 3);
}

} // namespace
