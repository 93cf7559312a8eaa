// The "Item" panel's door: the item catalogue editor, its defaults, and the data import.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"
#include "lang/item_import.h"
#include "lang/items.h"

#include <memory>
#include <optional>

namespace orv {

class ItemsDoor : public PanelDoor {
public:
    // What the owner typed into the editor and the defaults.
    struct ItemEdit {
        bool usealturl = false;
        QString alturl, del;
        QString code, price, url;
        QStringList description;
    };
    // The import's record layout, as the settings keep it.
    struct ImportLayout {
        QString length, header, footer, itemidx, priceidx, urlidx, desidx;
    };

    virtual const Settings& settings() const = 0;
    virtual ItemEditor editor() const = 0;
    virtual QStringList item_combo() const = 0;
    // The owner's pick in the item list.
    virtual void pick(const QString& shown, int combo_index) = 0;
    // The defaults and the item; none when a pass runs (the owner is told), else whether the
    // item was saved.
    virtual std::optional<bool> save_item(const ItemEdit& edit) = 0;
    virtual void delete_item() = 0;

    // The data import works on an import of its own, against this catalogue.
    virtual std::unique_ptr<ItemImport> new_import() = 0;
    // False while a pass runs (the owner is told); asked before the file dialog.
    virtual bool can_change() = 0;
    // The record layout into the settings; false when a pass runs.
    virtual bool store_layout(const ImportLayout& layout) = 0;
    // What a finished import said stays in the status line.
    virtual void show_status(const QString& text) = 0;
};

class EngineItemsDoor final : public ItemsDoor {
public:
    EngineItemsDoor(DoorCommon& common, Items& items) : common_(common), items_(items) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    ItemEditor editor() const override;
    QStringList item_combo() const override;
    void pick(const QString& shown, int combo_index) override;
    std::optional<bool> save_item(const ItemEdit& edit) override;
    void delete_item() override;
    std::unique_ptr<ItemImport> new_import() override;
    bool can_change() override;
    bool store_layout(const ImportLayout& layout) override;
    void show_status(const QString& text) override;

private:
    DoorCommon& common_;
    Items& items_;
};

} // namespace orv
