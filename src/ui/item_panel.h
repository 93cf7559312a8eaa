// "Item": the item catalogue editor, with the item defaults, and the import of a comma-separated
// data file into the catalogue.
#pragma once

#include "assist/doors/items_door.h"
#include "ui/panel_frame.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace orv {
class Dialogs;
}

namespace orv::ui {

class ItemPanel : public PanelFrame {
    Q_OBJECT
public:
    ItemPanel(ItemsDoor& door, Dialogs& dialogs, QWidget* parent = nullptr);
    void load() override;

    // What "Open" does with the file the owner chose.
    void open_import_file(const QString& path);
    bool import_shown() const;
    ItemImport& importer() { return *import_; }

private:
    QWidget* build_editor();
    QWidget* build_import();

    // The editor and the combo as the catalogue now stands.
    void show_editor();
    void pick_item(int combo_index);
    void save_item();
    void delete_item();

    void show_import(bool shown);
    // The import's state on screen, and the owner's layout entries into the settings.
    void show_import_state();
    void show_fields();
    // The record layout into the settings; false when a mail pass refuses the change.
    bool store_layout();
    ItemsDoor::ImportLayout layout() const;
    void mark(ItemImport::Mark m);
    void toggle_part(ItemImport::Mark m, bool on);
    void run_import();
    void restore();

    ItemsDoor& door_;
    Dialogs& dialogs_;
    std::unique_ptr<ItemImport> import_;
    QStackedWidget* pages_ = nullptr;
    QWidget* editor_page_ = nullptr;
    QWidget* import_page_ = nullptr;

    QComboBox* combo_ = nullptr;
    QLabel* mode_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLineEdit* price_ = nullptr;
    QLineEdit* url_ = nullptr;
    QPlainTextEdit* descript_ = nullptr;
    QLabel* lock_ = nullptr;
    QCheckBox* usealturl_ = nullptr;
    QLineEdit* alturl_ = nullptr;
    QLineEdit* del_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* import_btn_ = nullptr;

    QLabel* file_ = nullptr;
    QCheckBox* withquotes_ = nullptr;
    QCheckBox* fixcomma_ = nullptr;
    QLabel* fixed_ = nullptr;
    QLabel* count_ = nullptr;
    QListWidget* fields_ = nullptr;
    QListWidget* record_ = nullptr;
    QLabel* record_label_ = nullptr;
    QLineEdit* length_ = nullptr;
    QCheckBox* header_on_ = nullptr;
    QLineEdit* header_ = nullptr;
    QCheckBox* footer_on_ = nullptr;
    QLineEdit* footer_ = nullptr;
    QCheckBox* item_on_ = nullptr;
    QLineEdit* itemidx_ = nullptr;
    QCheckBox* price_on_ = nullptr;
    QLineEdit* priceidx_ = nullptr;
    QCheckBox* url_on_ = nullptr;
    QLineEdit* urlidx_ = nullptr;
    QCheckBox* des_on_ = nullptr;
    QLineEdit* desidx_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* import_go_ = nullptr;
};

} // namespace orv::ui
