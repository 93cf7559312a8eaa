/*
 * Carries the item panel's work to the shared Items catalogue and the settings. Items keeps one
 * editor record, which save_item() fills from the panel's values before saving and delete_item()
 * reads for the position to delete. Settings changes pass through common_.edit, which refuses them
 * while a mail pass runs.
 */
#include "assist/doors/items_door.h"

#include "assist/settings_edit.h"

namespace orv {

const Settings& EngineItemsDoor::settings() const {
    return common_.edit.settings();
}

ItemEditor EngineItemsDoor::editor() const {
    return items_.editor;
}

QStringList EngineItemsDoor::item_combo() const {
    return items_.item_combo();
}

void EngineItemsDoor::pick(const QString& shown, int combo_index) {
    items_.load_item_catalogue(shown, combo_index);
}

std::optional<bool> EngineItemsDoor::save_item(const ItemEdit& edit) {
    // Stays false when items_.save_item() throws: the exception is caught inside the change, so
    // the new defaults remain set and the caller gets false, not nullopt.
    bool saved = false;
    const bool done = common_.edit.apply([&](Settings& s) {
        s.item_usealturl = edit.usealturl;
        s.item_alturl = edit.alturl;
        s.item_del = edit.del;
        items_.editor.code = edit.code;
        items_.editor.price = edit.price;
        items_.editor.url = edit.url;
        items_.editor.description = edit.description;
        try {
            saved = items_.save_item();
        } catch (const std::exception& e) {
            common_.unhandled(QString::fromUtf8(e.what()));
        }
    });
    // Nullopt means the change never ran, so neither the defaults nor the editor were touched.
    if (!done) return std::nullopt;
    return saved;
}

void EngineItemsDoor::delete_item() {
    items_.delete_item(items_.editor.position);
}

std::unique_ptr<ItemImport> EngineItemsDoor::new_import() {
    return std::make_unique<ItemImport>(common_.core, items_);
}

bool EngineItemsDoor::can_change() {
    return common_.edit.allowed();
}

bool EngineItemsDoor::store_layout(const ImportLayout& l) {
    return common_.edit.apply([&](Settings& s) {
        s.import_length = l.length;
        s.import_header = l.header;
        s.import_footer = l.footer;
        s.import_itemidx = l.itemidx;
        s.import_priceidx = l.priceidx;
        s.import_urlidx = l.urlidx;
        s.import_desidx = l.desidx;
    });
}

void EngineItemsDoor::show_status(const QString& text) {
    emit common_.core.window.status_text_changed(text);
}

} // namespace orv
