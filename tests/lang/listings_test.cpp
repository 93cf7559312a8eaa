/*
 * Checks the texts built by Listings: held messages, help for keys and commands, variables,
 * documents, and the keys used inside a task or template. The fixture supplies a complete command
 * language with stock data; each test adds the messages, variables or templates it needs, asks for
 * a listing and compares it by line position. Expected lines are often taken from key_help or
 * command_help, whose own wording is pinned separately, so a wording change need not be repeated
 * everywhere. An added heading line, however, shifts the indexes used here.
 */
#include "lang_fixture.h"

using namespace orv;

namespace {

class ListingsTest : public orv::test::LangFixture {
protected:
    // Empty parts are kept, so blank lines count in the positions, and a text that ends with a
    // line break yields a last empty entry.
    static QStringList lines(const QString& text) { return text.split("\r\n"); }
    // Puts a message straight into the outbox, without composing or sending it. The status text
    // says hold whatever status is passed, so a listing that went by that text instead of the
    // status field would be caught.
    void queue(int id, OutStatus status) {
        OutMsg m;
        m.msgID = id;
        m.status = status;
        m.msgto = "ann@one.example";
        m.dated = "20/12/2026 @ 09:00:00";
        m.subj = "Your quote";
        m.attach = ",,,,,,,,";
        m.statusmsg = "ann@one.example, about: Your quote, status: hold";
        outbox.entries().append(m);
    }
    // A template as the import stores it: enciphered under the installation's passphrase.
    void store_template(const QString& name, const QByteArray& html) {
        QFile f(home.file("attach/" + name));
        // A failed ASSERT leaves only this helper; the calling test runs on without the template.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file_crypt_bytes(html, QByteArray()));
        // The file must be closed, and so flushed, before the index is rebuilt; the rebuild is
        // what makes the new template known to the attachment lookup.
        f.close();
        files.rebuild_attachment_index();
    }
};

} // namespace

TEST_F(ListingsTest, HoldsListsOnlyTheHeldMessages) {
    // Taken once and used in all three comparisons, so the listings must show this same time text.
    const QString as_of = "As of " + clock::time_now();
    EXPECT_EQ(listings.holds_listing(ws),
              "Hi Jane,\n\r" + as_of + " I have no messages on hold\n\rRegards, Sally");
    queue(4, OutStatus::Send);
    // Queued replies only: nothing is held either.
    EXPECT_EQ(listings.holds_listing(ws),
              "Hi Jane,\n\r" + as_of + " I have no messages on hold\n\rRegards, Sally");
    // Message 4 stays in the queue beside this one, and the listing must show 5 alone.
    queue(5, OutStatus::Hold);
    EXPECT_EQ(
        listings.holds_listing(ws),
        "Hi Jane,\n\r" + as_of +
            " I have the following messages on hold:\n\rMsg ID# 5\n\rTo: ann@one.example\n\r"
            "Dated: 20/12/2026 @ 09:00:00\n\rSubject: Your quote\n\rAttachments: ,,,,,,,,\n\r"
            "Status: ann@one.example, about: Your quote, status: hold\n\r\n\r"
            "Hold Help: Use `msgsend ID#` to send a held message or `msgdel ID#` to delete it. "
            "`ID#` is the "
            "Msg ID# listed above for the mesage you want to send/ delete.\n\r\n\rRegards, Sally");
}

TEST_F(ListingsTest, KeyHelpLines) {
    // Variable 7 is asked for by number, as [var7], and variable 8 by name, as [colour].
    ASSERT_TRUE(vars.save_variable(7, "price", "the price", "10"));
    // Saved with a capital and looked up in lower case: the match ignores case, while the help
    // shows the saved spelling as the command to use.
    ASSERT_TRUE(vars.save_variable(8, "Colour", "paint", "red"));
    // A number past the variables, as in [var999], still gets a variable line with a note in place
    // of the command. A suffix that is no number, as in [varx] or [qty_x], makes the whole key
    // unknown.
    struct Row {
        const char* token;
        const char* line;
        // What a sender has to put in a message to set the key; empty when there is nothing to
        // suggest, as for [co_email].
        const char* hint;
    } rows[] = {
        {"[firstnm]",
         "* [firstnm],  KEY Help: [firstnm] (use `name` command to set) - inserts the receiver`s "
         "first name",
         "name"},
        {"[co_email]",
         "* [co_email],  KEY Help: [co_email] - inserts your company`s email address.", ""},
        {"[item_03]",
         "* [item_03],  KEY Help: [item_#] (use `use` command to set) - inserts the item name for "
         "the #3 item entered",
         "use (sets item_3, use `newprice`, `newdelivery`, `newqty` commands to modify)"},
        {"[price_2]",
         "* [price_2],  KEY Help: [price_#] (use `newprice` command to set) - inserts the price "
         "for the #2 item entered",
         ""},
        {"[itemurl_1]",
         "* [itemurl_1],  KEY Help: [itemurl_#] - inserts the item URL for the #1 item entered",
         ""},
        {"[var7]",
         "* [var7],  VARIABLE Help: [var#] (use `price` command to set) - inserts a user variable. "
         "Default value is: [10]",
         "price (sets var_7)"},
        {"[colour]",
         "* [colour],  VARIABLE Help: [var#] (use `Colour` command to set) - inserts a user "
         "variable. Default value is: "
         "[red]",
         "Colour (sets var_8)"},
        {"[var999]",
         "* [var999],  VARIABLE Help: [var#] (use `**Note: N/A, variable out of range**` command "
         "to set) - inserts a "
         "user variable. Default value is: []",
         "**Note: N/A, variable out of range** (sets var_999)"},
        {"[qty_x]", "* [qty_x],   UNKNOWN system key or variable", ""},
        {"[varx]", "* [varx],   UNKNOWN system key or variable", ""},
        {"[nosuch]", "* [nosuch],   UNKNOWN system key or variable", ""},
    };
    for (const Row& r : rows) {
        const Listings::KeyHelp h = listings.key_help(r.token);
        EXPECT_EQ(h.line, QLatin1String(r.line));
        EXPECT_EQ(h.hint, QLatin1String(r.hint)) << r.token;
    }
}

TEST_F(ListingsTest, KeysListing) {
    const QStringList l = lines(listings.keys_listing());
    // Ten heading lines (0 to 9), 42 standard keys (10 to 51), eight lines for the variable keys
    // part (52 to 59) and six numbered item patterns (60 to 65), 66 in all.
    ASSERT_EQ(l.size(), 10 + 42 + 8 + 6);
    EXPECT_EQ(l.mid(0, 3), QStringList({"", "Parlix KEYS", "Note - case of all Keys is ignored."}));
    EXPECT_EQ(l[9], "Standard Keys listing:");
    EXPECT_EQ(l[10], listings.key_help("[firstnm]").line);
    EXPECT_EQ(l[51], listings.key_help("[co_website]").line);
    // Each key named in the standard part must also be known to key_help, or its line would read
    // UNKNOWN.
    for (int i = 10; i < 52; ++i)
        EXPECT_FALSE(l[i].contains("UNKNOWN")) << qPrintable(l[i]);
    EXPECT_EQ(l.mid(52, 2), QStringList({"", "Variable Keys listing:"}));
    EXPECT_EQ(l.mid(60), QStringList({"[item_#], where # is a valid item reference number",
                                      "[price_#], where # is a valid item reference number",
                                      "[description_#], where # is a valid item reference number",
                                      "[itemurl_#], where # is a valid item reference number",
                                      "[delivery_#], where # is a valid item reference number",
                                      "[qty_#], where # is a valid item reference number"}));
}

TEST_F(ListingsTest, CommandsListingAndCommandHelp) {
    // The third entry names a command that does not exist. It is still listed as the user's own
    // line but gets no entry under the detailed help.
    labels.set_actionlist({"to=name", "m=msg", "odd=nosuch"});
    const QStringList l = lines(listings.commands_listing());
    EXPECT_EQ(l[7], "words in `` are data to be passed to the command.");
    EXPECT_EQ(l[8], "Use only one Command per line, do not include the [] and ``");
    EXPECT_EQ(l.mid(13), QStringList({"Your Command Listing:", "to=name", "m=msg", "odd=nosuch", "",
                                      "Detailed Command Help:", Listings::command_help("name"),
                                      Listings::command_help("msg"), ""}));

    // Every system command has its help, in the form "[cmd] `arg` : ..." or "[cmd] : ...".
    for (const QString& c : Labels::system_commands()) {
        const QString help = Listings::command_help(c);
        EXPECT_TRUE(help.startsWith("[" + c + "] `") || help.startsWith("[" + c + "] : "))
            << qPrintable(c);
    }
    EXPECT_EQ(Listings::command_help("do"),
              "[do] `task_name` : Use this command to have your Agent run a task.");
    EXPECT_EQ(Listings::command_help("~"),
              "[~] : Use this command to comment out a line of text in a message.");
    // An empty name asks for the general syntax, not for one command.
    EXPECT_TRUE(Listings::command_help("").startsWith(
        "general Parlix command syntax is :  [cmd_name] `cmd_var`"));
    // ISA accepts this word, but it has no help text, and the loop above would fail if it were
    // among the system commands.
    EXPECT_EQ(Listings::command_help("ov!"), "");
}

TEST_F(ListingsTest, VariablesAndDocumentsListings) {
    ASSERT_TRUE(vars.save_variable(1, "Colour", "paint colour", "red"));
    const QStringList v = lines(listings.variables_listing());
    EXPECT_EQ(v[14], "Variable Listing:");
    EXPECT_EQ(v.size(), 15 + vars.count());
    EXPECT_EQ(v[15], "  var0=var0  undefined []");
    // The name is listed in lower case although it was saved as Colour.
    EXPECT_EQ(v[16], "  colour=var1  paint colour [red]");

    store_template("offer.ovc", "<p>[firstnm]</p>");
    const QStringList d = lines(listings.documents_listing());
    // Sections are found by their headings because the length of those before them varies.
    const qsizetype docs = d.indexOf("Document listing:");
    // The space in price list.txt is shown as ^. The template appears here as a document and again
    // in its own section below.
    EXPECT_EQ(d.mid(docs + 1, 5),
              QStringList({"attach.txt", "brochure.pdf", "offer.ovc", "price^list.txt", ""}));
    const qsizetype task_list = d.indexOf("Task listing:");
    EXPECT_EQ(d.mid(task_list + 1, tasks.list.Task_Combo().size()), tasks.list.Task_Combo());
    EXPECT_EQ(d.mid(d.indexOf("Template listing:") + 1), QStringList{"offer.ovc"});
    // Building the listing also writes the template names to this file.
    EXPECT_EQ(file_bytes("tasks/templates.txt"), "offer.ovc\r\n");
}

TEST_F(ListingsTest, VarsinOfATaskAndOfATemplate) {
    // The text repeats one key, writes another in mixed case and leaves a last bracket unclosed.
    ASSERT_TRUE(
        tasks.texts.set_system_text("terms", "Dear [firstnm] [LastNm],\r\nyes [firstnm], [terms"));
    const QStringList t = lines(listings.varsin_listing(ws, "terms"));
    EXPECT_EQ(t[1], "as a template OutMsg for terms which you can");
    // Keys come in order of appearance, repeats included and in lower case; the unclosed [terms
    // gives no line.
    EXPECT_EQ(t.mid(9, 5), QStringList({"", listings.key_help("[firstnm]").line,
                                        listings.key_help("[lastnm]").line,
                                        listings.key_help("[firstnm]").line, ""}));
    // The hints, unlike the help lines, are not repeated: name stands once although [firstnm]
    // occurs twice.
    EXPECT_EQ(t.mid(14),
              QStringList({">>> Template OutMsg for terms <<<",
                           "Copy the following commands to your OutMsg and",
                           "fill in the variables/ key/ command values.",
                           "INPORTANT: items in () are notes for your",
                           "reference, delete the notes before sending!", "", "name", ""}));

    // A template's CmdMsg starts with the identification lines; the code is never sent.
    store_template("offer.ovc", "<p>[firstnm]</p>\n<td>[item_1]</td><td>[price_1]</td>\n");
    // Offer. finds offer.ovc, so case, the missing extension and the trailing dot do not matter.
    const QStringList o = lines(listings.varsin_listing(ws, "Offer."));
    EXPECT_EQ(o.mid(10, 3),
              QStringList({listings.key_help("[firstnm]").line, listings.key_help("[item_1]").line,
                           listings.key_help("[price_1]").line}));
    // Two hints follow the identification lines, for [firstnm] and [item_1]. [price_1] adds none,
    // as the hint for the item already names newprice.
    EXPECT_EQ(
        o.mid(o.size() - 6),
        QStringList(
            {"", "Sally", "(your security code)", "name",
             "use (sets item_1, use `newprice`, `newdelivery`, `newqty` commands to modify)", ""}));
    EXPECT_FALSE(o.join("\n").contains("1234"));

    // Neither a task nor a template: nothing, and the template lookup has reported it.
    ws.errors.clear();
    EXPECT_EQ(listings.varsin_listing(ws, "nothing"), "");
    EXPECT_EQ(ws.errors, "\r\n\"Create : Unknown HTML template [nothing]\",");
}
