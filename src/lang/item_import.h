// Filling the item catalogue from a comma-separated data file exported by another program: the
// file as a list of fields, the layout of one record, the import and the way back to the
// catalogue it replaced.
#pragma once

#include "core/core.h"
#include "lang/items.h"

namespace orv {

class ItemImport {
public:
    ItemImport(Core& core, Items& items);

    // What a click in the field lists marks.
    enum class Mark { None, Record, Header, Footer, Item, Price, Url, Descript };
    static QString hint_for(Mark mark);
    static const QString kImportingHint; // "Now importing your item data... please wait!"

    // The reformatting switches: "import with quotes" and "drop comma in price".
    bool import_withquotes = false;
    bool import_fixcomma = false;
    // The "Item", "Price", "URL" and "Descipt" boxes: an unticked field is imported empty.
    bool use_item = true, use_price = true, use_url = true, use_descript = true;

    QString file_name;      // shown beside the file's fields
    QString import_working; // the file's text after the reformatting
    QStringList importlist; // its fields, from 0
    QStringList reclist;    // the fields of one typical record
    QString record_label;   // "Typical record in " + file name
    QString hint;           // the panel's hint line
    int fixed_count = 0;    // prices whose thousands commas were dropped
    int items_count = 0;    // fields separated by the reformatting
    bool done = false;      // the import or the restore has finished: the panel closes

    // Open: reads the file and prepares it. The file's contents are untrusted; they only ever
    // become fields. False when the file cannot be read.
    bool open_file(const QString& path);
    // Builds import_working, importlist and the typical record again from the file's text, as
    // the reformatting switches now say.
    void prepare();
    // "import with quotes": every field quoted, line breaks made field ends, and with
    // "drop comma in price" the thousands commas of prices dropped.
    QString quote_fields(const QString& text);
    // The text as comma text: fields end at commas and line breaks; a field in double quotes may
    // hold both (a doubled quote is one quote). `open_quote` is set when a quoted field is never
    // closed and has swallowed a comma or a line break, which shifts every later field.
    static QStringList read_fields(const QString& text, bool* open_quote = nullptr);

    // Fields header + 1 to header + length into reclist. False, with the owner's warning, when
    // the length or the header is not a number.
    bool typical_record();

    Mark mark = Mark::None;
    void set_mark(Mark m);
    // A click on field `index` of importlist (header, footer) or of reclist (the positions);
    // in record mode `selected` is the number of fields the owner selected.
    void pick(int index, int selected = 1);

    // "Import". Returns the number of items imported; 0 when nothing was done. Nothing of the
    // catalogue changes unless the whole file fits the layout and the new catalogue is on disk.
    int import_items();
    // "Restore": the catalogue from before the last import back into memory, not yet written.
    bool restore_backup();

private:
    struct Layout {
        int length = 0, header = 0, footer = 0, item = 0, price = 0, url = 0, descript = 0;
    };
    bool read_layout(Layout& l) const;
    void save_layout(const Layout& l);
    void fail(const QString& reason, const QString& warning_line);

    Core& core_;
    Items& items_;
    QString raw_; // the file as read
    bool malformed_quote_ = false;
    bool binary_ = false;
};

} // namespace orv
