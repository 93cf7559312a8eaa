/*
 * Builds the task editor's page and keeps its widgets in step with the TaskEditorModel made by the
 * door. Edits go from widget signals straight into model_->editor, and show_editor copies the
 * editor back into the widgets. The flag showing_ is up while widgets are filled, so that filling
 * is not taken for editing. Picks and saves run through act, which does the model's work inside
 * guarded and then reloads list and editor; loading a file changes the editor's text but saves
 * nothing.
 */
#include "ui/task_panel.h"

#include "core/files.h"
#include "core/text.h"
#include "core/ui_port.h"
#include "ui/help_panels.h"
#include "ui/template_panels.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace orv::ui {
namespace {

// The store keeps texts as CR LF lines; the editor works in LF.
QString to_editor(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// The order matters: CR LF shrinks to LF first, then a lone CR becomes LF, and last each LF grows
// to CR LF. "a\r\nb" thus keeps one line break; if the lone CR were replaced first, it would come
// back with two.
QString from_editor(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

} // namespace

TaskPanel::TaskPanel(TasksDoor& door, TemplatesDoor& templates, HelpDoor& help, UiPort& person,
                     QWidget* parent)
    : PanelFrame(QStringLiteral("task"), QStringLiteral("Tasks and HTML templates"), parent),
      door_(door), templates_(templates), help_(help), person_(person), model_(door.new_editor()) {
    // The selector reads the widget's readOnly property, which Qt does not evaluate again by
    // itself when the property changes; show_editor therefore calls repolish.
    setStyleSheet(QStringLiteral(
        "QPlainTextEdit[readOnly=\"true\"] { background: #eef1f5; color: #52606d; }"));
    // The handlers below hold this reference for as long as the widgets live, so model_ must not
    // be replaced once they are connected.
    TaskEditor& ed = model_->editor;

    auto [task_card, v] = card(QStringLiteral("Task"));
    combo_ = new QComboBox;
    combo_->setObjectName(QStringLiteral("Task_Combo"));
    combo_->setMaxVisibleItems(20);
    combo_->setPlaceholderText(QStringLiteral("Choose a task"));
    // The signal also comes when code moves the index. Without the check, filling the list could
    // call pick, which reloads and fills the list again.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!showing_) pick(i);
    });
    v->addWidget(combo_);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    auto* label_row = new QHBoxLayout;
    label_ = new QLineEdit;
    label_->setObjectName(QStringLiteral("task_label"));
    label_->setToolTip(QStringLiteral("The name a CmdMsg calls this task by with do"));
    connect(label_, &QLineEdit::textChanged, this, [this, &ed](const QString& t) {
        if (!showing_) ed.label = t;
    });
    label_row->addWidget(label_, 1);
    id_ = label(QString(), "task_id", "empty_hint");
    label_row->addWidget(id_);
    save_label_ = named_button(QStringLiteral("Save label"), "task_savelabel");
    connect(save_label_, &QPushButton::clicked, this, &TaskPanel::save_label);
    label_row->addWidget(save_label_);
    form->addRow(QStringLiteral("Label"), label_row);
    v->addLayout(form);

    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("Task_text"));
    connect(text_, &QPlainTextEdit::textChanged, this, [this, &ed] {
        if (!showing_) ed.text = from_editor(text_->toPlainText());
    });
    v->addWidget(text_, 1);

    auto* flags = new QHBoxLayout;
    lock_ = new QCheckBox(QStringLiteral("Secure this task"));
    lock_->setObjectName(QStringLiteral("task_lock"));
    connect(lock_, &QCheckBox::toggled, this, [this, &ed](bool on) {
        if (!showing_) ed.lock_ticked = on;
    });
    trim_ = new QCheckBox(QStringLiteral("Trim trailing spaces"));
    trim_->setObjectName(QStringLiteral("Task_trim"));
    connect(trim_, &QCheckBox::toggled, this, [this, &ed](bool on) {
        if (!showing_) ed.trim = on;
    });
    lock_sign_ = label(kTaskLockedSign, "task_locked", "lock_sign");
    flags->addWidget(lock_);
    flags->addWidget(trim_);
    flags->addStretch(1);
    flags->addWidget(lock_sign_);
    v->addLayout(flags);

    auto* tools = new QHBoxLayout;
    load_file_ = named_button(QStringLiteral("Load file"), "task_loadfile");
    connect(load_file_, &QPushButton::clicked, this, [this] {
        const QString path =
            person_.dialogs().open_file({QStringLiteral("Load file"), QString(), QString(),
                                         QStringLiteral("Text files (*.txt);;All files (*)")});
        if (!path.isEmpty()) load_file(path);
    });
    auto* keys = named_button(QStringLiteral("Show Key word listing"), "task_keys");
    connect(keys, &QPushButton::clicked, this,
            [this] { HelpPanel::open(help_, HelpPanel::Kind::Keys, text_); });
    auto* cmds = named_button(QStringLiteral("Show Command word listing"), "task_cmds");
    connect(cmds, &QPushButton::clicked, this,
            [this] { HelpPanel::open(help_, HelpPanel::Kind::Commands, text_); });
    save_ = named_button(QStringLiteral("Save"), "task_save", "primary");
    connect(save_, &QPushButton::clicked, this, &TaskPanel::save);
    tools->addWidget(load_file_);
    tools->addWidget(keys);
    tools->addWidget(cmds);
    tools->addStretch(1);
    tools->addWidget(save_);
    v->addLayout(tools);
    body()->addWidget(task_card, 1);

    auto [more_card, mv] = card(QStringLiteral("Enterprise paths and HTML templates"));
    auto* more = new QHBoxLayout;
    auto* paths = named_button(QStringLiteral("Manage Enterprise Paths"), "task_paths");
    connect(paths, &QPushButton::clicked, this, [this] {
        open_enterprise_paths(templates_, person_, this);
        load();
    });
    auto* import = named_button(QStringLiteral("HTML template import"), "task_import");
    connect(import, &QPushButton::clicked, this,
            [this] { open_template_import(templates_, person_, this); });
    more->addWidget(paths);
    more->addWidget(import);
    more->addStretch(1);
    mv->addLayout(more);
    body()->addWidget(more_card);

    load();
}

void TaskPanel::fill_list() {
    // The old value is put back rather than false, so a call made while showing_ is already up
    // does not lower it early.
    const bool was = std::exchange(showing_, true);
    combo_->clear();
    combo_->addItems(door_.task_list());
    showing_ = was;
}

void TaskPanel::show_editor() {
    const bool was = std::exchange(showing_, true);
    const TaskEditor& e = model_->editor;
    const bool open = e.index >= 0;
    // An index past the end of the list, such as 5 with three entries, shows no choice, as does
    // -1; the model's own index is left as it is.
    combo_->setCurrentIndex(e.index < combo_->count() ? e.index : -1);
    label_->setText(e.label);
    label_->setReadOnly(e.read_only);
    label_->setEnabled(open);
    id_->setText(e.id);
    text_->setPlainText(to_editor(e.text));
    text_->setReadOnly(e.read_only || !open);
    repolish(text_);
    lock_->setVisible(e.lock_shown);
    lock_->setChecked(e.lock_ticked);
    lock_->setEnabled(!e.read_only);
    trim_->setChecked(e.trim);
    lock_sign_->setVisible(e.lock_sign);
    save_label_->setEnabled(open);
    load_file_->setEnabled(open && !e.read_only);
    showing_ = was;
}

void TaskPanel::load() {
    fill_list();
    show_editor();
}

// The reload follows once guarded returns and fills the widgets from the model, so the combo box
// shows the index the model ended with, even where that is not the line picked.
template <class Work> void TaskPanel::act(Work&& work) {
    guarded(door_, std::forward<Work>(work));
    load();
}

void TaskPanel::pick(int index) {
    act([this, index] { model_->select_task(index); });
}

// No widget is read here: the handlers have already put the edits into the model's editor.
void TaskPanel::save() {
    act([this] { model_->save_system_texts(); });
}

void TaskPanel::save_label() {
    act([this] { model_->save_label(); });
}

bool TaskPanel::load_file(const QString& path) {
    TaskEditor& e = model_->editor;
    // The button is disabled in these cases, but the method is public and checks for itself. No
    // message is shown here, unlike for a failed read.
    if (e.index < 0 || e.read_only) return false;
    QString text;
    if (!read_text_file(path, text)) {
        person_.show_message(UiPort::Box::Error,
                             QStringLiteral("The file %1 could not be read.").arg(path));
        return false;
    }
    // CR LF is the line ending from_editor also produces, so loaded and typed text have the same
    // form in the editor.
    e.text = split_lines(text).join(QStringLiteral("\r\n"));
    // Label and ticks are redrawn from the editor too, which already holds unsaved edits to them,
    // so those survive.
    show_editor();
    return true;
}

} // namespace orv::ui
