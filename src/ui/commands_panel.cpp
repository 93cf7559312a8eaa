/*
 * Shows command labels and variable names on two tabbed pages and passes edits to CommandsDoor. On
 * the labels page, changes run through act(), which lets the door do the work and then redraws the
 * labels from door_.labels(). The variable fields are filled by show_pick() and written by
 * save_variable(), apart from that path, so that work on labels does not wipe an unsaved variable
 * entry. The shared Save button joins the two: it hands the door a PanelVariables, through which
 * the label save can see that the variables page is open and save the variable.
 */
#include "ui/commands_panel.h"

#include "assist/doors/commands_door.h"
#include "core/files.h"
#include "core/text.h"
#include "core/ui_port.h"
#include "lang/labels.h"
#include "lang/listings.h"
#include "ui/widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

// Blocks the list's signals while it is refilled, since clearing it changes the current row and
// would call the row handler of cmd_combo_ halfway through a redraw.
void fill(QListWidget* l, const QStringList& lines) {
    const QSignalBlocker block(l);
    l->clear();
    l->addItems(lines);
}

// The variables page as the label save sees it: open while the panel shows it.
class PanelVariables : public VariableEditor {
public:
    explicit PanelVariables(CommandsPanel& panel) : panel_(panel) {}
    // The page counts as open only while the panel itself is on screen. The stack remembers its
    // page when the panel is hidden, so the page test alone is not enough.
    bool editing_variable() override { return panel_.isVisible() && panel_.variables_page_shown(); }
    // The success flag is dropped here; save_variable() itself tells the user when the file cannot
    // be written.
    void save_edited_variable() override { panel_.save_variable(); }

private:
    CommandsPanel& panel_;
};

} // namespace

CommandsPanel::CommandsPanel(CommandsDoor& door, UiPort& person, QWidget* parent)
    : PanelFrame(QStringLiteral("commands"), QStringLiteral("Command labels and variable names"),
                 parent),
      door_(door), person_(person) {
    pages_ = new QTabBar;
    pages_->setObjectName(QStringLiteral("cmd_pages"));
    pages_->setDrawBase(false);
    pages_->setExpanding(false);
    pages_->addTab(QStringLiteral("Command Labels"));
    pages_->addTab(QStringLiteral("Variables"));
    body()->addWidget(pages_);
    stack_ = new QStackedWidget;
    // The pages go in in the same order as the tabs, because the tab index is used directly as the
    // stack index: 0 for labels, 1 for variables.
    stack_->addWidget(build_labels_page());
    variables_page_ = build_variables_page();
    stack_->addWidget(variables_page_);
    connect(pages_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
    body()->addWidget(stack_, 1);

    // One save button for both pages: on the variables page it saves the variable, as the
    // label save does when the variable editor is open.
    auto* save_row = new QHBoxLayout;
    save_row->addStretch(1);
    auto* save_btn = named_button(QStringLiteral("Save"), "cmd_labelsave", "primary");
    connect(save_btn, &QPushButton::clicked, this, [this] {
        // The label text is read before the door is called, and so before act() reloads the field.
        // The PanelVariables object lives only for this one call.
        act([this] {
            PanelVariables variables(*this);
            door_.save_labels(cmd_label_->text(), variables);
        });
        Q_EMIT saved();
    });
    save_row->addWidget(save_btn);
    body()->addLayout(save_row);

    // The lists start on the labels in force.
    set_caption_->setText(door_.labels().showing_actionlist
                              ? QStringLiteral("Your Custom Names:")
                              : QStringLiteral("Default Names In Set:"));
}

CommandsPanel::~CommandsPanel() = default;

QWidget* CommandsPanel::build_labels_page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("labels_page"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    // A ready-made set is chosen here and looked at beside the labels in force.
    auto [sets_card, sets_body] = card(QStringLiteral("Label sets"));
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    sets_ = new QButtonGroup(this);
    sets_->setExclusive(true);
    const QStringList& names = Labels::set_names();
    // Button ids start at 1, and load_labels() finds the button of the chosen set by that id. Rows
    // hold five buttons: set 7 lands in row 6 / 5 = 1, column 6 % 5 = 1.
    for (int n = 1; n <= int(names.size()); ++n) {
        auto* b = button(names[n - 1], "choice");
        b->setObjectName(QStringLiteral("cmd_set%1").arg(n));
        b->setCheckable(true);
        sets_->addButton(b, n);
        grid->addWidget(b, (n - 1) / 5, (n - 1) % 5);
    }
    // idClicked answers the user's clicks only, so checking a button in load_labels() does not
    // choose the set again.
    connect(sets_, &QButtonGroup::idClicked, this,
            [this](int n) { act([this, n] { door_.choose_set(n); }); });
    sets_body->addLayout(grid);
    v->addWidget(sets_card);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto [view_card, view_body] = card(QString());
    set_caption_ = label(QString(), "set_caption", "card_title");
    view_body->addWidget(set_caption_);
    auto* view_btn = named_button(QStringLiteral("Switch View"), "set_view");
    // switch_view() changes the view and returns its caption, so it has to run before show_view(),
    // which asks the door which list is now in force.
    connect(view_btn, &QPushButton::clicked, this, [this] {
        set_caption_->setText(door_.switch_view());
        show_view();
    });
    // Both lists occupy the same place in the card; show_view() keeps one of them hidden.
    preview_ = list_view("preview_Actionlist");
    actionlist_ = list_view("actionlist");
    view_body->addWidget(preview_, 1);
    view_body->addWidget(actionlist_, 1);
    auto* load_btn = named_button(QStringLiteral("Load Set"), "set_load");
    load_btn->setToolTip(QStringLiteral("Use the set shown as the Assistant's labels"));
    connect(load_btn, &QPushButton::clicked, this, [this] { act([this] { door_.load_set(); }); });
    auto* view_row = new QHBoxLayout;
    view_row->addWidget(load_btn);
    view_row->addStretch(1);
    view_row->addWidget(view_btn);
    view_body->addLayout(view_row);
    columns->addWidget(view_card, 1);

    // Right: rename single labels; decoding uses them only once saved.
    auto [edit_card, edit_body] = card(QStringLiteral("Your labels"));
    cmd_combo_ = list_view("cmd_combo");
    // The door must know the line before load_labels() runs, because the selection, the help and
    // the label field are all read back from it. A label typed for the previous line but not saved
    // is replaced.
    connect(cmd_combo_, &QListWidget::currentRowChanged, this, [this](int row) {
        door_.select_line(row);
        load_labels();
    });
    edit_body->addWidget(cmd_combo_, 1);
    selected_ = label(QString(), "cmd_selected", "empty_hint");
    selected_->setWordWrap(true);
    edit_body->addWidget(selected_);
    cmd_label_ = new QLineEdit;
    cmd_label_->setObjectName(QStringLiteral("cmd_label"));
    cmd_label_->setPlaceholderText(QStringLiteral("New label for the chosen line"));
    edit_body->addWidget(cmd_label_);
    auto* edit_row = new QHBoxLayout;
    auto* restore_btn = named_button(QStringLiteral("Restore Defaults"), "cmd_restorelbl");
    connect(restore_btn, &QPushButton::clicked, this,
            [this] { act([this] { door_.restore_defaults(); }); });
    edit_row->addWidget(restore_btn);
    edit_row->addStretch(1);
    edit_body->addLayout(edit_row);
    columns->addWidget(edit_card, 1);
    v->addLayout(columns, 1);
    // The chosen command's help, as wide as the page so that it reads in a few lines.
    help_line_ = label(QString(), "cmd_help", "empty_hint");
    help_line_->setWordWrap(true);
    v->addWidget(help_line_);
    return page;
}

QWidget* CommandsPanel::build_variables_page() {
    auto [page, v] = card(QStringLiteral("Variable names"));
    page->setObjectName(QStringLiteral("variable_names"));

    var_combo_ = new QComboBox;
    var_combo_->setObjectName(QStringLiteral("var_combo"));
    var_combo_->setMaxVisibleItems(20);
    // Picking another variable overwrites the edits below at once, without saving what was typed
    // there.
    connect(var_combo_, &QComboBox::currentIndexChanged, this, &CommandsPanel::show_pick);
    v->addWidget(var_combo_);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(6);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    var_number_ = label(QString(), "var_number");
    form->addRow(QStringLiteral("Number"), var_number_);
    const auto field = [form](const QString& caption, const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        form->addRow(caption, e);
        return e;
    };
    var_label_ = field(QStringLiteral("Label"), "var_label");
    var_label_->setToolTip(QStringLiteral("The name a CmdMsg and the texts use for it"));
    var_system_ = field(QStringLiteral("System name"), "var_sysname");
    // Stays read-only whether or not the variables are locked: load_variables() switches only the
    // other three edits.
    var_system_->setReadOnly(true);
    var_description_ = field(QStringLiteral("Description"), "var_description");
    var_default_ = field(QStringLiteral("Default value"), "var_default");
    v->addLayout(form);

    var_locked_ = label(kVariablesLockedSign, "var_locked", "lock_sign");
    var_locked_->hide();
    v->addWidget(var_locked_);
    auto* note = label(kVariablesSharedNote, "var_note", "empty_hint");
    note->setWordWrap(true);
    v->addWidget(note);
    v->addStretch(1);

    auto* row = new QHBoxLayout;
    auto* restore = named_button(QStringLiteral("Restore Labels"), "var_restorelbl");
    restore->setToolTip(QStringLiteral("Restore the default command labels"));
    // Restores command labels, not variables; act() then redraws the labels and leaves the fields
    // on this page alone.
    connect(restore, &QPushButton::clicked, this,
            [this] { act([this] { door_.restore_defaults(); }); });
    var_save_ = named_button(QStringLiteral("Save Variable"), "var_save");
    connect(var_save_, &QPushButton::clicked, this, [this] { save_variable(); });
    row->addWidget(restore);
    row->addStretch(1);
    row->addWidget(var_save_);
    v->addLayout(row);
    return page;
}

// Goes through the tab bar, whose currentChanged signal turns the stack, so the tab and the page
// stay in step.
void CommandsPanel::show_variables_page(bool on) {
    pages_->setCurrentIndex(on ? 1 : 0);
}

bool CommandsPanel::variables_page_shown() const {
    return stack_->currentWidget() == variables_page_;
}

// Saves the fields under the number of the variable picked in the combo box. Returns false if the
// door has no entry for that row, refuses the save or cannot write the file.
bool CommandsPanel::save_variable() {
    const std::optional<VarEntry> picked = door_.variable(var_combo_->currentIndex());
    if (!picked) return false;
    bool ok = false;
    // A write failure is caught here so that the message can name the file, and the return skips
    // the reload, which would replace the user's entries with the stored ones.
    try {
        ok = door_.save_variable(picked->n, var_label_->text(), var_description_->text(),
                                 var_default_->text());
    } catch (const FileError& e) {
        person_.show_message(
            UiPort::Box::Error,
            QStringLiteral("The variable could not be saved: the variables file %1 cannot be "
                           "written. Your entries are kept; save again once the file can be "
                           "written.")
                .arg(e.path()));
        return false;
    }
    // Reloads after a successful save only, so the list and the fields show the stored values.
    if (ok) load_variables(picked->n);
    return ok;
}

// Runs one piece of work on the door under guarded(), then redraws the labels so that the page
// shows what the door now holds. This also resets the label edit to the door's text.
template <class Work> void CommandsPanel::act(Work&& work) {
    guarded(door_, std::forward<Work>(work));
    // Only the labels: an unsaved entry in the variable fields stays.
    load_labels();
}

// Shows the list that matches the door's current view. The caption is not touched here; the
// constructor and the Switch View button set it.
void CommandsPanel::show_view() {
    const bool custom = door_.labels().showing_actionlist;
    actionlist_->setVisible(custom);
    preview_->setVisible(!custom);
}

// Reloads both pages and keeps the combo box on its current row. Unlike act(), this replaces
// unsaved entries in the variable fields.
void CommandsPanel::load() {
    load_labels();
    load_variables(var_combo_->currentIndex());
}

// Redraws the labels page from a single view taken from the door, so the lists, the selection and
// the help agree with each other.
void CommandsPanel::load_labels() {
    const CommandsDoor::LabelsView labels = door_.labels();
    // A chosen_set without a button leaves the checked button as it was.
    if (QAbstractButton* b = sets_->button(labels.chosen_set)) b->setChecked(true);
    fill(preview_, labels.preview);
    fill(actionlist_, labels.actionlist);
    show_view();

    fill(cmd_combo_, labels.editor);
    const int sel = labels.editor_selection;
    {
        // The block inside fill() has already ended, so setting the row needs its own; otherwise
        // the row handler would call load_labels() from within itself.
        const QSignalBlocker block(cmd_combo_);
        cmd_combo_->setCurrentRow(sel);
    }
    selected_->setText(
        sel >= 0 && sel < labels.editor.size()
            ? QStringLiteral("Line %1, command: %2").arg(sel + 1).arg(GR(labels.editor[sel]))
            : QStringLiteral("Choose a line to rename its label."));
    help_line_->setText(Listings::command_help(
        sel >= 0 && sel < labels.editor.size() ? GR(labels.editor[sel]).toLower() : QString()));
    cmd_label_->setText(labels.label_field);
}

void CommandsPanel::load_variables(int index) {
    {
        // Refilling the combo box changes its index more than once. With signals blocked,
        // show_pick() does not run for those passing values, which is why it is called explicitly
        // at the end.
        const QSignalBlocker block(var_combo_);
        var_combo_->clear();
        var_combo_->addItems(door_.variable_list());
        // An index outside the list falls back to the first entry: with 10 variables, -1 and 10
        // both become 0. An empty list gets -1, for no choice.
        if (index < 0 || index >= var_combo_->count()) index = 0;
        var_combo_->setCurrentIndex(var_combo_->count() > 0 ? index : -1);
    }
    // Locked variables can still be browsed and their text copied, as the edits turn read-only
    // rather than disabled, but the page's own save button is off.
    const bool locked = door_.variables_locked();
    for (QLineEdit* e : {var_label_, var_description_, var_default_})
        e->setReadOnly(locked);
    var_save_->setEnabled(!locked);
    var_locked_->setVisible(locked);
    show_pick(var_combo_->currentIndex());
}

// Fills the fields from the door's entry for this row. With no entry every field is emptied, so
// nothing of the previous variable remains on screen.
void CommandsPanel::show_pick(int index) {
    const std::optional<VarEntry> picked = door_.variable(index);
    var_number_->setText(picked ? QString::number(picked->n) : QString());
    var_label_->setText(picked ? picked->label : QString());
    var_system_->setText(picked ? picked->system_name : QString());
    var_description_->setText(picked ? picked->description : QString());
    var_default_->setText(picked ? picked->default_value : QString());
}

} // namespace orv::ui
