// The item catalogue, the current item of the message and the items a CmdMsg uses, with the
// price, delivery and quantity it may set for them.
#pragma once

#include "core/core.h"
#include "lang/stores.h"

#include <QHash>

namespace orv {

class Items : public ItemStore {
public:
    explicit Items(Core& core);

    // The catalogue file: item_path + "/items.ovc" when that is set and present, else the local
    // copy "data/items.ovc" of the data home.
    QString catalogue_path() const;
    // Reads the catalogue (four lines per item: code, price, URL, description as comma text)
    // and rebuilds the code index. An unreadable file gives an empty catalogue and false.
    bool load_catalogue();
    const QStringList& itemlist() const { return itemlist_; }
    int item_count() const { return int((itemlist_.size() + 3) / 4); }

    // The item whose code, in lower case or also without its spaces, equals `code` without its
    // trailing spaces, in lower case; the first such item wins. Found: its price, URL and
    // description and quantity "1" become the current item. Empty code: the fields are emptied.
    // True when found or empty; false leaves the current item as it was.
    bool load_item(const QString& code) override;
    // "price", "delivery", "qty", "url" or "descript" (decoded into lines joined with CR LF),
    // with the message's overrides for the current item. Outside template mode, asking with no
    // current item reports a "lookup" problem.
    QString item_field(const QString& name, bool template_mode) override;

    // The item commands. Their arguments come from a CmdMsg: they only ever select a catalogue
    // entry or become a field value, never a file.
    void use(const QString& arg);
    void newprice(const QString& arg);
    void newdelivery(const QString& arg);
    void newqty(const QString& arg);

    // Descriptions as stored: lines in comma-text form.
    static QStringList from_comma_text(const QString& text);
    static QString to_comma_text(const QStringList& lines);

private:
    // item_path + "/items.ovc"; empty while item_path is not set.
    QString shared_catalogue() const;
    // First position of use_item in the used-item list, in any case; -1 when absent.
    int used_position() const;
    // Sets the override of the current item in one of the used lists; false on a bad position.
    bool set_override(QStringList& list, const QString& value, int& position);

    Core& core_;
    QStringList itemlist_;
    QHash<QString, int> by_code_; // lower-case code and its space-less form -> first item
};

} // namespace orv
