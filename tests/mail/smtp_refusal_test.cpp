// What the refusals that real submission servers give mean for the message they answer.
#include "mail/smtp_refusal.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace orv;

namespace {

struct RefusalCase {
    const char* name;
    // The same words mean different things at different steps: "451 4.3.0 try later" is
    // RecipientForNow at Rcpt, Sender at MailFrom and MessageForNow at Data.
    SmtpStep step;
    // The lines of a longer reply are joined by a line feed, each with its code still in front.
    const char* reply;
    Refusal want;
};
// Makes gtest name the row when it fails instead of printing the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusalMeaning : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalMeaning, IsReadFromCodeEnhancedCodeAndText) {
    const RefusalCase& c = GetParam();
    // Compares the words and not the enum values, so a failure can be read. It relies on each
    // Refusal having a word of its own.
    EXPECT_EQ(refusal_word(refusal_meaning(c.step, QString::fromUtf8(c.reply))),
              refusal_word(c.want));
}

using S = SmtpStep;
using R = Refusal;

// Text that names the sender decides first, in upper or lower case and on any line of the reply.
// Size comes next, so code 552 is no answer by itself: with 5.2.2 it is a full mailbox and
// concerns the recipient, with 5.3.4 it concerns the message, even at Rcpt. What is left goes by
// the step, and at Rcpt, Data and EndOfData a first digit of 4 makes it "for now".
INSTANTIATE_TEST_SUITE_P(
    Replies, RefusalMeaning,
    ::testing::Values(
        // Recipients.
        RefusalCase{"UnknownUser", S::Rcpt,
                    "550 5.1.1 <bob@x.example>: Recipient address rejected: User unknown",
                    R::RecipientForGood},
        RefusalCase{"NoEnhancedCode", S::Rcpt, "550 no such user", R::RecipientForGood},
        RefusalCase{"RelayDenied", S::Rcpt, "554 5.7.1 <bob@x.example>: Relay access denied",
                    R::RecipientForGood},
        RefusalCase{"MailboxFull", S::Rcpt, "552 5.2.2 mailbox full", R::RecipientForGood},
        RefusalCase{"Greylisted", S::Rcpt,
                    "450 4.2.0 <bob@x.example>: Recipient address "
                    "rejected: Greylisted",
                    R::RecipientForNow},
        RefusalCase{"Busy", S::Rcpt, "451 4.3.0 try later", R::RecipientForNow},
        // The sender, whatever step it comes at.
        RefusalCase{"LoginMismatchAtRcpt", S::Rcpt,
                    "553 5.7.1 <jane@doe.example>: Sender address rejected: not owned by user "
                    "sally@doe.example",
                    R::Sender},
        RefusalCase{"SenderWordAnyCase", S::Rcpt, "550 5.7.0 SENDER blocked", R::Sender},
        RefusalCase{"SenderDomainUnknownForNow", S::Rcpt,
                    "450 4.1.8 <jane@doe.example>: Sender address rejected: Domain not found",
                    R::Sender},
        RefusalCase{"BadSenderSystemAddress", S::Rcpt, "550 5.1.8 Domain of sender does not exist",
                    R::Sender},
        RefusalCase{"BadSenderSyntax", S::Rcpt, "501 5.1.7 Bad sender address syntax", R::Sender},
        RefusalCase{"MultiLineSender", S::Rcpt,
                    "550-5.7.1 This server does not accept mail\n550 5.7.1 from this sender",
                    R::Sender},
        RefusalCase{"AtMailFrom", S::MailFrom, "553 5.7.1 <jane@doe.example>:", R::Sender},
        RefusalCase{"AtMailFromForNow", S::MailFrom, "451 4.3.0 try later", R::Sender},
        RefusalCase{"AtTheEndOfData", S::EndOfData,
                    "550 5.7.1 Sender address rejected: not logged in", R::Sender},
        // The message itself.
        RefusalCase{"SizeAtMailFrom", S::MailFrom,
                    "552 Error: message size exceeds fixed maximum message size", R::Message},
        RefusalCase{"SizeAtMailFromEnhanced", S::MailFrom,
                    "552 5.3.4 Message size exceeds fixed limit", R::Message},
        RefusalCase{"SizeAtRcpt", S::Rcpt, "552 5.3.4 message too big for system", R::Message},
        RefusalCase{"FileTooBig", S::EndOfData, "552 5.3.4 Error: message file too big",
                    R::Message},
        RefusalCase{"ContentCheck", S::EndOfData, "550 5.7.1 Message content rejected", R::Message},
        RefusalCase{"MediaNotSupported", S::EndOfData, "554 5.6.0 message not accepted",
                    R::Message},
        RefusalCase{"DataCommand", S::Data, "554 5.5.1 Error: no valid recipients", R::Message},
        RefusalCase{"QueueFullForNow", S::EndOfData, "452 4.3.1 Insufficient system storage",
                    R::MessageForNow},
        RefusalCase{"DataForNow", S::Data, "451 4.3.0 try later", R::MessageForNow}),
    [](const auto& row) { return std::string(row.param.name); });

// The gist lets equal refusals be told from different ones although each server reply repeats the
// recipient's address.
TEST(RefusalGist, TheSameRefusalForDifferentRecipientsReadsTheSame) {
    const QString ann = "550 5.7.1 <ann@x.example>: Relay denied for ann@x.example";
    const QString jane = "550 5.7.1 <jane@doe.example>: Relay denied for jane@doe.example";
    // The address appears twice in each reply, in angle brackets and bare, and both places have to
    // be levelled for the texts to match.
    EXPECT_EQ(refusal_gist(ann, "ann@x.example"), refusal_gist(jane, "jane@doe.example"));
    // Code and wording still count: relay denied and user unknown stay apart.
    EXPECT_NE(refusal_gist(ann, "ann@x.example"),
              refusal_gist("550 5.1.1 <jane@doe.example>: User unknown", "jane@doe.example"));
    EXPECT_EQ(enhanced_code("550-5.7.1 first\n550 5.7.1 last"), "5.7.1");
    // The enhanced code is taken only from its place right behind the basic code. Digits of that
    // shape later in the text are just text, and the result is then empty.
    EXPECT_EQ(enhanced_code("550 no code here 5.7.1"), "");
}

} // namespace
