// The transcript's lines, whole, for a reply with and without an SMS order.
#include "core/clock.h"
#include "mail/mail_result.h"
#include "mail/transcript_layout.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

// Fake gateway that keeps a record of each formatting request and answers number|data, so the test
// can see both what was asked for and where the answer lands in the transcript.
class GatewaySubjects final : public MailSender {
public:
    QStringList asked;
    MailResult send_mail(OutgoingMessage&, const QString&) override { return MailResult{}; }
    QString expand_gateway_format(Gateway kind, const QString& data,
                                  const QString& number) override {
        asked << QStringLiteral("%1 %2 %3").arg(kind == Gateway::Sms ? "sms" : "fax", data, number);
        return number + u'|' + data;
    }
};

// Runs transcript_lines twice over the same entry and mail: first with no SMS order, then with the
// SMS fields and the fingerprint switched on, so only the tail after head differs.
TEST(TranscriptLayoutTest, LinesOfTheMailAsItWent) {
    Settings s;
    s.me_name = QStringLiteral("Jane Doe");
    OutMsg entry;
    entry.msgID = 17;
    // The run of trailing commas is expected back unchanged in the Attachments line.
    entry.attach = QStringLiteral("/home/j/brochure.pdf,,,,,,,,");
    OutgoingMessage sent;
    sent.set_to({MailAddress{QStringLiteral("Ann One"), QStringLiteral("ann@one.example")}});
    sent.set_subject(QStringLiteral("The W-100 [spam-ok]"));
    sent.set_body({QStringLiteral("Dear Ann,"), QStringLiteral("Price is: $120 USD")});
    const QDateTime when(QDate(2026, 12, 20), QTime(8, 5, 9));
    GatewaySubjects gateways;

    // The date and time come from the same clock functions, so their format is not pinned here.
    const QStringList head = {
        "Orvane Assist Email Message Trasnscript",
        "For Jane Doe (" + clock::short_date(when) + " @ " + clock::long_time(when) + ")",
        "Email to: Ann One <ann@one.example>",
        "Subject : The W-100 [spam-ok]",
        "Dear Ann,",
        "Price is: $120 USD",
        "",
    };
    const QString note = "Note: Attachments are archived in /data/create/ directory for your "
                         "reference";
    const QStringList without_sms =
        head +
        QStringList{"SMS message: No SMS sent", "Attachments: /home/j/brochure.pdf,,,,,,,,", note};
    EXPECT_EQ(transcript_lines(s, entry, sent, gateways, "/data/", when), without_sms);
    // With no SMS number the gateway must not be consulted at all.
    EXPECT_TRUE(gateways.asked.isEmpty());

    entry.sms_to = QStringLiteral("5551234");
    entry.sms_text = QStringLiteral("Quote sent");
    s.enable_fingerprint = true;
    // The expected line joins this value and the msgID with a dot: OV-ABC and 17 give OV-ABC.17.
    s.support_fingerprint = QStringLiteral("OV-ABC");
    const QStringList with_sms = head + QStringList{"SMS message: 5551234|Quote sent",
                                                    "Attachments: /home/j/brochure.pdf,,,,,,,,",
                                                    "Orvane Fingerprint: OV-ABC.17", note};
    EXPECT_EQ(transcript_lines(s, entry, sent, gateways, "/data/", when), with_sms);
    // One request in total, so the first call added nothing.
    EXPECT_EQ(gateways.asked, QStringList{"sms Quote sent 5551234"});
}

} // namespace
