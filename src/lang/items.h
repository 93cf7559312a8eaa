// The item catalogue and its editor, the current item of the message and the items a CmdMsg
// uses, with the price, delivery and quantity it may set for them.
#pragma once

#include "core/core.h"
#include "lang/stores.h"

#include <QHash>

namespace orv {

// What the item editor shows.
struct ItemEditor {
    QString mode;        // "New", "Edit" or "Saved"
    int position = 0;    // first catalogue line of the item; the line count for a new one
    int combo_index = 0; // the item_combo entry shown; 0 is "[new item]"
    QString code, price, url;
    QStringList description;
    bool url_is_alt = false; // url shows item_alturl because the item has none
    bool locked = false;     // the catalogue's directory holds the lock marker
};

class Items : public ItemStore {
public:
    // Catalogue files reach the disk through `writer`.
    Items(Core& core, LineWriter& writer);

    static const QString kNewItem;  // "[new item]"
    static const QString kLockSign; // "Item is locked and cannot be edited "

    // The start-up read: the catalogue, the combo and an empty editor. False when no catalogue
    // file could be read (the catalogue is empty then).
    bool load_catalogue();
    const QStringList& itemlist() const { return itemlist_; }
    int item_count() const { return int((itemlist_.size() + 3) / 4); }
    QString local_catalogue() const; // data/items.ovc of the data home
    QString backup_path() const;     // data/items.ovb of the data home

    // Reads the catalogue (shared copy, else the local one), rebuilds item_combo and shows the
    // item whose code equals `code` exactly, or an empty new item for "[new item]". With
    // `combo_index` the entry at that index is shown when it still holds `code`, so a code that
    // is in the catalogue twice can be reached. False when no file could be read.
    bool load_item_catalogue(const QString& code, int combo_index = -1);
    // "[new item]", then every code in catalogue order.
    const QStringList& item_combo() const { return combo_; }

    // The editor's fields; the panel fills them before a save.
    ItemEditor editor;
    // "»": the editor's item goes into the catalogue (appended when new), the file is written
    // and the settings are saved. False when refused (locked, no code).
    bool save_item();
    // "Delete" of the item at line `position`, after the owner's Yes. False when refused, answered
    // No, or aborted because the catalogue file cannot be reached; the catalogue is then as it was.
    bool delete_item(int position);
    // Empties the editor's fields and makes it ready for a new item.
    void clear_editor();

    // The import's hand-over: the catalogue in memory becomes `lines`. `written` says the lines
    // are what the catalogue file holds; otherwise they are kept until the next save, and a
    // reload of the editor shows them instead of the file.
    void replace_catalogue(const QStringList& lines, bool written);
    bool unwritten() const { return unwritten_; }
    // Where a save writes, after the owner has been told why it is not the shared copy.
    QString write_target();
    // Writes a catalogue file through the writer. Throws FileError.
    void write_file(const QString& path, const QStringList& lines) {
        writer_.write_lines(path, lines);
    }

    // The item whose code, in lower case or also without its spaces, equals `code` without its
    // trailing spaces, in lower case; the first such item wins. Found: its price, URL and
    // description and quantity "1" become the current item of the CmdMsg. Empty code: the fields
    // are emptied. True when found or empty; false leaves the current item as it was.
    bool load_item(WorkState& ws, const QString& code) override;
    // "price", "delivery", "qty", "url" or "descript" (decoded into lines joined with CR LF),
    // with the message's overrides for the current item. Outside template mode, asking with no
    // current item reports a "lookup" problem.
    QString item_field(WorkState& ws, const QString& name, bool template_mode) override;

    // The item commands. Their arguments come from a CmdMsg: they only ever select a catalogue
    // entry or become a field value, never a file.
    void use(WorkState& ws, const QString& arg);
    void newprice(WorkState& ws, const QString& arg);
    void newdelivery(WorkState& ws, const QString& arg);
    void newqty(WorkState& ws, const QString& arg);

    // Descriptions as stored: lines in comma-text form.
    static QStringList from_comma_text(const QString& text);
    static QString to_comma_text(const QStringList& lines);

private:
    // The catalogue in memory, its code index and the combo, always changed together.
    void set_lines(QStringList lines);
    void show_entry(int combo_index);
    void notify(const QString& text) const; // a box only while pop-ups are on
    // First position of use_item in the used-item list, in any case; -1 when absent.
    static int used_position(const WorkState& ws);
    // Sets the override of the current item in one of the used lists; false on a bad position.
    static bool set_override(const WorkState& ws, QStringList& list, const QString& value,
                             int& position);

    Core& core_;
    LineWriter& writer_;
    QStringList itemlist_;
    QStringList combo_;
    QHash<QString, int> by_code_; // lower-case code and its space-less form -> first item
    // The shared copy could not be reached at the last read, so the catalogue came from the local
    // copy: it must not be written over the shared one when that comes back.
    bool read_local_fallback_ = false;
    // A catalogue taken back from the backup that is not on disk yet.
    bool unwritten_ = false;
};

} // namespace orv
