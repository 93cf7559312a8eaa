/*
 * Tests the item panel against the catalogue file it writes, data/items.ovc. Each item takes four
 * lines there: code, price, address and description. The helpers pick an entry in the combo box,
 * fill the fields and click save; the tests then compare the file, the combo entries and the
 * stored settings with what was typed. Deleting, the lock marker and the import with its restore
 * start from items saved the same way, so row 0 of the combo is the new-item entry and saved items
 * follow from row 1.
 */
#include "fixture.h"

#include "core/files.h"
#include "lang/resources.h"
#include "ui/item_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace orv::ui::test {
namespace {

class ItemPanelTest : public StartedWindowFixture {
protected:
    void SetUp() override {
        StartedWindowFixture::SetUp();
        window.show();
        window.open_panel(Panel::Item);
    }

    // Null unless the item panel is the one in front.
    ItemPanel* panel() { return qobject_cast<ItemPanel*>(window.current_panel()); }
    // Reads the file anew on each call, so a test sees what has reached the disk and not what the
    // panel holds in memory.
    QStringList catalogue() const {
        QStringList lines;
        read_lines(home.file("data/items.ovc"), lines);
        return lines;
    }
    QStringList combo_entries() {
        QStringList out;
        if (auto* c = child<QComboBox>("item_combo"))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        return out;
    }
    void pick(int index) {
        auto* c = child<QComboBox>("item_combo");
        c->setCurrentIndex(index);
        // Qt sends activated only when a person chooses an entry, not on setCurrentIndex, so it is
        // emitted by hand to make the panel load the item.
        Q_EMIT c->activated(index);
    }
    void new_item(const QString& code, const QString& price, const QString& descript) {
        // Row 0 starts a new item; without this step the fields of a picked item would be
        // overwritten. The address is left alone, which is why these items are stored with an
        // empty third line.
        pick(0);
        type("item_code", code);
        type("item_price", price);
        child<QPlainTextEdit>("item_descript")->setPlainText(descript);
        click("item_save");
    }
};

} // namespace

TEST_F(ItemPanelTest, ANewItemIsSavedToTheCatalogueWithTheItemDefaults) {
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(window.panel_caption(), QStringLiteral("Item"));
    EXPECT_EQ(combo_entries(), QStringList{"[new item]"});
    EXPECT_EQ(child<QLabel>("item_mode")->text(), QStringLiteral("New"));
    EXPECT_FALSE(child("item_lock")->isVisible());

    type("item_code", "W-100");
    type("item_price", "$120");
    type("item_url", "");
    child<QPlainTextEdit>("item_descript")->setPlainText("Blue widget, steel\nHeavy");
    child<QCheckBox>("item_usealturl")->setChecked(true);
    type("item_alturl", "http://example.com/all");
    type("item_del", "2 weeks");
    click("item_save");

    // The two description lines become one, joined by a comma. The first has a comma of its own
    // and is quoted so that it can be told from the separator: "Blue widget, steel",Heavy.
    EXPECT_EQ(catalogue(), QStringList({"W-100", "$120", "", "\"Blue widget, steel\",Heavy"}));
    EXPECT_EQ(combo_entries(), QStringList({"[new item]", "W-100"}));
    EXPECT_EQ(child<QLabel>("item_mode")->text(), QStringLiteral("Saved"));
    EXPECT_EQ(child<QLineEdit>("item_code")->text(), QString());
    EXPECT_TRUE(trace().contains("SI --> SCFG"));
    EXPECT_TRUE(trace().contains("SI <-- SCFG"));
    // The space in "2 weeks" is stored as an underscore.
    EXPECT_EQ(value("IT", "dftDel"), QStringLiteral("2_weeks"));
    EXPECT_EQ(value("IT", "okURL"), QStringLiteral("true"));
    EXPECT_EQ(value("IT", "altURL"), QStringLiteral("http://example.com/all"));

    // Picked again: shown with the stand-in address, which a save does not store.
    pick(1);
    EXPECT_EQ(child<QLabel>("item_mode")->text(), QStringLiteral("Edit"));
    EXPECT_EQ(child<QLineEdit>("item_url")->text(), QStringLiteral("http://example.com/all"));
    EXPECT_EQ(child<QPlainTextEdit>("item_descript")->toPlainText(),
              QStringLiteral("Blue widget, steel\nHeavy"));
    type("item_price", "$99");
    click("item_save");
    // Only the price has changed. The third line is still empty although the address field showed
    // the alternative address when the item was saved.
    EXPECT_EQ(catalogue(), QStringList({"W-100", "$99", "", "\"Blue widget, steel\",Heavy"}));
}

TEST_F(ItemPanelTest, DeleteAsksAndOnlyYesDeletes) {
    new_item("A-1", "$1", "One");
    new_item("B-2", "$2", "Two");
    pick(1);
    // One answer for each click on delete: the first refuses, the second agrees.
    ui.answers = {false, true};
    click("item_delete");
    // Two items of four lines each, so nothing was removed, and the refused item stays in the
    // fields.
    EXPECT_EQ(catalogue().size(), 8);
    EXPECT_EQ(child<QLineEdit>("item_code")->text(), QStringLiteral("A-1"));
    click("item_delete");
    EXPECT_EQ(catalogue(), QStringList({"B-2", "$2", "", "Two"}));
    EXPECT_EQ(combo_entries(), QStringList({"[new item]", "B-2"}));
    EXPECT_EQ(ui.record.filter("ask: Are you sure you want to delete this item?").size(), 2);
}

TEST_F(ItemPanelTest, TheLockMarkerShowsTheSignAndDisablesEditing) {
    new_item("A-1", "$1", "One");
    // Written after the item is saved, because the marker disables item_save, and before the pick
    // that must show the sign.
    write_text(home.file("data/") + kLockMarker, "");
    pick(1);
    auto* sign = child<QLabel>("item_lock");
    EXPECT_TRUE(sign->isVisible());
    EXPECT_EQ(sign->text(), QStringLiteral("Item is locked and cannot be edited "));
    for (const char* name : {"item_code", "item_price", "item_url", "item_descript", "item_save",
                             "item_delete", "item_import", "import_go"})
        EXPECT_FALSE(child(name)->isEnabled()) << name;
    // Looking at items stays possible under the lock; only changing them is barred.
    EXPECT_TRUE(child("item_combo")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("item_code")->text(), QStringLiteral("A-1"));
}

TEST_F(ItemPanelTest, ImportFillsTheCatalogueAndRestoreTakesItBack) {
    new_item("OLD", "$1", "Old");
    const QStringList before = catalogue();
    QString text = "Code,Price,URL,Text\r\n";
    for (int i = 0; i < 40; ++i)
        text += QString("N-%1,$%1,http://example.com/%1,Item %1\r\n").arg(i);
    const QString path = tmp.filePath("export.csv");
    write_text(path, text);

    click("item_import");
    ASSERT_TRUE(panel()->import_shown());
    panel()->open_import_file(path);
    // The file is split into single fields: 4 from the heading row and 40 rows of 4, which makes
    // 164 list entries.
    EXPECT_EQ(items("importlist").size(), 4 + 40 * 4);
    EXPECT_EQ(child<QLabel>("import_file")->text(), QStringLiteral("export.csv"));
    child<QCheckBox>("import_header_on")->click();
    EXPECT_EQ(child<QLabel>("import_hint")->text(),
              QStringLiteral("Hint: Click on the last line of data header."));
    // Counted from zero, the heading fills entries 0 to 3, so 3 is its last line and the first
    // record starts at entry 4. The four index fields count from zero within a record of length 4.
    type("import_header", "3");
    type("import_length", "4");
    type("import_itemidx", "0");
    type("import_priceidx", "1");
    type("import_urlidx", "2");
    type("import_desidx", "3");
    click("import_go");

    EXPECT_FALSE(panel()->import_shown());
    EXPECT_EQ(ui.status_text, QStringLiteral("Import process completed, 40 items added"));
    // 40 items of four lines. With OLD kept it would be 164, so the import replaces the catalogue
    // and does not add to it.
    EXPECT_EQ(catalogue().size(), 160);
    EXPECT_EQ(catalogue().mid(0, 4),
              QStringList({"N-0", "$0", "http://example.com/0", "\"Item 0\""}));
    // The 40 items and the new-item entry.
    EXPECT_EQ(combo_entries().size(), 41);
    EXPECT_EQ(value("IDF", "header"), QStringLiteral("3"));
    EXPECT_EQ(value("IDF", "length"), QStringLiteral("4"));

    click("item_import");
    click("import_restore");
    EXPECT_FALSE(panel()->import_shown());
    EXPECT_EQ(ui.boxes.last(), QStringLiteral("Your previous item data has been reloaded."));
    EXPECT_EQ(combo_entries(), QStringList({"[new item]", "OLD"}));
    EXPECT_EQ(catalogue().size(), 160); // until the next save
    // Saving the one restored item writes the whole catalogue, so the 160 imported lines give way
    // to the four of OLD.
    pick(1);
    click("item_save");
    EXPECT_EQ(catalogue(), before);
}

} // namespace orv::ui::test
