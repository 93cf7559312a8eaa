/*
 * Checks how Keys replaces bracketed tokens such as [firstnm] with details of the message, the
 * sender, the used items and the variables. substitute_key() handles one token, while
 * expand_keys() and expand_template_keys() scan a whole text; in a template, a token such as
 * [price_3] also chooses the current item. Fakes supply system texts and items, and callbacks set
 * on sources supply the counter and the expansion of nested texts. ws carries state from call to
 * call, above all counter_value and used_item_index, so the order of calls within a test matters.
 */
#include "lang/keys.h"

#include "../core/fixture.h"
#include "lang_fixture.h"

#include <QHash>
#include <stdexcept>

using namespace orv;
using orv::test::CoreFixture;

namespace {

// A name without a text gives an empty string, so an unset [footer] expands to nothing. A task
// text is the fixed word "error", which would show up in any result built from one.
class FakeTexts : public TextStore {
public:
    QHash<QString, QString> texts;
    QString system_text(const QString& name) override { return texts.value(name); }
    QString find_task_text(const QString&) override { return QStringLiteral("error"); }
};

// A catalogue of a few items that fills the current item as the real one does.
class FakeItems : public ItemStore {
public:
    struct Item {
        QString price, url, descript;
    };
    explicit FakeItems(Core& c) : core(c) {}

    // Records the code as passed, then looks it up trimmed and in lower case. An empty code
    // succeeds and clears the fields; an unknown one fails and leaves ws alone. Inner characters
    // must match, so "b 2" does not find "b_2".
    bool load_item(WorkState& ws, const QString& code) override {
        loaded.append(code);
        const QString c = code.trimmed().toLower();
        const auto it = catalogue.constFind(c);
        if (c.isEmpty() || it == catalogue.constEnd()) {
            if (!c.isEmpty()) return false;
            ws.item_price.clear();
            ws.item_url.clear();
            ws.item_descript.clear();
        } else {
            ws.item_price = it->price;
            ws.item_url = it->url;
            ws.item_descript = it->descript;
        }
        ws.item_qty = QStringLiteral("1");
        return true;
    }

    // Reads the current fields of ws and not the override lists. Without a current item it returns
    // an empty text and, outside a template, notes the field name in reports, so a test can tell a
    // reported lookup from a quiet one.
    QString item_field(WorkState& ws, const QString& name, bool template_mode) override {
        if (ws.use_item.isEmpty()) {
            if (!template_mode) reports.append(name);
            return QString();
        }
        if (name == "price") return ws.item_price;
        if (name == "delivery")
            return ws.item_delivery.isEmpty() ? QStringLiteral("TBA") : ws.item_delivery;
        if (name == "qty") return ws.item_qty;
        if (name == "url") return ws.item_url;
        if (name == "descript") return ws.item_descript;
        return QString();
    }

    Core& core;
    QHash<QString, Item> catalogue;
    QStringList loaded;
    QStringList reports;
};

// Members are built in the order of their declaration, so keys has to stay below the fakes and
// variables handed to its constructor. sources fills two of the parameters.
class KeysTest : public CoreFixture {
protected:
    KeysTest() : items(core), vars(core), keys(core, texts, items, vars, sources, sources) {
        vars.load_variables();
        items.catalogue = {
            {"a1", {"$10", "http://x/a1", "Desc A"}},
            {"b_2", {"$20", "http://x/b2", "Desc B"}},
            {"c3", {"$30", "http://x/c3", "Desc C"}},
        };
    }

    // substitute_key() rewrites its argument in place and returns whether it changed, so it works
    // on a copy of the token. The answer stays in last_changed until the next call and has to be
    // read before that.
    QString key(const QString& token) {
        QString t = token;
        last_changed = keys.substitute_key(ws, t);
        return t;
    }

    // The counter rule: one new value per message, taken at the first use.
    void count_like_the_counters() {
        // gcv_calls counts requests, not new values. With counter_1 "A" and counter_2 "1", the
        // first request stores "2" and gives "A-2"; later ones repeat that text until
        // ws.counter_value is cleared.
        sources.gcv = [this](WorkState& ws) {
            ++gcv_calls;
            if (ws.counter_value.isEmpty()) {
                settings.counter_2 = QString::number(settings.counter_2.toInt() + 1);
                ws.counter_value = settings.counter_1 + '-' + settings.counter_2;
            }
            return ws.counter_value;
        };
    }

    // Gives each override list one empty entry per code, which keeps the four lists equally long.
    // Index 0 selects the first item, but use_item and the item fields are left for the test to
    // set.
    void use_items(const QStringList& codes) {
        ws.useitem_list = codes;
        for (QStringList* l : {&ws.useprice_list, &ws.usedel_list, &ws.useqty_list}) {
            l->clear();
            for (qsizetype i = 0; i < codes.size(); ++i)
                l->append(QString());
        }
        ws.used_item_index = 0;
    }

    FakeTexts texts;
    FakeItems items;
    Variables vars;
    orv::test::FakeKeySources sources;
    Keys keys;
    bool last_changed = false;
    int gcv_calls = 0;
};

QString blank(const char* label, int underscores) {
    return QString::fromUtf8(label) + QString(underscores, '_');
}

} // namespace

// Capitals apply to the name parts and not to the whole name: [me] stays "jane doe" while
// [myfirstnm] gives "Jane". The last name joins the words after the first, so "bob van smith"
// gives "Vansmith".
TEST_F(KeysTest, EveryKeyGivesItsValueInAnyCase) {
    Settings& s = settings;
    s.support_autocaps = true;
    s.Co_name = "Acme Ltd";
    s.co_address1 = "1 Main St";
    s.co_address2 = "Suite 2";
    s.co_city = "Springfield";
    s.co_state = "IL";
    s.co_country = "USA";
    s.co_zip = "62701";
    s.co_phone = "555-0100";
    s.co_fax = "555-0101";
    s.co_email = "info@acme.example";
    s.co_web = "www.acme.example";
    s.me_name = "jane doe";
    s.me_nick = "JD";
    s.agent_name = "Sally";
    s.me_homepage = "home.example";
    s.me_infopage = "info.example";
    s.me_fwd = "jane@fwd.example";
    s.blankURL = "http://x/blank.gif";
    ws.name = "bob van smith";
    ws.title = "Buyer";
    ws.company = "Widgets Inc";
    ws.address1 = "9 Elm Rd";
    ws.address2 = "Unit 4";
    ws.city = "Shelbyville";
    ws.state = "Ontario";
    ws.zip = "K1A 0B1";
    ws.country = "Canada";
    ws.use_item = "A1";
    ws.item_price = "$10";
    ws.item_url = "http://x/a1";
    ws.item_descript = "Desc A";
    ws.item_delivery = "2 weeks";
    ws.item_qty = "3";
    for (const char* t :
         {"terms", "header", "footer", "mycard", "myintro", "agentcard", "agentintro"})
        texts.texts[t] = QString("text of ") + t;
    // The braces mark what went through this callback. They show that system texts and the item
    // description are passed on for further expansion, while a plain value such as [co_name] is
    // not.
    sources.cvm = [](WorkState&, const QString& t) { return "{" + t + "}"; };
    count_like_the_counters();

    struct Row {
        const char* token;
        const char* value;
    } rows[] = {
        {"[co_name]", "Acme Ltd"},
        {"[co_addr1]", "1 Main St"},
        {"[co_addr2]", "Suite 2"},
        {"[co_city]", "Springfield"},
        {"[co_state]", "IL"},
        {"[co_country]", "USA"},
        {"[co_zip]", "62701"},
        {"[co_phone]", "555-0100"},
        {"[co_fax]", "555-0101"},
        {"[co_email]", "info@acme.example"},
        {"[co_website]", "www.acme.example"},
        {"[date]", "12/20/26"},
        {"[time]", "9:05:07 AM"},
        {"[me]", "jane doe"},
        {"[nickname]", "JD"},
        {"[myfirstnm]", "Jane"},
        {"[firstnm]", "Bob"},
        {"[lastnm]", "Vansmith"},
        {"[agent]", "Sally"},
        {"[homepage]", "home.example"},
        {"[infopage]", "info.example"},
        {"[fwdto]", "jane@fwd.example"},
        {"[title]", "Buyer"},
        {"[company]", "Widgets Inc"},
        {"[address1]", "9 Elm Rd"},
        {"[address2]", "Unit 4"},
        {"[city]", "Shelbyville"},
        {"[state]", "Ontario"},
        {"[zip]", "K1A 0B1"},
        {"[country]", "Canada"},
        {"[terms]", "{text of terms}"},
        {"[header]", "{text of header}"},
        {"[footer]", "{text of footer}"},
        {"[mycard]", "{text of mycard}"},
        {"[myintro]", "{text of myintro}"},
        {"[agentcard]", "{text of agentcard}"},
        {"[agentintro]", "{text of agentintro}"},
        {"[item]", "A1"},
        {"[item_3]", "A1"}, // outside a template an item's number is ignored
        {"[description]", "{Desc A}"},
        {"[itemurl]", "http://x/a1"},
        {"[price]", "$10"},
        {"[price_3]", "$10"},
        {"[delivery]", "2 weeks"},
        {"[qty]", "3"},
        {"[qty_2]", "3"},
    };
    for (const Row& r : rows) {
        const QString token = QString::fromUtf8(r.token);
        EXPECT_EQ(key(token), QString::fromUtf8(r.value)) << r.token;
        EXPECT_TRUE(last_changed) << r.token;
        EXPECT_EQ(key(token.toUpper()), QString::fromUtf8(r.value)) << r.token << " in capitals";
        EXPECT_EQ(key(token.left(2) + token.mid(2).toUpper()), QString::fromUtf8(r.value))
            << r.token;
    }
    // The counter is wired here, so zero shows that none of these keys uses up a number on the
    // side.
    EXPECT_EQ(gcv_calls, 0);
    EXPECT_TRUE(items.reports.isEmpty());
}

// The recipient's details get a labelled line to fill in; sender keys such as [co_name] stay empty
// in both modes. An empty value still counts as a change, because the token is gone.
TEST_F(KeysTest, EmptyDetailsGivePlaceholdersOnlyWhileBlanking) {
    settings.support_autocaps = true;
    struct Row {
        const char* token;
        QString blanking_on;
        QString blanking_off;
    } rows[] = {
        {"[firstnm]", blank("Name:", 30),
         "Sir/ Madam"}, // the name rules answer before the placeholder
        {"[myfirstnm]", blank("Name:", 30), "Sir/ Madam"},
        {"[lastnm]", blank("Last Name:", 30), ""},
        {"[title]", blank("Title:", 30), ""},
        {"[company]", blank("Company:", 30), ""},
        {"[address1]", blank("Address1:", 30), ""},
        {"[address2]", blank("Address2:", 30), ""},
        {"[city]", blank("City:", 30), ""},
        {"[state]", blank("State/ Prov.:", 30), ""},
        {"[zip]", blank("Zip/ Postal Code:", 22), ""},
        {"[country]", blank("Country:", 22), ""},
        {"[co_name]", "", ""},
        {"[me]", "", ""},
        {"[fwdto]", "", ""},
        {"[footer]", "", ""},
    };
    for (const Row& r : rows) {
        settings.support_blanking = true;
        EXPECT_EQ(key(r.token), r.blanking_on) << r.token;
        EXPECT_TRUE(last_changed) << r.token;
        settings.support_blanking = false;
        EXPECT_EQ(key(r.token), r.blanking_off) << r.token;
    }

    // A cardholder who gave a first name only still gets a last-name line to fill in.
    settings.support_blanking = true;
    ws.name = "cher";
    EXPECT_EQ(key("[firstnm]"), "Cher");
    EXPECT_EQ(key("[lastnm]"), blank("Last Name:", 30));
}

TEST_F(KeysTest, OwnerFirstNameFallsBackToTheRecipientsWhenEmpty) {
    settings.support_autocaps = true;
    ws.name = "ann lee";
    EXPECT_EQ(key("[myfirstnm]"), "Ann");
    settings.me_name = "jane doe";
    EXPECT_EQ(key("[myfirstnm]"), "Jane");
}

// One token goes through the keys once, in a fixed order, and each key is compared with the text
// as it stands by then. A value that is itself a later key is replaced in turn; an earlier key, or
// the same one, stays as text, so a value naming itself cannot loop.
TEST_F(KeysTest, AValueIsTestedOnlyByTheKeysAfterIt) {
    settings.Co_name = "[time]";
    EXPECT_EQ(key("[co_name]"), "9:05:07 AM");

    settings.Co_name = "[co_name]"; // its own key again: no second round
    EXPECT_EQ(key("[co_name]"), "[co_name]");
    EXPECT_FALSE(last_changed);

    ws.title = "[co_city]"; // an earlier key stays as it is
    settings.co_city = "Springfield";
    EXPECT_EQ(key("[title]"), "[co_city]");
    EXPECT_TRUE(last_changed);

    ws.title = "[price]"; // the item keys come after the table
    ws.use_item = "A1";
    ws.item_price = "$10";
    EXPECT_EQ(key("[title]"), "$10");
}

// The source is asked for each [counter], but the value kept in ws makes the answers equal: two
// calls raise counter_2 just once, from 1 to 2.
TEST_F(KeysTest, CounterTakesOneValuePerMessageAndOnlyInLowerCase) {
    EXPECT_EQ(key("[counter]"), "unassigned"); // no counter wired

    count_like_the_counters();
    EXPECT_EQ(keys.expand_keys(ws, "Ref [counter], again [counter]."), "Ref A-2, again A-2.");
    EXPECT_EQ(settings.counter_2, "2");
    EXPECT_EQ(gcv_calls, 2);

    // Other spellings are copied as text without asking the source, so they use up no number.
    EXPECT_EQ(keys.expand_keys(ws, "[Counter] [COUNTER] none here"),
              "[Counter] [COUNTER] none here");
    EXPECT_EQ(gcv_calls, 2);

    ws.counter_value.clear(); // the next message
    EXPECT_EQ(keys.expand_keys(ws, "[counter]"), "A-3");
}

// Outside a template a number chooses no item: [item_1] gives the current "B_2" and not "a1". For
// [itemurl_n] the number is still checked, and one past the two used items, a zero or a non-digit
// gives blankURL.
TEST_F(KeysTest, ItemKeysOutsideATemplateReadTheCurrentItem) {
    settings.blankURL = "http://x/blank.gif";
    use_items({"a1", "b_2"});
    ws.use_item = "B_2";
    ws.item_price = "$20";
    ws.item_url = "http://x/b2";
    struct Row {
        const char* token;
        const char* value;
    } rows[] = {
        {"[item]", "B_2"},
        {"[item_1]", "B_2"},
        {"[price_1]", "$20"},
        {"[itemurl_2]", "http://x/b2"},
        {"[itemurl_4]", "http://x/blank.gif"},
        {"[itemurl_0]", "http://x/blank.gif"},
        {"[itemurl_x]", "http://x/blank.gif"},
        {"[itemurlx]", "http://x/blank.gif"},
        {"[delivery]", "TBA"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(key(r.token), r.value) << r.token;
    EXPECT_TRUE(items.loaded.isEmpty()); // no item is chosen outside a template

    // With no item chosen, the lookups report it.
    ws.use_item.clear();
    EXPECT_EQ(key("[item]"), "");
    EXPECT_EQ(key("[price]"), "");
    EXPECT_EQ(key("[description]"), "");
    // [item] takes use_item directly, so three tokens leave two reports, under the field names:
    // [description] asks for "descript".
    EXPECT_EQ(items.reports, QStringList({"price", "descript"}));
}

// In a template "_n" makes the nth used item current, and that choice lasts for later keys, even
// in the next call. The rows therefore depend on their order: the third expects "$30" because the
// second chose item 3.
TEST_F(KeysTest, TemplateSelectorsWalkTheUsedItems) {
    settings.blankURL = "http://x/blank.gif";
    use_items({"a1", "b_2", "c3"});
    ws.use_item = "A1";

    struct Row {
        const char* line;
        const char* out;
        int index_after;
    } rows[] = {
        {"[item] [price]", "A1 $10", 0},
        {"[price_3] [description] [item] [itemurl]", "$30 Desc C C3 http://x/c3", 2},
        {"[qty] [price]", "1 $30", 2}, // later keys stay on the third item
        {"[item_12]", "A1", 0},        // one digit only
        {"[item_2]", "B 2", 1},        // "_" of a code reads as a blank
        {"[description_1] [price]", "Desc A $10", 0},
        {"[delivery]", "", 0},
        {"[delivery_2] [itemurl_2]", "TBA http://x/b2", 1},
        {"[itemurl_4]", "http://x/blank.gif", 3},
        {"[item_x] [price]", " ", -1},
        {"[item_0] [price]", " ", -1},
        {"[itemurl_x]", "http://x/blank.gif", -1},
        {"[price_1] [[item]] ]x] [a b]", "$10 [A1] ]x] [a b]", 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(keys.expand_template_keys(ws, r.line), r.out) << r.line;
        // The index counts from zero: [price_3] leaves 2, [item_12] reads just the 1 and leaves 0,
        // [item_0] and [item_x] leave -1, and [itemurl_4] leaves 3, one past the last item.
        EXPECT_EQ(ws.used_item_index, r.index_after) << r.line;
        EXPECT_FALSE(keys.template_mode) << r.line;
    }
}

// With no used items a numbered [item_2] stays in the text, plain item keys give an empty value,
// and an item URL falls back to blankURL.
TEST_F(KeysTest, TemplateWithoutUsedItems) {
    settings.blankURL = "http://x/blank.gif";
    EXPECT_EQ(keys.expand_template_keys(ws, "<b>[item_2]</b>"), "<b>[item_2]</b>");
    EXPECT_EQ(keys.expand_template_keys(ws, "<b>[item]</b>[price]|[itemurl_1]"),
              "<b></b>|http://x/blank.gif");
    EXPECT_TRUE(items.reports.isEmpty()); // a template asks quietly
}

// The blank is not skipped over, so "[first nm]" does not become [firstnm]. expand_keys() still
// tries such a text as a variable label, while the template scanner copies it.
TEST_F(KeysTest, ATokenWithABlankIsNoKey) {
    ws.name = "bob";
    settings.support_autocaps = true;
    EXPECT_EQ(key("[first nm]"), "[first nm]");
    EXPECT_FALSE(last_changed);
    EXPECT_EQ(keys.expand_keys(ws, "a [first nm] b"), "a [first nm] b");

    // A variable label may hold a blank; a template line cannot name it.
    ASSERT_TRUE(vars.save_variable(3, "gift wrap", "d", "yes"));
    EXPECT_EQ(keys.expand_keys(ws, "[gift wrap]"), "yes");
    EXPECT_EQ(keys.expand_template_keys(ws, "[gift wrap] [firstnm]"), "[gift wrap] Bob");
}

// A "[" without its "]" is copied, and a further "[" starts the token afresh, so "x [half " is
// plain text before [firstnm]. In "[[firstnm]]" the inner token is replaced and the outer pair
// copied, which gives "[Bob]".
TEST_F(KeysTest, ScannersCopyWhatIsNoToken) {
    ws.name = "bob";
    settings.support_autocaps = true;
    ASSERT_TRUE(vars.save_variable(1, "Colour", "d", "red"));
    vars.set_variable(ws, 2, "given");
    struct Row {
        const char* text;
        const char* keys_out;
        const char* template_out;
    } rows[] = {
        {"Dear [firstnm], in [colour] or [VAR2].", "Dear Bob, in red or given.",
         "Dear Bob, in red or given."},
        {"Dear [firstnm], see [price", "Dear Bob, see [price", "Dear Bob, see [price"},
        {"end [", "end [", "end ["},
        {"a ] b [unknown] c", "a ] b [unknown] c", "a ] b [unknown] c"},
        {"x [half [firstnm] y", "x [half Bob y", "x [half Bob y"},
        {"[[firstnm]]", "[Bob]", "[Bob]"},
        {"no keys at all", "no keys at all", "no keys at all"},
        {"", "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(keys.expand_keys(ws, r.text), r.keys_out) << r.text;
        EXPECT_EQ(keys.expand_template_keys(ws, r.text), r.template_out) << r.text;
    }
}

// A text is marked while its own expansion runs, and a key that names a marked text gives nothing.
// [header] writes "H:" and goes into [footer], which writes "F:" and finds [header] still marked,
// so the result is "H:F:".
TEST_F(KeysTest, SystemTextsThatNameThemselvesAreExpandedOnce) {
    sources.cvm = [this](WorkState& w, const QString& t) { return keys.expand_keys(w, t); };
    settings.Co_name = "Acme";

    texts.texts["footer"] = "Bye from [co_name] [footer]!";
    EXPECT_EQ(keys.expand_keys(ws, "[footer]"), "Bye from Acme !");
    EXPECT_EQ(keys.expand_keys(ws, "[footer]|[footer]"), "Bye from Acme !|Bye from Acme !");

    texts.texts["header"] = "H:[footer]";
    texts.texts["footer"] = "F:[header]";
    EXPECT_EQ(keys.expand_keys(ws, "[header]"), "H:F:");
    EXPECT_EQ(keys.expand_keys(ws, "[footer]"), "F:H:");

    texts.texts["mycard"] = "[myintro]/[agentcard]";
    texts.texts["myintro"] = "i[mycard]";
    texts.texts["agentcard"] = "a[myintro]";
    // [myintro] is finished by the time [agentcard] names it, so it is expanded again: "i", then
    // "a" and "i".
    EXPECT_EQ(keys.expand_keys(ws, "[mycard]"), "i/ai");

    ws.use_item = "A1";
    ws.item_descript = "Desc [description] [co_name]";
    EXPECT_EQ(keys.expand_keys(ws, "[description]"), "Desc  Acme");
}

// The exception leaves through the [terms] expansion while that text is marked. The mark has to
// come off on the way out, or each later [terms] would be empty.
TEST_F(KeysTest, AFailedExpansionLeavesNoTextMarked) {
    sources.cvm = [this](WorkState& w, const QString& t) { return keys.expand_keys(w, t); };
    sources.gcv = [](WorkState&) -> QString {
        throw std::invalid_argument("'x' is not a valid integer value");
    };
    texts.texts["terms"] = "Ref [counter]";
    EXPECT_THROW(keys.expand_keys(ws, "[terms]"), std::invalid_argument);
    // This throw also proves that the first one left no mark: a marked [terms] would give nothing
    // and never reach the counter.
    EXPECT_THROW(keys.expand_template_keys(ws, "[terms]"), std::invalid_argument);
    EXPECT_FALSE(keys.template_mode);

    sources.gcv = [](WorkState&) { return QStringLiteral("A-5"); };
    EXPECT_EQ(keys.expand_keys(ws, "[terms]"), "Ref A-5");
}

// The order of the entries is checked as well as their number. [header] and [footer] work as keys
// but are not among the entries.
TEST(KeyPanelsTest, EntriesInPanelOrder) {
    const QStringList& k = Keys::key_panel_entries();
    ASSERT_EQ(k.size(), 42);
    EXPECT_EQ(k.mid(0, 11),
              QStringList({"[firstnm]", "[lastnm]", "[title]", "[company]", "[address1]",
                           "[address2]", "[city]", "[state]", "[zip]", "[country]", "[item]"}));
    EXPECT_EQ(k.mid(28, 4), QStringList({"[infopage]", "[fwdto]", "[counter]", "[co_name]"}));
    EXPECT_EQ(k.last(), "[co_website]");
    EXPECT_FALSE(k.contains("[header]"));
    EXPECT_FALSE(k.contains("[footer]"));

    const QStringList& c = Keys::command_panel_entries();
    ASSERT_EQ(c.size(), 24);
    EXPECT_EQ(c.first(), "<firstnm>");
    EXPECT_EQ(c.mid(20), QStringList({"<fwdto>", "<msgid>", "<mycmds>", "<keys>"}));
}
