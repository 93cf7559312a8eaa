/*
 * Checks the import of a comma-separated file into the item catalogue, from splitting the text
 * into fields to writing, backing up and restoring the items. A file is opened into one flat list
 * of fields, and the layout settings then say where records begin and end and which field is the
 * code, price, URL or description. The import checks the layout, keeps the old catalogue in
 * data/items.ovb and then replaces data/items.ovc. Tests compare the list in memory with both
 * files, because a failed import must leave them in step.
 */
#include "lang/item_import.h"

#include "../core/fixture.h"
#include "core/ini.h"
#include "core/text.h"

using namespace orv;
using orv::test::CoreFixture;

namespace {

// An item takes four lines: code, price, URL and description. The tests rely on this stride of
// four, and an empty value still holds its line, as the URL of OLD-2 does.
const QStringList kBefore{"OLD-1", "$5",         "http://example.com/old1", "Old", "OLD-2", "$6",
                          "",      "\"Old two\""};

// The disk, or a failing writer a test puts in its place.
struct SwitchableWriter : LineWriter {
    void write_lines(const QString& path, const QStringList& lines) override {
        if (write)
            write(path, lines);
        else
            orv::write_lines(path, lines);
    }
    // Empty by default, which means the disk. A test assigns a function that throws to make chosen
    // writes fail.
    std::function<void(const QString& path, const QStringList& lines)> write;
};

class ItemImportTest : public CoreFixture {
protected:
    // The members are built in the order they are declared, so writer exists before items takes
    // it, and items before import does.
    ItemImportTest() : items(core, writer), import(core, items) {
        write_lines(home.file("data/items.ovc"), kBefore);
        // A backup that differs from the catalogue shows whether an import replaced it or left it
        // alone.
        write_lines(home.file("data/items.ovb"), {"EARLIER", "", "", ""});
        // Loaded only after the file is written, so memory and disk both start out as kBefore.
        items.load_catalogue();
    }

    // The import file, written as it stands.
    QString input(const QString& text) {
        const QString path = tmp.filePath("export.csv");
        write_text(path, text);
        return path;
    }
    // Header is the index of the last header field, so records start one after it. Footer is the
    // index of the first field past the records, with 0 for none. The other positions count from 0
    // within a record.
    void layout(int length, int header, int footer, int item, int price, int url, int descript) {
        Settings& s = settings;
        // The settings hold the layout as text, which is why a test can also put something there
        // that is not a number.
        s.import_length = QString::number(length);
        s.import_header = QString::number(header);
        s.import_footer = QString::number(footer);
        s.import_itemidx = QString::number(item);
        s.import_priceidx = QString::number(price);
        s.import_urlidx = QString::number(url);
        s.import_desidx = QString::number(descript);
    }
    // Reads the file afresh, so a test can tell what was saved from what is only in memory.
    QStringList catalogue_file() const {
        QStringList lines;
        read_lines(home.file("data/items.ovc"), lines);
        return lines;
    }

    SwitchableWriter writer;
    Items items;
    ItemImport import;
};

// f0,f1,...: a file of n plain fields.
QString numbered_fields(int n) {
    QStringList f;
    for (int i = 0; i < n; ++i)
        f << "f" + QString::number(i);
    return f.join(',');
}

} // namespace

TEST(ItemImportFields, CommaTextOfTheDataFile) {
    // A comma at the end adds an empty field, but a line end there does not. Within quotes, commas
    // and line ends are data and a doubled quote stands for one.
    const struct {
        const char* text;
        QStringList fields;
        bool open_quote;
    } rows[] = {
        {"a,b,c", {"a", "b", "c"}, false},
        {"a,b\r\nc,d\r\n",
         {"a", "b", "c", "d"},
         false}, // CR LF is one field end; the last adds none
        {"a,b\nc\rd", {"a", "b", "c", "d"}, false},
        {"a,,b,", {"a", "", "b", ""}, false},
        {" Blue widget , x", {"Blue widget", "x"}, false},
        {"\"$1,250.00\",\"two\r\nlines\",\"say \"\"hi\"\"\"",
         {"$1,250.00", "two\r\nlines", "say \"hi\""},
         false},
        {"\"A\",\"B\",\"C", {"A", "B", "C"}, false}, // the end of what quote_fields gives
        {"\"A,B\r\nC,D", {"A,B\r\nC,D"}, true},      // never closed: everything after is one field
        {"", {}, false},
    };
    for (const auto& r : rows) {
        // Starts as the opposite of the expected value, so the row fails if read_fields leaves the
        // flag unset.
        bool open = !r.open_quote;
        EXPECT_EQ(ItemImport::read_fields(QString::fromUtf8(r.text), &open), r.fields) << r.text;
        EXPECT_EQ(open, r.open_quote) << r.text;
    }
}

TEST_F(ItemImportTest, QuoteFieldsQuotesEveryFieldAndDropsThousandsCommasOfPrices) {
    // The output has no closing quote after the last field, a form read_fields accepts. The
    // separated column counts the separators between fields, so three fields give 2, and the fixed
    // column counts dropped commas, so $1,250,000.00 gives 2.
    const struct {
        const char* text;
        bool fixcomma;
        const char* out;
        int fixed, separated;
    } rows[] = {
        {"A-1,$1,250.00,Blue widget\r\n", true, "\"A-1\",\"$1250.00\",\"Blue widget", 1, 2},
        {"A-1,$1,250.00,Blue\r\n", false, "\"A-1\",\"$1\",\"250.00\",\"Blue", 0, 3},
        {"$1,250,000.00,x", true, "\"$1250000.00\",\"x", 2, 1},
        // Only a thousands group is part of the price: the comma after a small price ends it,
        // and so does a line end.
        {"$12.50,Next", true, "\"$12.50\",\"Next", 0, 1},
        {"$9\n100,x\n", true, "\"$9\",\"100\",\"x", 0, 2},
        {"say \"hi\",x", false, "\"say hi\",\"x", 0, 1},
        // The last character is data unless it is a line end.
        {"a,b", false, "\"a\",\"b", 0, 1},
        {"a,b\n", false, "\"a\",\"b", 0, 1},
    };
    for (const auto& r : rows) {
        import.import_fixcomma = r.fixcomma;
        EXPECT_EQ(import.quote_fields(QString::fromUtf8(r.text)), QString::fromUtf8(r.out))
            << r.text;
        // Both counters start again with each call; the second row would otherwise still show the
        // comma dropped in the first.
        EXPECT_EQ(import.fixed_count, r.fixed) << r.text;
        EXPECT_EQ(import.items_count, r.separated) << r.text;
    }
    EXPECT_TRUE(ui.record.contains("wait: formatting data..."));
}

TEST_F(ItemImportTest, RecordsRunFromAfterTheHeaderToTheFooterInWholeRecords) {
    // With 25 fields and header 4, records of five start at 5, 10, 15 and 20. Footer 20 ends the
    // data before f20, so the last record runs from f15 to f19.
    const struct {
        int fields, header, footer;
        QStringList codes;
    } rows[] = {
        {25, 4, 0, {"f5", "f10", "f15", "f20"}},
        {27, 4, 0, {"f5", "f10", "f15", "f20"}}, // the short record at the end is left out
        {25, 0, 0, {"f1", "f6", "f11", "f16"}},  // field 0 is never imported
        {25, 4, 20, {"f5", "f10", "f15"}},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(import.open_file(input(numbered_fields(r.fields))));
        layout(5, r.header, r.footer, 0, 1, 2, 3);
        EXPECT_EQ(import.import_items(), r.codes.size());
        QStringList codes;
        // The list is flat, so every fourth entry is a code. Each round replaces the whole
        // catalogue, and no codes from the round before remain.
        for (qsizetype i = 0; i < items.itemlist().size(); i += 4)
            codes << items.itemlist()[i];
        EXPECT_EQ(codes, r.codes) << r.fields << " " << r.header << " " << r.footer;
    }
    // Fields of unticked boxes come in empty.
    import.use_price = import.use_descript = false;
    ASSERT_TRUE(import.open_file(input(numbered_fields(10))));
    layout(5, 4, 0, 0, 1, 2, 3);
    EXPECT_EQ(import.import_items(), 1);
    // The description is stored in quoted form, so an empty one is a pair of quotes, while an
    // empty price is an empty line.
    EXPECT_EQ(items.itemlist(), QStringList({"f5", "", "f7", "\"\""}));
}

TEST_F(ItemImportTest, SeveralHundredItemsReplaceTheCatalogueAndTheOldOneIsKeptAside) {
    // The settings file gets an unrelated section first, to show that saving the layout keeps what
    // is already there.
    write_lines(home.file("0A5.adf"), {"[SYS]", "x=1"});
    QString text = "Code,Price,URL,Description\r\n";
    const int n = 300;
    for (int i = 0; i < n; ++i)
        text += QString("W-%1,\"$1,%2.50\",http://example.com/w%1,\"Widget %1, steel\r\nSecond "
                        "\"\"line\"\"\"\r\n")
                    .arg(i, 3, 10, QChar('0'))
                    .arg(i % 1000, 3, 10, QChar('0'));
    text += "End of list,,,\r\n";
    ASSERT_TRUE(import.open_file(input(text)));
    // Four header fields, 1200 item fields and four from the closing line, whose three commas make
    // three empty fields: 1208 in all.
    EXPECT_EQ(import.importlist.size(), 4 + 4 * n + 4);
    // Field 3 is the last of the header, and 4 + 1200 = 1204 is the first field of the closing
    // line.
    layout(4, 3, 4 + 4 * n, 0, 1, 2, 3);
    ASSERT_TRUE(import.typical_record());
    // The typical record is the first one after the header, with its quotes resolved and the line
    // break still inside the description.
    EXPECT_EQ(import.reclist, QStringList({"W-000", "$1,000.50", "http://example.com/w000",
                                           "Widget 000, steel\r\nSecond \"line\""}));
    EXPECT_EQ(import.record_label, "Typical record in export.csv");

    EXPECT_EQ(import.import_items(), n);
    EXPECT_EQ(import.hint, "Import process completed, 300 items added");
    EXPECT_TRUE(import.done);
    EXPECT_EQ(items.item_count(), n);
    EXPECT_EQ(catalogue_file(), items.itemlist());
    // Item 123 starts at entry 492. Its two description lines are stored as two quoted parts on
    // one line, so the item still takes exactly four.
    EXPECT_EQ(items.itemlist().mid(4 * 123, 4),
              QStringList({"W-123", "$1,123.50", "http://example.com/w123",
                           "\"Widget 123, steel\",\"Second \"\"line\"\"\""}));
    ws.use_item = "W-299";
    ASSERT_TRUE(items.load_item(ws, "w-299"));
    // Reading the field turns the quoted parts back into lines, so the description comes out as it
    // was in the import file.
    EXPECT_EQ(items.item_field(ws, "descript", false), "Widget 299, steel\r\nSecond \"line\"");
    // The combo list holds one entry more than there are items.
    EXPECT_EQ(items.item_combo().size(), n + 1);
    // The backup now holds the catalogue as it was just before the import, and the EARLIER entry
    // is gone.
    EXPECT_EQ(file_bytes("data/items.ovb"), list_text(kBefore).toUtf8());
    IniFile adf;
    ASSERT_TRUE(adf.load(home.file("0A5.adf")));
    EXPECT_EQ(adf.value("IDF", "length"), "4");
    EXPECT_EQ(adf.value("IDF", "footer"), "1204");
    EXPECT_EQ(adf.value("IDF", "URLidx"), "2");
    EXPECT_EQ(adf.value("SYS", "x"), "1");

    // Restore: the old items in memory and in the editor, the file untouched until a save.
    const QByteArray imported = file_bytes("data/items.ovc");
    import.done = false;
    // The done flag was cleared above, so finding it set afterwards shows that the restore set it.
    ASSERT_TRUE(import.restore_backup());
    EXPECT_EQ(ui.boxes.last(), "Your previous item data has been reloaded.");
    EXPECT_TRUE(import.done);
    EXPECT_EQ(items.itemlist(), kBefore);
    EXPECT_TRUE(items.load_item(ws, "old-2"));
    EXPECT_EQ(file_bytes("data/items.ovc"), imported);
    // Looking at an item does not bring the imported file back; the next save writes the old.
    ASSERT_TRUE(items.load_item_catalogue("OLD-2"));
    EXPECT_EQ(items.editor.price, "$6");
    items.editor.price = "$7";
    ASSERT_TRUE(items.save_item());
    // Saving one item writes the whole list from memory, so OLD-1 returns to the file as well and
    // the 300 imported items leave it.
    EXPECT_EQ(catalogue_file(), QStringList({"OLD-1", "$5", "http://example.com/old1", "Old",
                                             "OLD-2", "$7", "", "\"Old two\""}));
}

TEST_F(ItemImportTest, QuotedImportWithPriceCommasDropped) {
    import.import_withquotes = import.import_fixcomma = true;
    // Quoting happens while the file is opened, so both flags have to be set before this call.
    ASSERT_TRUE(import.open_file(
        input("Code,Price,Text\r\nA-1,$1,250.00,Blue widget\r\nB-2,$12.50,Red\r\n")));
    EXPECT_EQ(import.fixed_count, 1);
    // URL and description both point at field 2. With use_url off the URL stays empty and the text
    // goes to the description alone.
    layout(3, 2, 0, 0, 1, 2, 2);
    import.use_url = false;
    EXPECT_EQ(import.import_items(), 2);
    EXPECT_EQ(catalogue_file(), QStringList({"A-1", "$1250.00", "", "\"Blue widget\"", "B-2",
                                             "$12.50", "", "\"Red\""}));
}

TEST_F(ItemImportTest, AFileThatDoesNotFitTheLayoutChangesNothing) {
    // Each row breaks one rule. A record of length 2 has positions 0 and 1, so item 2 lies
    // outside; footer 9 is past the six fields; and after the header the short file has two fields
    // left where a record needs five.
    const struct {
        const char* name;
        QString text;
        int length, header, footer, item;
        const char* reason;
    } rows[] = {
        {"open quote", "Code,Price\r\nA,\"$1,250\r\nB,$2\r\n", 2, 1, 0, 0,
         "a quoted field is never closed"},
        {"position", "Code,Price\r\nA,1\r\nB,2\r\n", 2, 1, 0, 2,
         "a field position lies outside the record length"},
        {"footer", "Code,Price\r\nA,1\r\nB,2\r\n", 2, 1, 9, 0,
         "the footer lies past the end of the data"},
        {"short", "Code,Price\r\nA,1\r\n", 5, 1, 0, 0, "no complete item record was found"},
        {"binary", QString("A,1,B,2,") + QChar(0) + ",x", 2, 0, 0, 0,
         "the file is not a text file"},
    };
    const QByteArray catalogue = file_bytes("data/items.ovc");
    const QByteArray backup = file_bytes("data/items.ovb");
    for (const auto& r : rows) {
        // Cleared for each row, because the check below expects exactly one line in the log.
        core.logs.error_memo.clear();
        // Opening succeeds even for these files; it is the import that refuses them.
        ASSERT_TRUE(import.open_file(input(r.text))) << r.name;
        layout(r.length, r.header, r.footer, r.item, 1, 1, 1);
        EXPECT_EQ(import.import_items(), 0) << r.name;
        EXPECT_FALSE(import.done) << r.name;
        EXPECT_EQ(import.hint, QString("Import aborted - ") + r.reason +
                                   ", your item data has not been changed.");
        EXPECT_EQ(core.logs.error_memo.lines(),
                  QStringList{QString("Error: Item import aborted, ") + r.reason +
                              " [export.csv] [IM_e1]"});
        // The refusal comes before the first write, so even the backup is still the one from
        // before.
        EXPECT_EQ(file_bytes("data/items.ovc"), catalogue) << r.name;
        EXPECT_EQ(file_bytes("data/items.ovb"), backup) << r.name; // the earlier backup survives
        EXPECT_EQ(items.itemlist(), kBefore) << r.name;
    }
}

TEST_F(ItemImportTest, ACatalogueThatCannotBeWrittenIsRestoredFromTheBackup) {
    const QString catalogue_path = home.file("data/items.ovc");
    writer.write = [&](const QString& path, const QStringList& lines) {
        // Only the catalogue write fails. The backup is written first and succeeds, which gives
        // the import something to go back to.
        if (path == catalogue_path) throw FileError(path, "disk full");
        write_lines(path, lines);
    };
    const QByteArray before = file_bytes("data/items.ovc");
    ASSERT_TRUE(import.open_file(input("Code,Price\r\nA,1\r\nB,2\r\n")));
    layout(2, 1, 0, 0, 1, 1, 1);

    EXPECT_EQ(import.import_items(), 0);
    EXPECT_EQ(items.itemlist(), kBefore);
    EXPECT_TRUE(items.load_item(ws, "old-1"));
    // The new items must be gone from the lookup too, not just from the list.
    EXPECT_FALSE(items.load_item(ws, "a"));
    EXPECT_EQ(file_bytes("data/items.ovc"), before);
    // The backup was already replaced when the catalogue write failed, so it holds the old items
    // and no longer EARLIER.
    EXPECT_EQ(file_bytes("data/items.ovb"), list_text(kBefore).toUtf8());
    EXPECT_EQ(core.logs.error_memo.lines(),
              QStringList{"Error: Could not write the item catalogue [" + catalogue_path +
                          "], previous item data reloaded [IM_e3]"});
    EXPECT_EQ(import.hint, "Import aborted - the item data could not be written, your previous "
                           "item data has been reloaded.");

    // Without a backup nothing is replaced at all.
    writer.write = [&](const QString& path, const QStringList&) {
        throw FileError(path, "disk full");
    };
    // The file opened above is still loaded. This time the backup write fails, and the import
    // stops there with a code of its own.
    EXPECT_EQ(import.import_items(), 0);
    EXPECT_EQ(items.itemlist(), kBefore);
    EXPECT_TRUE(core.logs.error_memo.lines().last().endsWith("import aborted [IM_e2]"));
}

TEST_F(ItemImportTest, LayoutValuesMustBeNumbers) {
    ASSERT_TRUE(import.open_file(input(numbered_fields(10))));
    const QByteArray before = file_bytes("data/items.ovc");
    for (const char* bad : {"x", "-1", "1.5"}) {
        ui.boxes.clear();
        layout(5, 0, 0, 0, 1, 2, 3);
        // Set after layout(), which would otherwise overwrite the bad value with a number.
        settings.import_header = bad;
        EXPECT_FALSE(import.typical_record()) << bad;
        EXPECT_EQ(import.import_items(), 0) << bad;
        // One box comes from typical_record and one from import_items, since each checks the
        // numbers for itself.
        EXPECT_EQ(
            ui.boxes,
            QStringList(2, "Warning - Non number values entered in one or more import fields"));
    }
    layout(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(import.import_items(), 0); // no record length: nothing happens
    EXPECT_EQ(file_bytes("data/items.ovc"), before);
}

TEST_F(ItemImportTest, MarkingByClicks) {
    ASSERT_TRUE(import.open_file(input(numbered_fields(12))));
    import.set_mark(ItemImport::Mark::Header);
    // set_mark decides what the next pick means, so each pick has to follow its own mark.
    EXPECT_EQ(import.hint, "Hint: Click on the last line of data header.");
    import.pick(1);
    import.set_mark(ItemImport::Mark::Record);
    EXPECT_EQ(import.hint, "Hint: Use Shift+Click to select a single item record.");
    import.pick(2, 3);
    // The second argument is a count: three fields starting at field 2, which also sets the record
    // length.
    EXPECT_EQ(import.reclist, QStringList({"f2", "f3", "f4"}));
    import.set_mark(ItemImport::Mark::Price);
    import.pick(2);
    import.pick(7); // outside the typical record: ignored
    // For a price mark the pick is a position within the typical record, so 2 means its third
    // field, f4. Position 7 is past its three fields and changes nothing.
    EXPECT_EQ(settings.import_priceidx, "2");
    import.set_mark(ItemImport::Mark::Footer);
    import.pick(11);
    EXPECT_EQ(settings.import_footer, "11");
    // Header 1 and footer 11 leave nine fields, which make three records of three.
    EXPECT_EQ(import.import_items(), 3); // fields 2 to 10
    EXPECT_EQ(items.itemlist().mid(0, 2), QStringList({"f2", "f4"}));
}

TEST_F(ItemImportTest, RestoreRefusesAnEmptyBackup) {
    // Replaces the backup from the fixture with an empty file. The refusal must come before the
    // list in memory is touched, or the current items would be lost.
    write_text(home.file("data/items.ovb"), "");
    EXPECT_FALSE(import.restore_backup());
    EXPECT_EQ(ui.boxes, QStringList{"Sorry - there is no previous item data to reload."});
    EXPECT_EQ(items.itemlist(), kBefore);
    EXPECT_FALSE(import.done);
}
