/*
 * Checks how Items looks up, uses, overrides and edits the entries of a catalogue file in which
 * four lines make one item: code, price, URL and a description in comma text. Lookup tests work on
 * a WorkState, where use() picks the current item and item_field() reads it, with the override
 * lists going first. Editor tests call load_item_catalogue() to set the position that save_item()
 * and delete_item() then act on. A temporary folder named in settings.item_path plays the shared
 * catalogue, and the local file is what remains when that one fails.
 */
#include "lang/items.h"

#include "../core/fixture.h"
#include "core/text.h"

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

// Gives each test an Items object that has already loaded kCatalogue. The file is written in the
// constructor body, once the base class has set up home and core, and it must exist before
// load_catalogue() reads it.
class ItemsTest : public CoreFixture {
protected:
    ItemsTest() : items(core, disk_writer()) {
        write_lines(home.file("data/items.ovc"), kCatalogue);
        EXPECT_TRUE(items.load_catalogue());
    }

    // Builds the exact text that one reported problem adds to ws.errors: a line break, the
    // category and text in quotes, and a comma. Comparing ws.errors with a single problem()
    // therefore also proves that nothing else was reported.
    QString problem(const char* category, const QString& text) const {
        return QStringLiteral("\r\n\"") + category + " : " + text + "\",";
    }

    Items items;
};

} // namespace

// A lookup ignores case and trailing blanks and takes a code with or without its inner space.
// Other differences count: "abc  123" with two spaces and " abc123" with a leading one find
// nothing. The empty code is a hit with an empty price and URL.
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
        // Starting from "kept" shows both outcomes: a miss leaves the fields alone, and a hit
        // replaces them even when the new value is empty, as for "GADGET".
        ws.item_price = ws.item_url = ws.item_descript = ws.item_qty = "kept";
        ws.item_delivery = "2 weeks";
        EXPECT_EQ(items.load_item(ws, r.code), r.found) << r.code;
        EXPECT_EQ(ws.item_price, r.price) << r.code;
        EXPECT_EQ(ws.item_url, r.url) << r.code;
        EXPECT_EQ(ws.item_qty, r.found ? "1" : "kept") << r.code;
        EXPECT_EQ(ws.item_delivery, "2 weeks") << r.code; // never touched
    }
    EXPECT_EQ(items.item_count(), 4);
}

// The shared catalogue replaces the local one and is not merged with it, so "abc123" is not found
// while the shared file is in use. If the shared path fails, loading still succeeds, from the
// local file.
TEST_F(ItemsTest, SharedCatalogueIsUsedWhenPresent) {
    QTemporaryDir shared;
    write_lines(shared.filePath("items.ovc"), {"Shared One", "1", "", ""});
    settings.item_path = shared.path();
    settings.support_popupmsgs = true;
    ASSERT_TRUE(items.load_catalogue());
    EXPECT_TRUE(items.load_item(ws, "sharedone"));
    EXPECT_FALSE(items.load_item(ws, "abc123"));
    EXPECT_TRUE(ui.boxes.isEmpty());

    // Gone: the local copy, after the finder's warning and the catalogue's own.
    settings.item_path = shared.filePath("gone");
    ASSERT_TRUE(items.load_catalogue());
    EXPECT_TRUE(items.load_item(ws, "abc123"));
    const QString path = shared.filePath("gone/items.ovc");
    EXPECT_EQ(ui.boxes, QStringList({"Warning - could not connect to enterprise path resources [" +
                                         path + "]",
                                     "Warning - Could not connect to enterprise directory [" +
                                         path + "], useing local data."}));
    EXPECT_FALSE(items.editor.locked);
}

// use() trims and capitalises its argument, so ws.use_item becomes "ABC123" and not the
// catalogue's "ABC 123". The catalogue has no line for delivery or quantity, which default to
// "TBA" and "1". The description is decoded and its lines are joined with CR LF.
TEST_F(ItemsTest, ItemFieldsWithTheMessagesOverrides) {
    items.use(ws, "abc123 ");
    EXPECT_EQ(ws.use_item, "ABC123");
    EXPECT_EQ(items.item_field(ws, "price", false), "10.00");
    EXPECT_EQ(items.item_field(ws, "delivery", false), "TBA");
    EXPECT_EQ(items.item_field(ws, "qty", false), "1");
    EXPECT_EQ(items.item_field(ws, "url", false), "http://example.com/abc");
    EXPECT_EQ(items.item_field(ws, "descript", false), "Red widget, large\r\nSecond");

    // Using it again adds a position; the overrides go to the first.
    items.use(ws, "ABC123");
    items.newprice(ws, "12");
    items.newdelivery(ws, "2 weeks");
    items.newqty(ws, "3");
    EXPECT_EQ(ws.useitem_list, QStringList({"abc123", "abc123"}));
    EXPECT_EQ(ws.useprice_list, QStringList({"$12", ""}));
    EXPECT_EQ(ws.usedel_list, QStringList({"2 weeks", ""}));
    EXPECT_EQ(ws.useqty_list, QStringList({"3", ""}));
    // The current fields now disagree with the override lists, which shows that the lists go
    // first: the price is "$12" and not "$1", and the emptied delivery and quantity do not bring
    // back "TBA" or "1".
    ws.item_price = "$1";
    ws.item_delivery = ws.item_qty = "";
    EXPECT_EQ(items.item_field(ws, "price", false), "$12");
    EXPECT_EQ(items.item_field(ws, "delivery", false), "2 weeks");
    EXPECT_EQ(items.item_field(ws, "qty", false), "3");
    EXPECT_TRUE(ws.errors.isEmpty());

    // No URL: the alternative only while "If blank use:" is on.
    items.use(ws, "gadget");
    settings.item_alturl = "http://example.com/all";
    EXPECT_EQ(items.item_field(ws, "url", false), "");
    settings.item_usealturl = true;
    EXPECT_EQ(items.item_field(ws, "url", false), "http://example.com/all");
}

// The last argument of item_field() says whether a template is asking. Without a current item both
// calls give an empty value, but only the one outside a template reports a problem, which names
// the field.
TEST_F(ItemsTest, AskingWithoutAnItemIsAProblemOutsideTemplates) {
    EXPECT_EQ(items.item_field(ws, "price", true), "");
    EXPECT_TRUE(ws.errors.isEmpty());
    EXPECT_EQ(items.item_field(ws, "price", false), "");
    EXPECT_EQ(ws.errors, problem("lookup", "no item set before looking up [price]"));
}

// A failed use() still appends an empty entry to the item list and to the three override lists, so
// that one index means the same use in all four. The message quotes the argument untrimmed, with
// its blank.
TEST_F(ItemsTest, UseOfAnUnknownCodeKeepsTheListsParallel) {
    items.use(ws, "nope ");
    EXPECT_EQ(ws.use_item, "");
    EXPECT_EQ(ws.errors, problem("command", "bad or missing product name [nope ]"));
    EXPECT_EQ(ws.useitem_list, QStringList{""});
    EXPECT_EQ(ws.useprice_list, QStringList{""});
    EXPECT_EQ(ws.usedel_list, QStringList{""});
    EXPECT_EQ(ws.useqty_list, QStringList{""});
}

// newprice() trims its argument and adds a dollar sign if there is none: "12" gives "$12" and "$9
// " gives "$9". The result goes to ws.item_price and to the item's entry in useprice_list.
TEST_F(ItemsTest, NewpriceGetsOneDollarSign) {
    const struct {
        const char *arg, *price;
    } rows[] = {{"12", "$12"}, {"$12", "$12"}, {"12.50", "$12.50"}, {"$9 ", "$9"}};
    for (const auto& r : rows) {
        ws = WorkState{};
        items.use(ws, "xy-9");
        items.newprice(ws, r.arg);
        EXPECT_EQ(ws.item_price, r.price) << r.arg;
        EXPECT_EQ(ws.useprice_list, QStringList{r.price}) << r.arg;
        EXPECT_EQ(items.item_field(ws, "price", false), r.price) << r.arg;
    }

    ws = WorkState{}; // no item found yet
    items.newprice(ws, "12");
    EXPECT_EQ(ws.item_price, "");
    EXPECT_EQ(ws.errors, problem("command", "no item defined, price cannot be set [12]"));

    ws = WorkState{};
    items.use(ws, "gadget"); // found, but it has no price to change
    items.newprice(ws, "12");
    EXPECT_EQ(ws.item_price, "");
    EXPECT_EQ(ws.useprice_list, QStringList{""});
}

// An override finds its position by looking for use_item in useitem_list, ignoring case. With
// "zzz" listed the position is 0, which is outside the empty override lists; with nothing listed
// it is -1. Either way there is one box and one log line, and the override lists stay empty.
TEST_F(ItemsTest, OverridesOfAnItemMissingFromTheListsAreDataErrors) {
    using Cmd = void (Items::*)(WorkState&, const QString&);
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
        ws = WorkState{};
        core.logs.error_memo.clear();
        ui.boxes.clear();
        ws.use_item = "ZZZ";
        // newprice() leaves an item without a price alone, so a price has to be set for its rows
        // to reach the index check.
        ws.item_price = "$1";
        if (r.listed) ws.useitem_list = {"zzz"};
        (items.*r.cmd)(ws, "7");
        EXPECT_EQ(ui.boxes, QStringList{r.box});
        EXPECT_EQ(core.logs.error_memo.lines(), QStringList{r.warning});
        EXPECT_TRUE(ws.useprice_list.isEmpty() && ws.usedel_list.isEmpty() &&
                    ws.useqty_list.isEmpty());
    }
    EXPECT_EQ(ws.item_price, "$7"); // the current item still takes the value
}

// Decoding splits at commas and blanks outside quotes; inside quotes both are kept, and a doubled
// quote stands for one. A comma with nothing beside it makes an empty entry, so "a," has two
// entries, while an empty text has none.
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
    // A list of one empty line must not be stored as an empty text, because that decodes to no
    // lines at all.
    EXPECT_EQ(Items::from_comma_text(Items::to_comma_text({""})), QStringList{""});
}

// A `use` argument only ever selects a catalogue entry: nothing that looks like a path, and
// nothing after a NUL, ever finds an item.
TEST_F(ItemsTest, UseArgumentsNeverReachAFile) {
    QTemporaryDir outside;
    write_lines(outside.filePath("items.ovc"), {"SECRET", "666", "", ""});
    // One character long, not empty. If a code were cut at the NUL, "abc123" plus NUL would match
    // the first item, and a lone NUL would become the empty code, which load_item() accepts.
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
        ws = WorkState{};
        items.use(ws, a);
        EXPECT_EQ(ws.use_item, "") << qPrintable(a);
        EXPECT_EQ(ws.item_price, "") << qPrintable(a);
        EXPECT_EQ(ws.errors, problem("command", "bad or missing product name [" + a + "]"));
    }
}

// --- the item editor ------------------------------------------------------------------------

namespace {

class ItemEditorTest : public ItemsTest {
protected:
    // Sets only the four typed fields. Mode and position stay as the last load_item_catalogue()
    // left them, and they decide where the save goes.
    void edit(const QString& code, const QString& price, const QString& url,
              const QStringList& description) {
        items.editor.code = code;
        items.editor.price = price;
        items.editor.url = url;
        items.editor.description = description;
    }
    const QStringList& trace() const { return core.logs.testmemo.lines(); }
};

} // namespace

// Positions count lines: four items of four lines put a new item at 16, and saving it moves the
// next one to 20. Saving at an existing position replaces those four lines, so the second save
// leaves 20 lines and not 24.
TEST_F(ItemEditorTest, SavedItemsComeBackFromTheFileAsTyped) {
    ASSERT_TRUE(items.load_item_catalogue(Items::kNewItem));
    EXPECT_EQ(items.item_combo(),
              QStringList({"[new item]", "ABC 123", "abc123", "Gadget", "XY-9"}));
    EXPECT_EQ(items.editor.mode, "New");
    EXPECT_EQ(items.editor.position, 16);

    edit("W 100", "$120", "http://example.com/w100", {"Blue widget, steel", "Heavy"});
    ASSERT_TRUE(items.save_item());
    EXPECT_EQ(items.editor.mode, "Saved");
    EXPECT_EQ(items.editor.code, "");
    EXPECT_EQ(items.editor.position, 20); // ready for the next new item
    EXPECT_EQ(trace(), QStringList({"SI --> SCFG", "SI <-- SCFG"}));
    const QStringList item{"W 100", "$120", "http://example.com/w100",
                           "\"Blue widget, steel\",Heavy"};
    EXPECT_EQ(file_bytes("data/items.ovc"), list_text(kCatalogue + item).toUtf8());
    // The code index follows at once.
    EXPECT_TRUE(items.load_item(ws, "w100"));

    // Another installation reads it back into the editor, and replaces it in place.
    Items again(core, disk_writer());
    ASSERT_TRUE(again.load_item_catalogue("W 100"));
    EXPECT_EQ(again.editor.mode, "Edit");
    EXPECT_EQ(again.editor.position, 16);
    // Entry 0 is "[new item]" and the older items are entries 1 to 4, so the appended one is 5,
    // although its lines start at 16.
    EXPECT_EQ(again.editor.combo_index, 5);
    EXPECT_EQ(again.editor.price, "$120");
    EXPECT_EQ(again.editor.description, QStringList({"Blue widget, steel", "Heavy"}));
    again.editor.price = "$99";
    ASSERT_TRUE(again.save_item());
    QStringList lines;
    ASSERT_TRUE(read_lines(home.file("data/items.ovc"), lines));
    EXPECT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.mid(16, 2), QStringList({"W 100", "$99"}));
    ws.use_item = "W100";
    ASSERT_TRUE(again.load_item(ws, "W100"));
    EXPECT_EQ(again.item_field(ws, "descript", false), "Blue widget, steel\r\nHeavy");

    // The emptied editor saved again must not blank anything.
    const QByteArray before = file_bytes("data/items.ovc");
    EXPECT_FALSE(again.save_item());
    EXPECT_EQ(ui.boxes.last(), "Sorry, an item needs a code before it can be saved.");
    EXPECT_EQ(file_bytes("data/items.ovc"), before);
}

// The code alone leads to the first "Twin"; entry 2 is the second one, since entry 0 is "[new
// item]". The editor shows the alternative URL for an item that has none, but saving writes an
// empty line and not that URL.
TEST_F(ItemEditorTest, PickingByEntryReachesTheSecondOfTwoEqualCodesAndStoresNoStandInURL) {
    write_lines(home.file("data/items.ovc"), {"Twin", "1", "", "", "Twin", "2", "", ""});
    settings.item_usealturl = true;
    settings.item_alturl = "http://example.com/all";
    ASSERT_TRUE(items.load_item_catalogue("Twin"));
    EXPECT_EQ(items.editor.price, "1");
    ASSERT_TRUE(items.load_item_catalogue("Twin", 2));
    EXPECT_EQ(items.editor.price, "2");
    EXPECT_EQ(items.editor.url, "http://example.com/all");

    items.editor.price = "3";
    ASSERT_TRUE(items.save_item());
    EXPECT_EQ(items.itemlist(), QStringList({"Twin", "1", "", "", "Twin", "3", "", ""}));
}

TEST_F(ItemEditorTest, DeleteAsksFirstAndNoLeavesEverything) {
    ASSERT_TRUE(items.load_item_catalogue("Gadget"));
    const QByteArray before = file_bytes("data/items.ovc");
    ui.answers = {false, true};

    EXPECT_FALSE(items.delete_item(items.editor.position));
    EXPECT_EQ(ui.record.filter("ask: Are you sure").size(), 1);
    EXPECT_EQ(file_bytes("data/items.ovc"), before);
    EXPECT_EQ(items.item_count(), 4);
    EXPECT_EQ(items.editor.code, "Gadget");

    EXPECT_TRUE(items.delete_item(items.editor.position));
    EXPECT_EQ(ui.record.filter("ask: Are you sure").size(), 2);
    QStringList expected = kCatalogue;
    // "Gadget" is the third item, so its four lines start at 2 * 4 = 8.
    expected.remove(8, 4);
    QStringList lines;
    ASSERT_TRUE(read_lines(home.file("data/items.ovc"), lines));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(items.item_combo(), QStringList({"[new item]", "ABC 123", "abc123", "XY-9"}));
    EXPECT_FALSE(items.load_item(ws, "gadget"));
    EXPECT_EQ(items.editor.mode, "New");
    EXPECT_EQ(items.editor.code, "");
}

TEST_F(ItemEditorTest, DeleteAbortedWhenTheSharedFileIsGoneKeepsTheItem) {
    QTemporaryDir shared;
    write_lines(shared.filePath("items.ovc"), kCatalogue);
    settings.item_path = shared.path();
    ASSERT_TRUE(items.load_item_catalogue("XY-9"));
    // The file disappears after the load, so the failure comes up in the delete itself. The list
    // and the code index must then stay whole, or this side would lack an item that was never
    // taken out of the shared catalogue.
    QFile::remove(shared.filePath("items.ovc"));
    ui.answers = {true};

    EXPECT_FALSE(items.delete_item(items.editor.position));
    EXPECT_EQ(ui.boxes,
              QStringList{"Sorry delete aborted, Agent cannot access Enterprise Path File [" +
                          shared.filePath("items.ovc") + "]"});
    EXPECT_EQ(items.itemlist(), kCatalogue);
    EXPECT_TRUE(items.load_item(ws, "xy-9"));
}

TEST_F(ItemEditorTest, TheLockMarkerMakesTheCatalogueReadOnly) {
    QTemporaryDir shared;
    write_lines(shared.filePath("items.ovc"), kCatalogue);
    write_text(shared.filePath("OV_secure.txt"), "");
    settings.item_path = shared.path();
    ASSERT_TRUE(items.load_item_catalogue("Gadget"));
    EXPECT_TRUE(items.editor.locked);
    EXPECT_EQ(items.editor.code, "Gadget"); // shown, not editable
    const QByteArray before = file_bytes("data/items.ovc");
    // A yes is ready, but the lock is checked before the question, so both calls end in a box and
    // nothing is asked.
    ui.answers = {true};

    items.editor.price = "$1";
    EXPECT_FALSE(items.save_item());
    EXPECT_FALSE(items.delete_item(items.editor.position));
    EXPECT_EQ(ui.boxes, QStringList({"Sorry, the current item is locked!",
                                     "Sorry, the current item is locked!"}));
    EXPECT_TRUE(ui.record.filter("ask: Are you sure").isEmpty());
    EXPECT_EQ(items.itemlist(), kCatalogue);
    EXPECT_EQ(file_bytes("data/items.ovc"), before);
    EXPECT_TRUE(trace().isEmpty());
}

// In each of the three cases save_item() returns true and the item ends up in the local file. The
// reload before each case gives the editor a new position and settles which catalogue the save
// starts from.
TEST_F(ItemEditorTest, SavesGoToTheLocalCopyWhenTheSharedOneCannotTakeThem) {
    QTemporaryDir shared;
    const QString shared_file = shared.filePath("items.ovc");
    write_lines(shared_file, {"Shared", "1", "", ""});
    settings.item_path = shared.path();
    settings.support_popupmsgs = true;
    auto saved_locally = [&](const char* code) {
        QStringList lines;
        return read_lines(home.file("data/items.ovc"), lines) && lines.contains(code);
    };

    // Locked after it was read: the change is held locally.
    ASSERT_TRUE(items.load_item_catalogue(Items::kNewItem));
    // The marker appears after the load, so the editor was not locked and save_item() gets as far
    // as choosing where to write.
    write_text(shared.filePath("OV_secure.txt"), "");
    edit("Held", "", "", {});
    ASSERT_TRUE(items.save_item());
    EXPECT_EQ(ui.boxes.last(),
              "Writing to data to an enterprise path is currently disabled. A copy of your "
              "changes will be held locally.");
    EXPECT_TRUE(saved_locally("Held"));
    QFile::remove(shared.filePath("OV_secure.txt"));

    // Gone when it is written.
    ASSERT_TRUE(items.load_item_catalogue(Items::kNewItem));
    const QByteArray shared_bytes = [&] {
        QFile f(shared_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QFile::rename(shared_file, shared_file + ".away");
    edit("Away", "", "", {});
    ASSERT_TRUE(items.save_item());
    EXPECT_EQ(ui.boxes.last(), "Warning - Could not connect to enterprise directory [" +
                                   shared_file + "], saveing data locally.");
    EXPECT_TRUE(saved_locally("Away"));

    // Gone when it was read and back when it is written: the local catalogue must not replace it.
    ASSERT_TRUE(items.load_item_catalogue(Items::kNewItem));
    QFile::rename(shared_file + ".away", shared_file);
    edit("Back", "", "", {});
    ASSERT_TRUE(items.save_item());
    EXPECT_TRUE(saved_locally("Back"));
    QFile f(shared_file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), shared_bytes);
}

TEST_F(ItemEditorTest, AnItemWithShortLastLinesDoesNotShiftTheNextOne) {
    write_lines(home.file("data/items.ovc"), {"Old", "1", "u"}); // its description line is missing
    ASSERT_TRUE(items.load_item_catalogue(Items::kNewItem));
    edit("New", "2", "", {"Line"});
    ASSERT_TRUE(items.save_item());
    EXPECT_EQ(items.itemlist(), QStringList({"Old", "1", "u", "", "New", "2", "", "Line"}));
    EXPECT_TRUE(items.load_item(ws, "new"));
    EXPECT_EQ(ws.item_price, "2");
}
