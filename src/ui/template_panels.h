// The windows around HTML templates: the import of a new template, the template editor and the
// enterprise paths (the shared task, item and attachment directories).
#pragma once

#include "lang/templates.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace orv {
class Engine;
class ProtectedFiles;
} // namespace orv

namespace orv::ui {

// "Add HTML Template": the owner picks a file; a template with variables of its own opens the
// template editor, any other is stored at once.
void open_template_import(Engine& engine, QWidget* parent);
// The template editor on a template already stored, picked from the template list.
void open_template_editor(Engine& engine, QWidget* parent);
void open_enterprise_paths(Engine& engine, QWidget* parent);

// True when the first attachment directory is not the local one: templates and the index go to
// a shared place ("Saving to Enterprise Path").
bool saving_to_enterprise_path(const Engine& engine);

// The dialogs these windows ask; tests put their own in. Each returns empty when cancelled.
struct TemplatePickers {
    std::function<QString(QWidget* parent)> template_file;
    std::function<QString(QWidget* parent, const QString& title)> folder;
    std::function<QString(QWidget* parent, const QStringList& names)> stored_template;
};
TemplatePickers& template_pickers();

class TemplateEditor : public QDialog {
    Q_OBJECT
public:
    TemplateEditor(Engine& engine, ProtectedFiles& files, QWidget* parent = nullptr);

    TemplateImport& state() { return import_; }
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

    Engine& engine_;
    TemplateImport import_;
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
    EnterprisePaths(Engine& engine, QWidget* parent = nullptr);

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

    Engine& engine_;
    QListWidget* dirs_ = nullptr;
    QLineEdit* task_path_ = nullptr;
    QLineEdit* item_path_ = nullptr;
    QLabel* sign_ = nullptr;
    QLabel* note_ = nullptr;
};

} // namespace orv::ui
