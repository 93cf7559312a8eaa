/*
 * Runs script commands through the executor and checks what they leave in the shared work state ws
 * and what text they give back. Calls within a test build on each other through ws, so their order
 * matters: a pending SMS order diverts the next message, and a price needs an item first. Text
 * expansion, embedded commands and SMS shorthand are also called directly. The last test compares
 * the expansion with a slow model of it over random input.
 */
#include "lang_fixture.h"

#include <QRandomGenerator>

using namespace orv;

namespace {

using Mode = Executor::Mode;

class ExecutorTest : public orv::test::LangFixture {
protected:
    QString out(const QString& command, const QString& arg) {
        // Output mode applies the command to ws, so the tests look there for the result and not at
        // the returned text.
        return exec.execute(ws, command, arg, Mode::Output);
    }
    QString text(const QString& command, const QString& arg) {
        // CmdText mode hands the text to the caller: "do header" returns here the same string that
        // Output mode adds to test_reply.
        return exec.execute(ws, command, arg, Mode::CmdText);
    }
};

} // namespace

TEST_F(ExecutorTest, RecipientCommands) {
    out("email", "Ann Lee <ann@example.com> ");
    EXPECT_EQ(ws.msgto, "ann@example.com");
    EXPECT_EQ(ws.name, "Ann Lee");
    // Punctuation and blanks around the name are cut and its words capitalised; the address set
    // before stays.
    out("name", "  --bob smith!! ");
    EXPECT_EQ(ws.name, "Bob Smith");
    EXPECT_EQ(ws.msgto, "ann@example.com");
    // An address without a display name puts the neutral greeting back, so Bob Smith is not
    // carried over to a new recipient.
    out("email", "plain@example.com ");
    EXPECT_EQ(ws.name, "Sir/ Madam");
    out("cc", "Boss <boss@example.com> ");
    EXPECT_EQ(ws.cc, "boss@example.com");
    EXPECT_EQ(ws.name, "Boss");

    out("email", "not-an-address ");
    out("cc", "nope ");
    // Rejected arguments are reported with their trailing blank, in the order they came, and msgto
    // keeps the last good address.
    EXPECT_EQ(ws.errors, "\r\n\"header : bad email address[not-an-address ]\",\r\n\"header : bad "
                         "cc email address [nope ]\",");
    EXPECT_EQ(ws.msgto, "plain@example.com");

    settings.support_blanking = true;
    out("name", "!!! ");
    // Cleaning leaves nothing of "!!! ", and with blanking on an empty name becomes a ruled blank.
    EXPECT_EQ(ws.name, "Name:______________________________");

    // The member pointer lets one loop check different fields. Unlike email and name, these
    // commands keep the trailing blank, and zip also keeps its small letters.
    struct Row {
        const char* command;
        QString WorkState::*field;
        const char* arg;
        const char* value;
    } rows[] = {{"title", &WorkState::title, "sales manager ", "Sales Manager "},
                {"company", &WorkState::company, "acme ltd ", "Acme Ltd "},
                {"city", &WorkState::city, "new york ", "New York "},
                {"zip", &WorkState::zip, "ab 12 ", "ab 12 "},
                {"about", &WorkState::subj, "your quote ", "Your Quote "},
                {"asfax", &WorkState::fax_to, "555-0100 ", "555-0100 "}};
    for (const Row& r : rows) {
        out(r.command, r.arg);
        EXPECT_EQ(ws.*r.field, QLatin1String(r.value)) << r.command;
    }
}

TEST_F(ExecutorTest, FlagsAndModes) {
    out("reply", "");
    // The two modes exclude each other: the later command clears the flag of the earlier one.
    EXPECT_TRUE(ws.reply_mode && !ws.asme_mode);
    out("asme", "");
    EXPECT_TRUE(ws.asme_mode && !ws.reply_mode);
    out("print", "");
    out("msghold", "");
    out("end", "");
    EXPECT_TRUE(ws.print_flag && ws.hold_flag && ws.end_seen);
    out("~", "anything");
    EXPECT_TRUE(ws.test_reply.isEmpty());
    EXPECT_FALSE(ws.in_msg);
    out("msg", "x ");
    EXPECT_TRUE(ws.in_msg);
}

TEST_F(ExecutorTest, SmsOrderTakesTheNextMessageLine) {
    out("assms", "555-0199 ");
    // The order stays pending until a msg arrives. That first line goes to sms_text with its keys
    // expanded, and the second goes to test_reply again.
    EXPECT_TRUE(ws.sms_pending);
    out("msg", "Call me [firstnm] ");
    EXPECT_EQ(ws.sms_text, "Call me Sir/ Madam ");
    EXPECT_TRUE(ws.test_reply.isEmpty());
    out("msg", "Back in the reply ");
    EXPECT_EQ(ws.test_reply, QStringList({"Back in the reply "}));
    EXPECT_EQ(ws.sms_to, "555-0199 ");
}

TEST_F(ExecutorTest, SmsShorthandWhenEnabled) {
    settings.sms_list = {"GR8=great", "THX=thank_you"};
    EXPECT_EQ(exec.sms_shorthand("GR8! thx"), "GR8! thx"); // "Enable SMS" off
    settings.support_sms = true;
    // A match ignores case, puts a blank in front and swallows the punctuation behind the word. An
    // underscore in the list gives a blank, so "thx," becomes " thank you".
    EXPECT_EQ(exec.sms_shorthand("GR8!"), " great");
    EXPECT_EQ(exec.sms_shorthand("thx, see you"), " thank you see you");
    out("msg", "<msg gr8> day ");
    EXPECT_EQ(ws.test_reply.last(), "  great\n\r day ");
}

TEST_F(ExecutorTest, EmbeddedCommands) {
    EXPECT_EQ(exec.embedded_commands(ws, "line<br>next"), "line<br>next");
    EXPECT_EQ(exec.embedded_commands(ws, "a <msg hello> b"), "a hello\n\r b");
    // An opening "<" that is never closed drops the rest of the text, while an unknown command
    // that is closed drops only itself.
    EXPECT_EQ(exec.embedded_commands(ws, "kept < lost without its end"), "kept ");
    EXPECT_EQ(exec.embedded_commands(ws, "<nosuch thing>x"), "x");
    EXPECT_EQ(exec.embedded_commands(ws, "<URL www.example.com>"),
              "Here`s a web site with more information: http://www.example.com");
    EXPECT_EQ(exec.embedded_commands(ws, "<URL HTTP://x.org>"),
              "Here`s a web site with more information: HTTP://x.org");
    EXPECT_TRUE(ws.test_reply.isEmpty()); // embedded output replaces, it is not a reply line
}

TEST_F(ExecutorTest, AttachAndItems) {
    out("attach", "Brochure.pdf, ");
    // The path uses the name in small letters, while attach_names keeps it as typed, without the
    // comma that ended the argument.
    EXPECT_EQ(ws.attach_files[0], home.file("attach/brochure.pdf"));
    EXPECT_EQ(ws.attach_names, "Brochure.pdf ");
    // With the first file these make nine, the most that fit: nine names joined by eight commas.
    // The tenth is reported and dropped.
    for (int i = 0; i < 8; ++i)
        out("attach", "brochure.pdf ");
    out("attach", "brochure.pdf ");
    out("attach", "../secret.txt ");
    EXPECT_EQ(
        ws.errors,
        "\r\n\"attachment : too many attachments, dropped [brochure.pdf]\",\r\n\"attach : bad "
        "attachment name/ path [../secret.txt]\",");
    EXPECT_EQ(ws.attach_names.count(','), 8);
    EXPECT_EQ(ws.attach_slot, 0);

    ws.errors.clear();
    out("newprice", "12 ");
    // A price belongs to the item chosen by "use", so without one it is refused with an error.
    EXPECT_EQ(ws.errors, "\r\n\"command : no item defined, price cannot be set [12 ]\",");
    out("use", "w-100 ");
    out("newprice", "12 ");
    EXPECT_EQ(ws.item_price, "$12");
    out("newprice", "$13 ");
    EXPECT_EQ(ws.item_price, "$13");
    out("msg", "[item] costs [price] ");
    EXPECT_EQ(ws.test_reply.last(), "W-100 costs $13 ");
}

TEST_F(ExecutorTest, TasksAndUnknownTasks) {
    out("do", "header ");
    EXPECT_EQ(ws.test_reply.last(), "\n\rThank you for your inquiry.");
    out("do", "nosuch ");
    // An unknown task still adds its line break to the reply; only the error entry tells it from
    // an empty text.
    EXPECT_EQ(ws.test_reply.last(), "\n\r");
    EXPECT_EQ(ws.errors, "\r\n\"task : unknown task [nosuch ]\",");
    EXPECT_EQ(text("do", "header"), "\n\rThank you for your inquiry.");
}

TEST_F(ExecutorTest, ExpansionOfKeysAndEmbeddedCommands) {
    ws.name = "ann lee";
    EXPECT_EQ(exec.CVM(ws, "no keys <msg here>"), "no keys <msg here>"); // no "[": left as it is
    // Keys are expanded before the embedded command runs, so msg receives "Lee" and adds its own
    // line break.
    EXPECT_EQ(exec.CVM(ws, "Dear [firstnm], <msg [lastnm]>."), "Dear Ann, Lee\n\r.");
    EXPECT_EQ(exec.CVM(ws, "open [firstnm"), "open [firstnm");
    // A text that names itself is expanded once.
    write_text(home.file("tasks/footer.txt"), "Bye [footer] [firstnm]\r\n");
    tasks.texts.load_system_texts();
    // The inner [footer] expands to nothing, which leaves the two blanks after "Bye".
    EXPECT_EQ(exec.CVM(ws, "[footer] end"), "Bye  Ann end");
    exec.html_template_mode = true;
    // CR LF counts as one line end, but LF CR gives two breaks.
    EXPECT_EQ(exec.CVM(ws, "a\r\nb\nc\n\rd [firstnm]"), "a<br>b<br>c<br><br>d Ann");
}

// The text expansion as written: the key pass again over everything at every blank, the
// embedded commands again over everything at every closing ">". The program's expansion must
// give the same text while doing far less work.
namespace {
QString reference_cvm(Executor& e, WorkState& ws, const QString& input) {
    if (!input.contains(u'[')) return input;
    const QString text = e.key_pass(ws, input);
    QString out;
    bool capture = false;
    // The index walks text while out is rewritten, so replacements that change the length of out
    // cannot shift the scan.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        out += c;
        bool ended = false;
        if (c == u'<')
            capture = true;
        else if (c == u'>' && capture) {
            capture = false;
            ended = true;
        }
        // No key pass runs while a "<" is open. The last-but-one character also triggers one, so
        // keys close to the end are seen even without a blank after them.
        if (!capture && (c == u' ' || c == u'\n' || i == text.size() - 2))
            out = e.key_pass(ws, out);
        if (ended) out = e.embedded_commands(ws, out);
    }
    return out;
}
} // namespace

TEST_F(ExecutorTest, ExpansionMatchesTheWholeTextRescan) {
    ws.name = "ann lee";
    // These values contain keys themselves, so a replacement brings in text that needs a further
    // pass.
    settings.Co_name = "Doe [co_city] Co";
    settings.co_city = "Springfield";
    vars.set_variable(ws, 2, "[firstnm]");
    const QStringList pieces = {
        "[firstnm]", "[lastnm]", "[co_name]", "[var2]", "[nokey]", "[",
        "]",         "<",        ">",         "<br>",   "<msg x>", "<msg [firstnm]>",
        " ",         "\n",       "word",      "[me]",   "[date"};
    // The fixed seed repeats the same 300 texts on each run, and a mismatch prints the text that
    // caused it.
    QRandomGenerator rng(1234);
    for (int round = 0; round < 300; ++round) {
        QString t;
        const int n = 1 + int(rng.bounded(40));
        for (int i = 0; i < n; ++i)
            t += pieces[rng.bounded(pieces.size())];
        EXPECT_EQ(exec.CVM(ws, t), reference_cvm(exec, ws, t)) << qPrintable(t);
    }
}
