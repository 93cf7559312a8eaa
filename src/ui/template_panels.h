// The windows around HTML templates: the import of a new template, the template editor and the
// enterprise paths (the shared task, item and attachment directories).
#pragma once

#include "core/settings.h"
#include "lang/templates.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace orv {
class TemplatesDoor;
class UiPort;
} // namespace orv

namespace orv::ui {

// "Add HTML Template": the owner picks a file; a template with variables of its own opens the
// template editor, any other is stored at once.
void open_template_import(TemplatesDoor& door, UiPort& person, QWidget* parent);
// The template editor on a template already stored, picked from the template list.
void open_template_editor(TemplatesDoor& door, UiPort& person, QWidget* parent);
void open_enterprise_paths(TemplatesDoor& door, UiPort& person, QWidget* parent);

class TemplateEditor : public QDialog {
    Q_OBJECT
public:
    TemplateEditor(TemplatesDoor& door, UiPort& person, std::unique_ptr<TemplateImport> state,
                   QWidget* parent = nullptr);

    TemplateImport& state() { return *import_; }
    // Shows the variables of the state, none picked.
    void refresh();

    // "Exit": asks before the import and its updates are given up.
    void reject() override;

private:
    void pick(const QString& variable);
    void update_value();
    void toggle_view();
    void save();
    // The raw text, when it is on screen, becomes the template.
    void take_raw_text();

    TemplatesDoor& door_;
    UiPort& person_;
    std::unique_ptr<TemplateImport> import_;
    QLabel* name_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QListWidget* vars_ = nullptr;
    QLabel* kind_ = nullptr;
    QLabel* help_ = nullptr;
    QLineEdit* value_ = nullptr;
    QPlainTextEdit* html_ = nullptr;
    QPushButton* toggle_ = nullptr;
};

class EnterprisePaths : public QDialog {
    Q_OBJECT
public:
    EnterprisePaths(TemplatesDoor& door, UiPort& person, QWidget* parent = nullptr);

private:
    void load();
    void store(Settings& s) const;
    void add_path();
    void delete_path();
    void use_local();
    void update_all();
    // Saves the shared directories and rebuilds the attachment index (traced HTML).
    void close_and_save();
    void show_sign();
    void note(const QString& text);

    TemplatesDoor& door_;
    UiPort& person_;
    QListWidget* dirs_ = nullptr;
    QLineEdit* task_path_ = nullptr;
    QLineEdit* item_path_ = nullptr;
    QLabel* sign_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace orv::ui
