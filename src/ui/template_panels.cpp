/*
 * Puts up the dialogs for HTML templates and for the shared directories. Importing a file and
 * opening a stored template both start from a TemplateImport, which a TemplateEditor then owns and
 * edits through two views, a variable list and the raw HTML; raw text goes back into that state
 * before the view changes or is saved. EnterprisePaths collects paths in its widgets, and
 * update_all and close_and_save pass them to the door in an edited copy of the settings. The
 * dialogs open without blocking and delete themselves on close, so door and person must outlive
 * them.
 */
#include "ui/template_panels.h"

#include "assist/doors/templates_door.h"
#include "core/text.h"
#include "core/ui_port.h"
#include "ui/widgets.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

const QString kExitQuestion =
    QStringLiteral("Exiting now will stop the template import procedure and all updates will be "
                   "lost. Do you want to continue?");

// An empty path stays empty, so a cancelled folder dialog does not turn into the root directory
// "/"; "/srv/a" becomes "/srv/a/".
QString with_slash(QString dir) {
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    return dir;
}

// Compares the cleaned text without asking the disk: "/srv/a/" and "/srv/x/../a" are equal, while
// a symbolic link and its target are not.
bool same_dir(const QString& a, const QString& b) {
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

// --- import and editor -----------------------------------------------------------------------

void open_template_import(TemplatesDoor& door, UiPort& person, QWidget* parent) {
    guarded(door, [&] {
        std::unique_ptr<TemplateImport> state = door.new_import();
        if (!state) return;
        const QString path = person.dialogs().open_file(
            {QStringLiteral("Add HTML Template"), QString(), QString(),
             QStringLiteral(
                 "HTML files (*.htm *.HTM);;HTML files (*.html *.HTML);;Other files (*)")});
        if (path.isEmpty()) return;
        if (state->begin(path) != TemplateImport::Step::NeedsValues) return;
        // The parent and the delete-on-close attribute see to its deletion, since open() returns
        // while the dialog is still up. The constructor fills in no data, so refresh comes before
        // open.
        auto* editor = new TemplateEditor(door, person, std::move(state), parent);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->refresh();
        editor->open();
    });
}

void open_template_editor(TemplatesDoor& door, UiPort& person, QWidget* parent) {
    guarded(door, [&] {
        std::unique_ptr<TemplateImport> state = door.new_import();
        if (!state) return;
        const QString name = person.dialogs().pick(
            QStringLiteral("Template Editor"), QStringLiteral("Template"), door.stored_templates());
        if (name.isEmpty()) return;
        if (!state->open_stored(name)) return;
        auto* editor = new TemplateEditor(door, person, std::move(state), parent);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->refresh();
        editor->open();
    });
}

// The state must not be null, as the methods use it unchecked; both functions above return early
// when the door gives none.
TemplateEditor::TemplateEditor(TemplatesDoor& door, UiPort& person,
                               std::unique_ptr<TemplateImport> state, QWidget* parent)
    : QDialog(parent), door_(door), person_(person), import_(std::move(state)) {
    setObjectName(QStringLiteral("template_editor"));
    setWindowTitle(QStringLiteral("Template Editor"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    name_ = label(QString(), "tmpl_name", "card_title");
    layout->addWidget(name_);

    // The variable page goes in first, so it is index 0, which toggle_view relies on, and is the
    // view shown at the start.
    views_ = new QStackedWidget;
    auto* var_page = new QWidget;
    auto* var_layout = new QHBoxLayout(var_page);
    vars_ = new QListWidget;
    vars_->setObjectName(QStringLiteral("tmpl_vars"));
    var_layout->addWidget(vars_, 1);
    auto [card_v, form] = form_card(QStringLiteral("Variable"));
    kind_ = label(QString(), "tmpl_kind");
    form->addRow(QStringLiteral("Kind"), kind_);
    value_ = new QLineEdit;
    value_->setObjectName(QStringLiteral("tmpl_value"));
    form->addRow(QStringLiteral("Variable Value"), value_);
    help_ = label(QString(), "tmpl_help");
    help_->setWordWrap(true);
    form->addRow(help_);
    auto* update = named_button(QStringLiteral("Update with new value"), "tmpl_update");
    form->addRow(update);
    var_layout->addWidget(card_v, 2);
    views_->addWidget(var_page);

    html_ = new QPlainTextEdit;
    html_->setObjectName(QStringLiteral("tmpl_html"));
    views_->addWidget(html_);
    layout->addWidget(views_, 1);

    auto* row = new QHBoxLayout;
    toggle_ = named_button(QStringLiteral("Edit Template HTML"), "tmpl_toggle");
    row->addWidget(toggle_);
    row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "tmpl_save", "primary");
    auto* exit_btn = named_button(QStringLiteral("Exit"), "tmpl_exit");
    row->addWidget(save_btn);
    row->addWidget(exit_btn);
    layout->addLayout(row);

    connect(vars_, &QListWidget::currentTextChanged, this, &TemplateEditor::pick);
    connect(update, &QPushButton::clicked, this, &TemplateEditor::update_value);
    connect(toggle_, &QPushButton::clicked, this, &TemplateEditor::toggle_view);
    connect(save_btn, &QPushButton::clicked, this, &TemplateEditor::save);
    // Escape and the window's close button end in the same virtual reject, so they ask the
    // question too.
    connect(exit_btn, &QPushButton::clicked, this, &TemplateEditor::reject);
}

void TemplateEditor::refresh() {
    name_->setText(import_->template_name);
    // Clearing and refilling the list can change its current row; with signals blocked, that does
    // not reach pick and select something in the state.
    const QSignalBlocker quiet(vars_);
    vars_->clear();
    vars_->addItems(import_->variables);
    kind_->clear();
    help_->clear();
    value_->clear();
}

void TemplateEditor::pick(const QString& variable) {
    if (variable.isEmpty()) return;
    import_->select(variable);
    kind_->setText(import_->kind);
    help_->setText(import_->help);
    value_->setText(import_->value);
}

void TemplateEditor::update_value() {
    if (import_->selected.isEmpty()) return;
    import_->value = value_->text();
    import_->update_value();
    refresh();
}

// On the variable page this does nothing, because html_ then holds text from an earlier visit, or
// none, and storing it would overwrite newer changes. save can therefore call it from either view.
void TemplateEditor::take_raw_text() {
    if (views_->currentWidget() != html_) return;
    import_->template_data = split_lines(html_->toPlainText());
    import_->scan_template(QStringLiteral("search"));
}

void TemplateEditor::toggle_view() {
    if (views_->currentWidget() == html_) {
        // The text is taken before the page changes, since take_raw_text looks at the page on
        // screen, and refresh follows it to list the variables the state holds after the scan.
        take_raw_text();
        refresh();
        views_->setCurrentIndex(0);
        toggle_->setText(QStringLiteral("Edit Template HTML"));
    } else {
        html_->setPlainText(import_->template_data.join(u'\n'));
        views_->setCurrentWidget(html_);
        toggle_->setText(QStringLiteral("Edit HTML Variables"));
    }
}

void TemplateEditor::save() {
    guarded(door_, [this] {
        take_raw_text();
        // When the state's save returns false, the editor stays open with its edits. done does not
        // go through reject, so no exit question follows a successful save.
        if (import_->save()) done(QDialog::Accepted);
    });
}

void TemplateEditor::reject() {
    if (person_.ask_yes_no(kExitQuestion)) QDialog::reject();
}

// --- enterprise paths ------------------------------------------------------------------------

void open_enterprise_paths(TemplatesDoor& door, UiPort& person, QWidget* parent) {
    auto* panel = new EnterprisePaths(door, person, parent);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->open();
}

EnterprisePaths::EnterprisePaths(TemplatesDoor& door, UiPort& person, QWidget* parent)
    : QDialog(parent), door_(door), person_(person) {
    setObjectName(QStringLiteral("enterprise_paths"));
    setWindowTitle(QStringLiteral("Enterprise Paths"));
    auto* layout = new QVBoxLayout(this);

    auto [card_a, body_a] = card(QStringLiteral("Attachment directories"));
    dirs_ = new QListWidget;
    dirs_->setObjectName(QStringLiteral("attach_dirs"));
    body_a->addWidget(dirs_);
    auto* row_a = new QHBoxLayout;
    auto* add = named_button(QStringLiteral("Add Path"), "ent_add");
    auto* del = named_button(QStringLiteral("Delete Path"), "ent_delete");
    auto* local = named_button(QStringLiteral("Use local"), "ent_local");
    row_a->addWidget(add);
    row_a->addWidget(del);
    row_a->addWidget(local);
    row_a->addStretch(1);
    body_a->addLayout(row_a);
    sign_ = label(QStringLiteral("Saving to Enterprise Path"), "ent_sign", "warning");
    body_a->addWidget(sign_);
    layout->addWidget(card_a);

    auto [card_t, form] = form_card(QStringLiteral("Task and item directories"));
    struct Dir {
        const char* caption;
        const char* name;
        const char* title;
        QLineEdit*& edit;
        QString local;
    };
    // The edit member is a reference to task_path_ or item_path_, so the assignment in the loop
    // sets the panel's own pointer.
    Dir dirs[] = {
        {"Task directory", "task_path", "Set Task Directory", task_path_,
         door_.local_task_folder()},
        {"Item directory", "item_path", "Set Item Directory", item_path_,
         door_.local_item_folder()},
    };
    for (Dir& d : dirs) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(d.name));
        // Empty stands for the local folder; the data home's own path is never saved.
        edit->setPlaceholderText(d.local);
        d.edit = edit;
        auto* browse =
            named_button(QStringLiteral("Browse..."), (QByteArray(d.name) + "_browse").constData());
        auto* use_local =
            named_button(QStringLiteral("Use local"), (QByteArray(d.name) + "_local").constData());
        const QString title = QLatin1String(d.title);
        // edit and title are captured by value: dirs and the loop's variables are gone when the
        // button is clicked. A cancelled dialog leaves the line as it was.
        connect(browse, &QPushButton::clicked, this, [this, edit, title] {
            const QString dir = person_.dialogs().folder(title);
            if (!dir.isEmpty()) edit->setText(with_slash(dir));
        });
        connect(use_local, &QPushButton::clicked, edit, &QLineEdit::clear);
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(browse);
        row->addWidget(use_local);
        form->addRow(QLatin1String(d.caption), row);
    }
    layout->addWidget(card_t);

    note_ = label(QStringLiteral("Ready"), "ent_note");
    layout->addWidget(note_);
    auto* row = new QHBoxLayout;
    auto* update = named_button(QStringLiteral("Update"), "ent_update");
    auto* save = named_button(QStringLiteral("Close and Save"), "ent_save", "primary");
    row->addWidget(update);
    row->addStretch(1);
    row->addWidget(save);
    layout->addLayout(row);

    connect(add, &QPushButton::clicked, this, &EnterprisePaths::add_path);
    connect(del, &QPushButton::clicked, this, &EnterprisePaths::delete_path);
    connect(local, &QPushButton::clicked, this, &EnterprisePaths::use_local);
    connect(update, &QPushButton::clicked, this, &EnterprisePaths::update_all);
    connect(save, &QPushButton::clicked, this, &EnterprisePaths::close_and_save);
    load();
}

void EnterprisePaths::load() {
    const Settings& s = door_.settings();
    dirs_->clear();
    dirs_->addItems(s.attach_path);
    task_path_->setText(s.task_path);
    item_path_->setText(s.item_path);
    show_sign();
}

// Writes three fields and leaves the rest, so callers start from a copy of the current settings.
// Trimming turns a line of blanks into the empty path that stands for the local folder.
void EnterprisePaths::store(Settings& s) const {
    s.attach_path.clear();
    for (int i = 0; i < dirs_->count(); ++i)
        s.attach_path << dirs_->item(i)->text();
    s.task_path = task_path_->text().trimmed();
    s.item_path = item_path_->text().trimmed();
}

// The first entry that is not empty is compared with the local attachment folder. With "" and
// "/srv/a/" listed and "/home/att" local, "/srv/a/" counts and the sign shows; with an empty list
// the local folder stands in and the sign is hidden.
void EnterprisePaths::show_sign() {
    const QString local = door_.local_attach_folder();
    QString first = local;
    for (int i = 0; i < dirs_->count(); ++i) {
        if (dirs_->item(i)->text().isEmpty()) continue;
        first = dirs_->item(i)->text();
        break;
    }
    sign_->setVisible(!same_dir(first, local));
}

void EnterprisePaths::note(const QString& text) {
    note_->setText(text);
    door_.show_status(text);
}

void EnterprisePaths::add_path() {
    const QString dir =
        with_slash(person_.dialogs().folder(QStringLiteral("Set Attachment Directories ")));
    if (dir.isEmpty()) return;
    // A directory already listed is dropped without a message; "/srv/a" in the list also matches a
    // newly chosen "/srv/a/".
    for (int i = 0; i < dirs_->count(); ++i)
        if (same_dir(dirs_->item(i)->text(), dir)) return;
    dirs_->addItem(dir);
    show_sign();
}

void EnterprisePaths::delete_path() {
    // takeItem hands the item over to the caller, who must delete it. With no current row it gets
    // -1 and returns null, and deleting null does nothing. The stored settings are not touched
    // until an update or a save.
    delete dirs_->takeItem(dirs_->currentRow());
    show_sign();
}

void EnterprisePaths::use_local() {
    if (dirs_->count() == 0) dirs_->addItem(door_.local_attach_folder());
    show_sign();
}

void EnterprisePaths::update_all() {
    guarded(door_, [this] {
        if (!door_.can_change()) return;
        // A copy is edited, so the settings the door holds stay as they are until update_paths
        // gets the new ones. The dialog stays open afterwards.
        Settings edited = door_.settings();
        store(edited);
        note(QStringLiteral("updating..."));
        door_.update_paths(edited);
        note(QStringLiteral("Ready"));
    });
}

void EnterprisePaths::close_and_save() {
    guarded(door_, [this] {
        // Refused, the dialog stays open with the owner's paths in it.
        if (!door_.can_change()) return;
        Settings edited = door_.settings();
        store(edited);
        note(QStringLiteral("Saving and Updating, please wait..."));
        door_.save_paths(edited);
        show_sign();
        note(QStringLiteral("Ready"));
        // Reached only when save_paths has returned; if it throws, the dialog stays open with the
        // paths still in it.
        accept();
    });
}

} // namespace orv::ui
