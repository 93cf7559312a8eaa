/*
 * Fills a small tool window's list with keys, commands or numbered variable tokens and pastes the
 * chosen one into an editor. The panel is looked up by object name among the children of the
 * editor's top-level window, so a window reuses one panel of each kind. Opening records the target
 * editor and refills the list; the Insert button and a double click then share one insertion
 * routine. An entry keeps the text to insert in its user role, apart from the text it shows.
 */
#include "ui/help_panels.h"

#include "assist/doors/help_door.h"
#include "lang/keys.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

// QPlainTextEdit does not derive from QTextEdit, so each needs its own cast. Any other widget, or
// null, counts as not writable, which stops an insertion before the clipboard is overwritten.
bool writable(const QWidget* editor) {
    if (auto* p = qobject_cast<const QPlainTextEdit*>(editor)) return !p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(editor)) return !t->isReadOnly();
    if (auto* l = qobject_cast<const QLineEdit*>(editor)) return !l->isReadOnly();
    return false;
}

// Handles the same three types as writable(); a type added to one must be added to the other.
void paste(QWidget* editor) {
    if (auto* p = qobject_cast<QPlainTextEdit*>(editor))
        p->paste();
    else if (auto* t = qobject_cast<QTextEdit*>(editor))
        t->paste();
    else if (auto* l = qobject_cast<QLineEdit*>(editor))
        l->paste();
}

} // namespace

QString HelpPanel::name_of(Kind kind) {
    return kind == Kind::Keys ? QStringLiteral("keyhelp") : QStringLiteral("cmdhelp");
}

HelpPanel::HelpPanel(HelpDoor& door, Kind kind, QWidget* parent)
    : QFrame(parent, Qt::Tool), door_(door), kind_(kind) {
    const QString name = name_of(kind);
    setObjectName(name);
    setWindowTitle(kind == Kind::Keys ? QStringLiteral("Keys") : QStringLiteral("Commands"));
    resize(260, 420);

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->setSpacing(8);
    list_ = new QListWidget;
    list_->setObjectName(name + QStringLiteral("_list"));
    list_->setUniformItemSizes(true);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { insert_selected(); });
    v->addWidget(list_, 1);

    // The command panel leaves show_vars_ null, which fill() and set_show_vars() test for.
    if (kind == Kind::Keys) {
        show_vars_ = new QCheckBox(QStringLiteral("Show Vars"));
        show_vars_->setObjectName(name + QStringLiteral("_showvars"));
        connect(show_vars_, &QCheckBox::toggled, this, [this] { fill(); });
        v->addWidget(show_vars_);
    }
    close_on_select_ = new QCheckBox(QStringLiteral("Close on select"));
    close_on_select_->setObjectName(name + QStringLiteral("_closesel"));
    close_on_select_->setChecked(true);
    v->addWidget(close_on_select_);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* insert = button(QStringLiteral("Insert"), "primary");
    insert->setObjectName(name + QStringLiteral("_insert"));
    connect(insert, &QPushButton::clicked, this, [this] { insert_selected(); });
    row->addWidget(insert);
    v->addLayout(row);
    // Comes last because fill() reads list_ and show_vars_.
    fill();
}

// The door matters only when the panel is first made; a panel found by name keeps the one it was
// built with. The top-level window becomes the parent and so deletes the panel.
HelpPanel* HelpPanel::open(HelpDoor& door, Kind kind, QWidget* editor) {
    if (!editor) return nullptr;
    QWidget* top = editor->window();
    auto* panel = top->findChild<HelpPanel*>(name_of(kind));
    if (!panel) panel = new HelpPanel(door, kind, top);
    panel->open_for(editor);
    return panel;
}

// Panels are hidden, not deleted, so their ticks survive until the next opening.
void HelpPanel::close_all(QWidget* anywhere_in_window) {
    if (!anywhere_in_window) return;
    for (HelpPanel* p : anywhere_in_window->window()->findChildren<HelpPanel*>())
        p->hide();
}

void HelpPanel::open_for(QWidget* editor) {
    editor_ = editor;
    // The variables may have been renamed since the panel was last open.
    fill();
    show();
    raise();
}

void HelpPanel::set_show_vars(bool on) {
    // A real change emits toggled, which refills the list; setting the same state again does
    // nothing.
    if (show_vars_) show_vars_->setChecked(on);
}

void HelpPanel::fill() {
    // The text is copied first, since clear() deletes the items.
    const QString keep = list_->currentItem() ? list_->currentItem()->text() : QString();
    list_->clear();
    if (show_vars_ && show_vars_->isChecked()) {
        const QStringList labels = door_.variable_labels();
        for (int n = 0; n < int(labels.size()); ++n) {
            // With labels "Name" and "City" the list shows "[var0] Name" and "[var1] City", but
            // only "[var0]" or "[var1]" is inserted.
            const QString token = QStringLiteral("[var%1]").arg(n);
            auto* item = new QListWidgetItem(token + u' ' + labels[n], list_);
            item->setData(Qt::UserRole, token);
        }
    } else {
        const QStringList& entries =
            kind_ == Kind::Keys ? Keys::key_panel_entries() : Keys::command_panel_entries();
        for (const QString& e : entries) {
            auto* item = new QListWidgetItem(e, list_);
            item->setData(Qt::UserRole, e);
        }
    }
    // The selection is found again by its full text, so a renamed variable loses it.
    const QList<QListWidgetItem*> same = list_->findItems(keep, Qt::MatchExactly);
    if (!same.isEmpty()) list_->setCurrentItem(same.first());
}

bool HelpPanel::insert_selected() {
    QListWidgetItem* item = list_->currentItem();
    if (!item || !editor_ || !writable(editor_)) return false;
    // The owner knows insertion from the desktop tool this replaces: it goes by the clipboard.
    QGuiApplication::clipboard()->setText(item->data(Qt::UserRole).toString());
    paste(editor_);
    if (close_on_select_->isChecked()) hide();
    // Focus returns to the editor so the owner can go on typing there.
    editor_->activateWindow();
    editor_->setFocus();
    return true;
}

} // namespace orv::ui
