#include "ui/commands_panel.h"

#include "assist/engine.h"
#include "core/text.h"
#include "ui/widgets.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

QListWidget* list(const char* name) {
    auto* l = new QListWidget;
    l->setObjectName(QLatin1String(name));
    l->setUniformItemSizes(true);
    return l;
}

void fill(QListWidget* l, const QStringList& lines) {
    const QSignalBlocker block(l);
    l->clear();
    l->addItems(lines);
}

} // namespace

CommandsPanel::CommandsPanel(Engine& engine, QWidget* parent)
    : PanelFrame(QStringLiteral("commands"), QStringLiteral("Command labels and variable names"),
                 parent),
      engine_(engine) {
    Labels& labels = engine_.labels;

    // A ready-made set is chosen here and looked at beside the labels in force.
    auto [sets_card, sets_body] = card(QStringLiteral("Label sets"));
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    sets_ = new QButtonGroup(this);
    sets_->setExclusive(true);
    const QStringList& names = Labels::set_names();
    for (int n = 1; n <= int(names.size()); ++n) {
        auto* b = button(names[n - 1], "choice");
        b->setObjectName(QStringLiteral("cmd_set%1").arg(n));
        b->setCheckable(true);
        sets_->addButton(b, n);
        grid->addWidget(b, (n - 1) / 5, (n - 1) % 5);
    }
    connect(sets_, &QButtonGroup::idClicked, this,
            [this](int n) { act([this, n] { engine_.labels.choose_set(n); }); });
    sets_body->addLayout(grid);
    body()->addWidget(sets_card);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(12);
    auto [view_card, view_body] = card(QString());
    set_caption_ = label(QString(), "set_caption", "card_title");
    view_body->addWidget(set_caption_);
    auto* view_btn = named_button(QStringLiteral("Switch View"), "set_view");
    connect(view_btn, &QPushButton::clicked, this, [this] {
        set_caption_->setText(engine_.labels.switch_view());
        show_view();
    });
    preview_ = list("preview_Actionlist");
    actionlist_ = list("actionlist");
    view_body->addWidget(preview_, 1);
    view_body->addWidget(actionlist_, 1);
    auto* load_btn = named_button(QStringLiteral("Load Set"), "set_load");
    load_btn->setToolTip(QStringLiteral("Use the set shown as the Assistant's labels"));
    connect(load_btn, &QPushButton::clicked, this,
            [this] { act([this] { engine_.labels.load_set(true); }); });
    auto* view_row = new QHBoxLayout;
    view_row->addWidget(load_btn);
    view_row->addStretch(1);
    view_row->addWidget(view_btn);
    view_body->addLayout(view_row);
    columns->addWidget(view_card, 1);

    // Right: rename single labels; decoding uses them only once saved.
    auto [edit_card, edit_body] = card(QStringLiteral("Your labels"));
    cmd_combo_ = list("cmd_combo");
    connect(cmd_combo_, &QListWidget::currentRowChanged, this, [this](int row) {
        engine_.labels.select_editor_line(row);
        load();
    });
    edit_body->addWidget(cmd_combo_, 1);
    selected_ = label(QString(), "cmd_selected", "empty_hint");
    edit_body->addWidget(selected_);
    cmd_label_ = new QLineEdit;
    cmd_label_->setObjectName(QStringLiteral("cmd_label"));
    cmd_label_->setPlaceholderText(QStringLiteral("New label for the chosen line"));
    edit_body->addWidget(cmd_label_);
    auto* edit_row = new QHBoxLayout;
    auto* restore_btn = named_button(QStringLiteral("Restore Defaults"), "cmd_restorelbl");
    connect(restore_btn, &QPushButton::clicked, this,
            [this] { act([this] { engine_.labels.CRT(); }); });
    auto* save_btn = named_button(QStringLiteral("Save"), "cmd_labelsave", "primary");
    connect(save_btn, &QPushButton::clicked, this, [this] {
        act([this] {
            engine_.labels.label_field = cmd_label_->text();
            engine_.labels.CLS();
        });
        Q_EMIT saved();
    });
    edit_row->addWidget(restore_btn);
    edit_row->addStretch(1);
    edit_row->addWidget(save_btn);
    edit_body->addLayout(edit_row);
    columns->addWidget(edit_card, 1);
    body()->addLayout(columns, 1);

    auto [vars, vars_body] = card(QStringLiteral("Variable names"));
    vars->setObjectName(QStringLiteral("variable_names"));
    vars_body->addWidget(label(QStringLiteral("Not available yet."), nullptr, "empty_hint"));
    vars->setEnabled(false);
    body()->addWidget(vars);

    // The lists start on the labels in force.
    set_caption_->setText(labels.showing_actionlist ? QStringLiteral("Your Custom Names:")
                                                    : QStringLiteral("Default Names In Set:"));
}

void CommandsPanel::act(const std::function<void()>& work) {
    guarded(engine_, work);
    load();
}

void CommandsPanel::show_view() {
    const bool custom = engine_.labels.showing_actionlist;
    actionlist_->setVisible(custom);
    preview_->setVisible(!custom);
}

void CommandsPanel::load() {
    const Labels& labels = engine_.labels;
    if (QAbstractButton* b = sets_->button(labels.chosen_set)) b->setChecked(true);
    fill(preview_, labels.preview_Actionlist);
    fill(actionlist_, labels.actionlist());
    show_view();

    fill(cmd_combo_, labels.cmd_combo);
    const int sel = labels.editor_selection;
    {
        const QSignalBlocker block(cmd_combo_);
        cmd_combo_->setCurrentRow(sel);
    }
    selected_->setText(
        sel >= 0 && sel < labels.cmd_combo.size()
            ? QStringLiteral("Line %1, command: %2").arg(sel + 1).arg(GR(labels.cmd_combo[sel]))
            : QStringLiteral("Choose a line to rename its label."));
    cmd_label_->setText(labels.label_field);
}

} // namespace orv::ui
