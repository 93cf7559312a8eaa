/*
 * Feeds whole command messages to the decoder and checks what comes out: reply lines, status word,
 * error text, work state and queued messages. Most tests go through the fixture's run or decode
 * and read the returned result. Others call DMC directly, to pass a MessageInfo, to use separate
 * work states or to look into the outbox. A message has to open with the agent's name and code, or
 * none of its commands run. Order matters where one test decodes several messages, as some state
 * carries over from one to the next.
 */
#include "lang_fixture.h"

using namespace orv;

namespace {

class DecoderTest : public orv::test::LangFixture {
protected:
    QString errors_of(const QString& text) { return run(text).errors; }
};

// Each error entry brings its own leading line break and trailing comma, so the expected text for
// several errors is plain concatenation in the order they are reported.
const QString kUnknownAgent = "\r\n\"security : message ignored [no agent name/ code provided]\",";
const QString kUnsigned =
    "\r\n\"security : message is unsigned [no sender name provided in message text]\",";

} // namespace

TEST_F(DecoderTest, IdentificationByNameAndCode) {
    struct Row {
        const char* text;
        const char* status;
    } rows[] = {
        {"Sally\r\n1234\r\nmsg Hello from Jane\r\n", "send"},
        {"Sally\r\n\r\n1234\r\nmsg Hello from Jane\r\n", "send"}, // the code on the third line
        {"SALLY,\r\n 1234.\r\nmsg Hello from Jane\r\n", "send"},  // marks trimmed, name in any case
        {"Sally\r\n12345\r\nmsg Hello from Jane\r\n", "ignored_sec"}, // wrong code: unsigned too
        {"\r\n1234\r\nmsg Hello from Jane\r\n", "ignored_sec"},
        {"Sally\r\n1234\r\n", "ignored_sec"}, // nothing signs an empty reply
    };
    // The texts meant to be sent all mention Jane, because a reply that names no sender counts as
    // unsigned and ends as ignored_sec even when name and code are right. A new row that forgets
    // the name would fail for that reason instead of the one it tests.
    for (const Row& r : rows)
        EXPECT_EQ(run(r.text).status, QLatin1String(r.status)) << r.text;

    // The code is compared with case, the name without: "sally" is accepted, but "abc" does not
    // match "AbC". The refusal brings two errors, since no msg line ran and so nothing signed the
    // reply either.
    settings.agent_code = "AbC";
    EXPECT_EQ(run("sally\nAbC\nmsg Jane here").status, "send");
    const auto refused = run("sally\nabc\nmsg Jane here");
    EXPECT_EQ(refused.status, "ignored_sec");
    EXPECT_EQ(refused.errors, kUnknownAgent + kUnsigned);
    EXPECT_TRUE(body(refused.reply).isEmpty()); // no line of it ran
}

TEST_F(DecoderTest, LinesSkippingCommentsAndEnd) {
    const auto r = run(
        "Sally\n1234\nmsg one Jane\n~\nmsg skipped\n~\n~ a note\nmsg two\nend\nmsg after end\n");
    // A "~" alone on a line switches skipping on and the next one switches it off, so "msg
    // skipped" is lost. A "~" followed by text is a comment for that line only, which is why "msg
    // two" still runs.
    EXPECT_EQ(body(r.reply), QStringList({"one Jane ", "two "}));
    EXPECT_EQ(r.status, "send");
    EXPECT_TRUE(r.errors.isEmpty()) << qPrintable(r.errors);
}

TEST_F(DecoderTest, ProseAfterAMessageLineIsMessageText) {
    // The score separates a sentence from a command that starts with the same word. The question
    // scores 6 for its six words, and blanks at the end add nothing to the 5 of the thank-you
    // line, while "do task1" gets only 1.
    EXPECT_EQ(prose_score("do you want the blue one?"), 6);
    EXPECT_EQ(prose_score("do task1"), 1);
    EXPECT_EQ(prose_score("thank you for the order.   "), 5);
    EXPECT_EQ(prose_score(" a"), 1);

    const auto r =
        run("Sally\n1234\nmsg Hello Jane\nthank you for the order.\ndo you want the blue one?\n"
            "do task1\n");
    // A line taken as message text still loses its first word: "thank you for the order." arrives
    // as "you for the order. ". The low-scoring "do task1" runs as a command even though it
    // follows message text, hence the unknown task error.
    EXPECT_EQ(body(r.reply), QStringList({"Hello Jane ", "you for the order. ",
                                          "you want the blue one? ", "\n\r"}));
    EXPECT_EQ(r.errors, "\r\n\"task : unknown task [task1 ]\",");
}

TEST_F(DecoderTest, WordsThatAreNoCommand) {
    // Outside a message: a syntax error, and decoding goes on.
    auto r = run("Sally\n1234\nfrob the knob\nmsg Jane\n");
    EXPECT_EQ(r.errors, "\r\n\"syntax : bad key, command, or variable detected [frob]\",");
    EXPECT_EQ(body(r.reply), QStringList({"Jane "}));

    // Right after a message line the word is message text, also across CmdMsgs.
    r = run("Sally\n1234\nmsg Hello Jane\nfrob knob\n");
    EXPECT_EQ(body(r.reply), QStringList({"Hello Jane ", "knob "}));
    // Depends on the run before it. Right after the code, "frob" was a syntax error in the first
    // run, but here the previous message ended inside message text, and that state outlives the
    // run. Reordering these runs changes the results.
    r = run("Sally\n1234\nfrob again\n");
    EXPECT_EQ(body(r.reply), QStringList({"again "}));
}

TEST_F(DecoderTest, VariableAndKeyLines) {
    const auto r =
        run("Sally\n1234\nvar5 blue widgets...\nmsg The [var5] are here, Jane\n[myintro]\n");
    // The dots after "blue widgets" are trimmed when the variable is stored, so they do not turn
    // up in mid-sentence. A bracketed key alone on a line becomes a reply line of its own.
    EXPECT_EQ(body(r.reply), QStringList({"The blue widgets are here, Jane ", "Dear Sir/ Madam,"}));
    EXPECT_TRUE(r.errors.isEmpty()) << qPrintable(r.errors);
}

TEST_F(DecoderTest, FramingAttachmentNoteAndHeaderBlock) {
    const auto r = run("Sally\n1234\nemail Ann Lee <ann@example.com>\nreply\nattach "
                       "brochure.pdf\nmsg Here it is\n");
    // The checks below index into the reply, so a short one has to stop the test here. The first
    // four entries are the greeting, the message, the attachment note and the signature;
    // everything after them is the header block.
    ASSERT_GE(r.reply.size(), 4);
    EXPECT_EQ(
        r.reply[0],
        "Dear Ann,\n\rI`m Sally, Jane Doe`s assistant. He asked that I forward the following on "
        "to you, if you have any question please contact Jane by email at: jane@example.com, "
        "or by phone: .");
    EXPECT_EQ(r.reply[1], "Here it is ");
    EXPECT_EQ(r.reply[2], "\n\rFor your reference please find brochure.pdf attached. ");
    EXPECT_EQ(r.reply[3], "\n\rSally\n\rE-mail Agent for Jane Doe");
    const QStringList header = r.reply.mid(4);
    ASSERT_EQ(header.size(), 18);
    EXPECT_EQ(header[3], "To: ann@example.com");
    EXPECT_EQ(header[7], "Subject: ");
    EXPECT_EQ(header[8], "Attachment: " + home.file("attach/brochure.pdf"));
    // The second attachment slot is empty yet still has its line, so positions in the block do not
    // depend on how many files are attached.
    EXPECT_EQ(header[9], "Attachment: ");
    EXPECT_EQ(header[17], "Control settings:");
    EXPECT_EQ(r.status, "send");
}

TEST_F(DecoderTest, HtmlMessagesAreRunWhenIdentifiedAndWarned) {
    MessageInfo html{
        "ann@example.com", "multipart/alternative", {"text/plain", "text/html"}, false, {}};
    // In test mode the reply is left in ws.test_reply instead of going to the outbox.
    ws.test_mode = true;
    // The HTML warning alone does not stop an identified message: it is still Send, with the
    // warning in errors and the sender's address in reject_addr.
    EXPECT_EQ(decoder.DMC(ws, split_lines("Sally\n1234\nmsg Jane here\n"), html), OutStatus::Send);
    EXPECT_EQ(ws.reject_addr, "ann@example.com");
    EXPECT_EQ(ws.errors, "\r\n\"Warning : Message ignored as it contains HTML formatting\",");
    ws.errors.clear();
    EXPECT_EQ(decoder.DMC(ws, split_lines("Nobody\n0\nmsg Jane here\n"), html),
              OutStatus::IgnoredSec);
}

// "Read the plain text of HTML mail": the plain part of a top-level alternative is the CmdMsg,
// and the HTML copy beside it is no reason to reject it. Mail with no such part stays rejected.
TEST_F(DecoderTest, ThePlainAlternativeIsReadOnlyWhenTheOwnerSaysSo) {
    // The tags keep these lines from matching the agent's name and code, while the phone message
    // carries the same commands untagged in its own last field. The status therefore tells which
    // of the two texts was read.
    const QStringList html_lines = split_lines("<p>Sally</p>\n<p>1234</p>\n<p>msg Jane here</p>\n");
    const MessageInfo phone{"jane@example.com",
                            "multipart/alternative",
                            {"text/plain", "text/html"},
                            true,
                            split_lines("Sally\n1234\nmsg Jane here\n")};
    const MessageInfo html_only{"jane@example.com", "text/html", {"text/html"}, false, {}};
    const MessageInfo mixed{
        "jane@example.com", "multipart/mixed", {"text/plain", "text/html"}, false, {}};
    const QString html_warning =
        "\r\n\"Warning : Message ignored as it contains HTML formatting\",";
    ws.test_mode = true;
    // Gets the same tagged lines but is declared as plain text. It is refused without the HTML
    // warning, so the warning follows the declared type and not the tags in the text.
    const MessageInfo plain{"jane@example.com", "text/plain", {"text/plain"}, false, {}};
    struct Row {
        bool setting;
        const MessageInfo* message;
        const char* status;
        bool warned;
        TextKind kind; // what the security warning will say it was
    } rows[] = {
        {false, &phone, "ignored_sec", true, TextKind::Html}, // the HTML lines name no Assistant
        {true, &phone, "send", false, TextKind::PlainPart},
        {true, &html_only, "ignored_sec", true, TextKind::Html},
        {true, &mixed, "ignored_sec", true, TextKind::Html},
        {true, &plain, "ignored_sec", false, TextKind::PlainText},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(qPrintable(r.message->content_type + (r.setting ? " on" : " off")));
        settings.Ctrl_readplaintext = r.setting;
        // One work state serves all rows and the warning is matched at the very start of errors,
        // so nothing from the row before may remain.
        ws.errors.clear();
        EXPECT_EQ(out_status_word(decoder.DMC(ws, html_lines, *r.message)),
                  QLatin1String(r.status));
        EXPECT_EQ(ws.errors.startsWith(html_warning), r.warned) << qPrintable(ws.errors);
        // The test never clears reject_addr. The second row follows a warned one and expects it
        // empty, so DMC has to reset it for each message.
        EXPECT_EQ(ws.reject_addr.isEmpty(), !r.warned);
        EXPECT_EQ(ws.text_kind, r.kind);
    }
    settings.Ctrl_readplaintext = true;
    ws.errors.clear();
    decoder.DMC(ws, html_lines, phone);
    EXPECT_EQ(body(ws.test_reply), QStringList({"Jane here "}));
    EXPECT_EQ(ws.cmd_text, "Sally\r\n1234\r\nmsg Jane here");
    EXPECT_TRUE(ws.errors.isEmpty()) << qPrintable(ws.errors);
}

// Web and phone editors put no-break spaces after words and at line ends, and indent with tabs;
// the owner typed blanks. What was sent is quoted to the owner as it came.
TEST_F(DecoderTest, TabsAndUnicodeSpacesAreTheBlanksTheyStandFor) {
    settings.support_autocaps = true;
    struct Row {
        const char* name;
        QString text;
        QStringList body;
        const char* msgto;
        const char* subj;
    } rows[] = {
        {"code", "Sally\u00a0\n1234\u00a0\nmsg Hello Jane\n", {"Hello Jane "}, "", ""},
        {"command words",
         "Sally\n1234\nemail\u00a0ann@example.com\u00a0\nabout\tyour order\t\n"
         "msg\u2003Hello Jane\n",
         {"Hello Jane "},
         "ann@example.com",
         "Your Order "},
        {"end",
         "Sally\n1234\nmsg Hello Jane\nend\u00a0\nFrom: Ann\nInternal note: our cost price is 40 "
         "dollars.\n",
         {"Hello Jane "},
         "",
         ""},
        {"end among blanks",
         "Sally\n1234\nmsg Hello Jane\n\u00a0\tend \u3000\nmsg after\n",
         {"Hello Jane "},
         "",
         ""},
        {"lines of blanks",
         "Sally\n1234\n\u00a0\nmsg Hello Jane\n\u00a0\n \t \nmsg Regards\n",
         {"Hello Jane ", "Regards "},
         "",
         ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto out = decode(r.text);
        EXPECT_EQ(out.status, "send");
        EXPECT_TRUE(out.errors.isEmpty()) << qPrintable(out.errors);
        // In the "end" row this keeps the internal note out of the reply. If the no-break space
        // stopped "end" from being recognised, the lines after it would be taken as more message
        // text.
        EXPECT_EQ(body(out.reply), r.body);
        EXPECT_EQ(ws.msgto, QLatin1String(r.msgto));
        EXPECT_EQ(ws.subj, QLatin1String(r.subj));
        EXPECT_EQ(ws.cmd_text, split_lines(r.text).join("\r\n"));
    }
}

TEST_F(DecoderTest, QueuesOneOutMsgOutsideTestMode) {
    // Holds the last ID taken, as text: from "41" the next message gets 42.
    settings.file_val = "41";
    EXPECT_EQ(
        decoder.DMC(
            ws, split_lines("Sally\n1234\nemail ann@example.com\nabout your order\nmsg Jane\n")),
        OutStatus::Send);
    ASSERT_EQ(outbox.entries().size(), 1);
    const OutMsg& m = outbox.entries()[0];
    EXPECT_EQ(m.msgID, 42);
    EXPECT_EQ(m.msgto, "ann@example.com");
    EXPECT_EQ(m.subj, "Your Order ");
    EXPECT_EQ(m.body, "Jane \r\n");
    EXPECT_EQ(core.last_module, "Queue mail [end]");
}

// Each CmdMsg is decoded in a work state of its own: what one customer's CmdMsg ordered (an SMS
// still waiting for its text, a fax, an item, its message ID) never goes with the next reply.
TEST_F(DecoderTest, NothingOfOneCmdMsgGoesWithTheNext) {
    settings.file_val = "41";
    WorkState ann, bob, stranger;
    decoder.DMC(ann, split_lines("Sally\n1234\nemail ann@example.com\nasfax 555-0199\nuse "
                                 "W-100\nmsg Your [item], Jane\nassms 555-0100\n"));
    // There is deliberately no blank before [item]. With no item chosen the key vanishes and
    // leaves "Thanks, Jane"; an item left over from the first message would give "ThanksW-100,
    // Jane".
    decoder.DMC(bob, split_lines("Sally\n1234\nemail bob@example.com\nmsg Thanks[item], Jane\n"));
    decoder.DMC(stranger, split_lines("Nobody\n0000\nmsg hello\n"));
    // The unidentified message is queued as well, so there are three entries and not two.
    ASSERT_EQ(outbox.entries().size(), 3);
    const OutMsg& first = outbox.entries()[0];
    EXPECT_EQ(first.msgID, 42);
    EXPECT_EQ(first.fax_to, "555-0199 ");
    EXPECT_EQ(first.sms_to, "555-0100 ");
    EXPECT_EQ(first.body, "Your W-100, Jane \r\n");

    const OutMsg& second = outbox.entries()[1];
    EXPECT_EQ(second.msgID, 43);
    EXPECT_EQ(second.msgto, "bob@example.com");
    EXPECT_EQ(second.fax_to, "");
    EXPECT_EQ(second.sms_to, "");
    EXPECT_EQ(second.sms_text, "");
    EXPECT_EQ(second.body, "Thanks, Jane \r\n");
    EXPECT_EQ(outbox.entries()[2].msgID, 0) << "an unidentified CmdMsg takes no ID";
}

TEST_F(DecoderTest, HostileInputDecodesToTheEnd) {
    QString binary;
    // The modulus keeps every value below the surrogate range, and i = 0 puts a NUL first. For i =
    // 7 the product 55433 wraps to 138. The largest product, 4095 * 7919 = 32428305, still fits an
    // int.
    for (int i = 0; i < 4096; ++i)
        binary += QChar(ushort((i * 7919) % 0xD7FF));
    const QString megaline = "msg " + QString(1 << 20, u'x');
    QString many = "Sally\n1234\n";
    // Every third pass, from i = 0, adds an unknown word with unclosed brackets and puts the
    // number on its own line. The others leave a bracket open right before the number, as in "[1".
    for (int i = 0; i < 10000; ++i)
        many +=
            (i % 3 ? "msg line [firstnm] <msg x> [" : "frob <<[[\n") + QString::number(i) + "\n";
    QString brackets;
    for (int i = 0; i < 20000; ++i)
        brackets += (i % 2 ? "<[ " : "[< ");
    // A variable whose value names itself.
    const QString self = "Sally\n1234\nvar1 [var1] [var1]\nmsg [var1] and [footer] ";
    for (const QString& text :
         {QString("Sally\n1234\n") + binary,
          QString("Sally\n1234\n") + QString(QChar(0)) + "msg \0x", "Sally\n1234\n" + megaline,
          many, "Sally\n1234\nmsg " + brackets, self + brackets.left(2000)}) {
        const auto r = run(text);
        // Any status will do, since the point is that decoding returns at all: a crash, or endless
        // expansion of the variable that names itself, would never get here.
        EXPECT_FALSE(r.status.isEmpty());
    }
}
