#include "lang/items.h"

#include "../core/fixture.h"

using namespace orv;
using orv::test::CoreFixture;

namespace {

// Item 1's code equals "abc123" exactly, but item 0 matches it without its spaces and comes first.
const QStringList kCatalogue{
    "ABC 123",
    "10.00",
    "http://example.com/abc",
    "\"Red widget, large\",Second",
    "abc123",
    "20.00",
    "http://example.com/other",
    "Other",
    "Gadget",
    "",
    "",
    "One",
    "XY-9",
    "$5",
    "http://example.com/xy",
    "",
};

class ItemsTest : public CoreFixture {
protected:
    ItemsTest() : items(core) {
        write_lines(home.file("data/items.ovc"), kCatalogue);
        EXPECT_TRUE(items.load_catalogue());
    }

    QString problem(const char* category, const QString& text) const {
        return QStringLiteral("\r\n\"") + category + " : " + text + "\",";
    }

    Items items;
};

} // namespace

TEST_F(ItemsTest, LoadItemMatchesCodesInAnyCaseAndWithoutTheirSpaces) {
    struct Row {
        const char* code;
        bool found;
        const char *price, *url;
    } rows[] = {
        {"abc123", true, "10.00", "http://example.com/abc"},
        {"ABC 123", true, "10.00", "http://example.com/abc"},
        {"abc 123   ", true, "10.00", "http://example.com/abc"},
        {"GADGET", true, "", ""},
        {"xy-9", true, "$5", "http://example.com/xy"},
        {"abc  123", false, "kept", "kept"},
        {" abc123", false, "kept", "kept"},
        {"missing", false, "kept", "kept"},
        {"", true, "", ""},
    };
    for (const Row& r : rows) {
        WorkState& ws = core.ws;
        ws.item_price = ws.item_url = ws.item_descript = ws.item_qty = "kept";
        ws.item_delivery = "2 weeks";
        EXPECT_EQ(items.load_item(r.code), r.found) << r.code;
        EXPECT_EQ(ws.item_price, r.price) << r.code;
        EXPECT_EQ(ws.item_url, r.url) << r.code;
        EXPECT_EQ(ws.item_qty, r.found ? "1" : "kept") << r.code;
        EXPECT_EQ(ws.item_delivery, "2 weeks") << r.code; // never touched
    }
    EXPECT_EQ(items.item_count(), 4);
}

TEST_F(ItemsTest, SharedCatalogueIsUsedWhenPresent) {
    QTemporaryDir shared;
    write_lines(shared.filePath("items.ovc"), {"Shared One", "1", "", ""});
    core.settings.item_path = shared.path();
    core.settings.support_popupmsgs = true;
    ASSERT_TRUE(items.load_catalogue());
    EXPECT_TRUE(items.load_item("sharedone"));
    EXPECT_FALSE(items.load_item("abc123"));
    EXPECT_TRUE(ui.boxes.isEmpty());

    core.settings.item_path = shared.filePath("gone");
    ASSERT_TRUE(items.load_catalogue());
    EXPECT_TRUE(items.load_item("abc123"));
    EXPECT_EQ(ui.boxes, QStringList{"Warning - Could not connect to enterprise directory [" +
                                    shared.filePath("gone/items.ovc") + "], useing local data."});
}

TEST_F(ItemsTest, ItemFieldsWithTheMessagesOverrides) {
    items.use("abc123 ");
    EXPECT_EQ(core.ws.use_item, "ABC123");
    EXPECT_EQ(items.item_field("price", false), "10.00");
    EXPECT_EQ(items.item_field("delivery", false), "TBA");
    EXPECT_EQ(items.item_field("qty", false), "1");
    EXPECT_EQ(items.item_field("url", false), "http://example.com/abc");
    EXPECT_EQ(items.item_field("descript", false), "Red widget, large\r\nSecond");

    // Using it again adds a position; the overrides go to the first.
    items.use("ABC123");
    items.newprice("12");
    items.newdelivery("2 weeks");
    items.newqty("3");
    EXPECT_EQ(core.ws.useitem_list, QStringList({"abc123", "abc123"}));
    EXPECT_EQ(core.ws.useprice_list, QStringList({"$12", ""}));
    EXPECT_EQ(core.ws.usedel_list, QStringList({"2 weeks", ""}));
    EXPECT_EQ(core.ws.useqty_list, QStringList({"3", ""}));
    core.ws.item_price = "$1";
    core.ws.item_delivery = core.ws.item_qty = "";
    EXPECT_EQ(items.item_field("price", false), "$12");
    EXPECT_EQ(items.item_field("delivery", false), "2 weeks");
    EXPECT_EQ(items.item_field("qty", false), "3");
    EXPECT_TRUE(core.ws.errors.isEmpty());

    // No URL: the alternative only while "If blank use:" is on.
    items.use("gadget");
    core.settings.item_alturl = "http://example.com/all";
    EXPECT_EQ(items.item_field("url", false), "");
    core.settings.item_usealturl = true;
    EXPECT_EQ(items.item_field("url", false), "http://example.com/all");
}

TEST_F(ItemsTest, AskingWithoutAnItemIsAProblemOutsideTemplates) {
    EXPECT_EQ(items.item_field("price", true), "");
    EXPECT_TRUE(core.ws.errors.isEmpty());
    EXPECT_EQ(items.item_field("price", false), "");
    EXPECT_EQ(core.ws.errors, problem("lookup", "no item set before looking up [price]"));
}

TEST_F(ItemsTest, UseOfAnUnknownCodeKeepsTheListsParallel) {
    items.use("nope ");
    EXPECT_EQ(core.ws.use_item, "");
    EXPECT_EQ(core.ws.errors, problem("command", "bad or missing product name [nope ]"));
    EXPECT_EQ(core.ws.useitem_list, QStringList{""});
    EXPECT_EQ(core.ws.useprice_list, QStringList{""});
    EXPECT_EQ(core.ws.usedel_list, QStringList{""});
    EXPECT_EQ(core.ws.useqty_list, QStringList{""});
}

TEST_F(ItemsTest, NewpriceGetsOneDollarSign) {
    const struct {
        const char *arg, *price;
    } rows[] = {{"12", "$12"}, {"$12", "$12"}, {"12.50", "$12.50"}, {"$9 ", "$9"}};
    for (const auto& r : rows) {
        core.ws = WorkState{};
        items.use("xy-9");
        items.newprice(r.arg);
        EXPECT_EQ(core.ws.item_price, r.price) << r.arg;
        EXPECT_EQ(core.ws.useprice_list, QStringList{r.price}) << r.arg;
        EXPECT_EQ(items.item_field("price", false), r.price) << r.arg;
    }

    core.ws = WorkState{}; // no item found yet
    items.newprice("12");
    EXPECT_EQ(core.ws.item_price, "");
    EXPECT_EQ(core.ws.errors, problem("command", "no item defined, price cannot be set [12]"));

    core.ws = WorkState{};
    items.use("gadget"); // found, but it has no price to change
    items.newprice("12");
    EXPECT_EQ(core.ws.item_price, "");
    EXPECT_EQ(core.ws.useprice_list, QStringList{""});
}

TEST_F(ItemsTest, OverridesOfAnItemMissingFromTheListsAreDataErrors) {
    using Cmd = void (Items::*)(const QString&);
    // Listed: position 0 is in the used list but not in the override lists; else in neither.
    const struct {
        Cmd cmd;
        bool listed;
        const char *box, *warning;
    } rows[] = {
        {&Items::newprice, true, "Gobal Error, Invalid price_idx index [0] ", "Data error [IPX]"},
        {&Items::newdelivery, true, "Data Error: Invalid delivery index [0] [GPE1]",
         "Error: Data error (invalid del_idx of [0]) [GPE1]"},
        {&Items::newqty, true, "Data Error: Invalid qty. index [0] [GPE2]",
         "Error: Data error (invalid price_idx of [0]) [GPE2]"},
        {&Items::newprice, false, "Gobal Error, Invalid price_idx index [-1] ", "Data error [IPX]"},
    };
    for (const auto& r : rows) {
        core.ws = WorkState{};
        core.logs.error_memo.clear();
        ui.boxes.clear();
        core.ws.use_item = "ZZZ";
        core.ws.item_price = "$1";
        if (r.listed) core.ws.useitem_list = {"zzz"};
        (items.*r.cmd)("7");
        EXPECT_EQ(ui.boxes, QStringList{r.box});
        EXPECT_EQ(core.logs.error_memo.lines(), QStringList{r.warning});
        EXPECT_TRUE(core.ws.useprice_list.isEmpty() && core.ws.usedel_list.isEmpty() &&
                    core.ws.useqty_list.isEmpty());
    }
    EXPECT_EQ(core.ws.item_price, "$7"); // the current item still takes the value
}

TEST(CommaTextTest, DescriptionsDecodeAsTheyAreStored) {
    const struct {
        const char* text;
        QStringList lines;
    } rows[] = {
        {"One", {"One"}},
        {"\"Red widget, large\",Second", {"Red widget, large", "Second"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"two words", {"two", "words"}}, // a bare entry ends at a blank
        {"  \"x\" , y ", {"x", "y"}},
        {"", {}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Items::from_comma_text(r.text), r.lines) << r.text;

    const QStringList lines{"Red widget, large", "Second", "say \"hi\"", "", "tab\there", "last"};
    const QString stored = Items::to_comma_text(lines);
    EXPECT_EQ(stored, "\"Red widget, large\",Second,\"say \"\"hi\"\"\",,\"tab\there\",last");
    EXPECT_EQ(Items::from_comma_text(stored), lines);
    EXPECT_EQ(Items::from_comma_text(Items::to_comma_text({""})), QStringList{""});
}

// A `use` argument only ever selects a catalogue entry: nothing that looks like a path, and
// nothing after a NUL, ever finds an item.
TEST_F(ItemsTest, UseArgumentsNeverReachAFile) {
    QTemporaryDir outside;
    write_lines(outside.filePath("items.ovc"), {"SECRET", "666", "", ""});
    const QString nul(QChar(0));
    const QStringList args{
        "../data/items.ovc",
        "data/items.ovc",
        home.file("data/items.ovc"),
        outside.filePath("items.ovc"),
        "../../" + outside.filePath("items.ovc"),
        "abc123" + nul,
        "abc" + nul + "123",
        nul,
    };
    for (const QString& a : args) {
        core.ws = WorkState{};
        items.use(a);
        EXPECT_EQ(core.ws.use_item, "") << qPrintable(a);
        EXPECT_EQ(core.ws.item_price, "") << qPrintable(a);
        EXPECT_EQ(core.ws.errors, problem("command", "bad or missing product name [" + a + "]"));
    }
}
