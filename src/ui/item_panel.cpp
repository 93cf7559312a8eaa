/*
 * Builds two stacked pages, one editing a catalogue item and one reading a data file into the
 * catalogue, and carries values between their widgets, the door and one long-lived import object.
 * The constructor only creates the widgets; load() fills in the defaults and shows the editor
 * page. After an action the widgets are redrawn from the door's editor state, or from the settings
 * and the import object. Import actions that depend on the record layout store its fields first,
 * because the redraw copies the settings back over them, and they stop when the store is refused.
 */
#include "ui/item_panel.h"

#include "core/dialogs.h"
#include "core/text.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace orv::ui {
namespace {

// The widget is made without a parent; the layout it is added to gives it one, and with it an
// owner.
QLineEdit* line_edit(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    return e;
}

QCheckBox* check_box(const QString& caption, const char* name) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(QLatin1String(name));
    return c;
}

// A field that spans lines still takes one row of the list.
QString shown_field(const QString& field) {
    // A field with the lines "red" and "blue" shows as "red ↵ blue". This is for display only:
    // clicks are passed on by row number, so the altered text never reaches the import.
    return split_lines(field).join(QStringLiteral(" \u21b5 "));
}

} // namespace

// The import object is created once and lives as long as the panel, so an opened file and its
// choices remain when the import page is closed and shown again. Both pages must be built before
// show_editor() runs, since it also enables or disables the Import button on the second page.
ItemPanel::ItemPanel(ItemsDoor& door, Dialogs& dialogs, QWidget* parent)
    : PanelFrame(QStringLiteral("item"), QStringLiteral("Item catalogue"), parent), door_(door),
      dialogs_(dialogs), import_(door.new_import()) {
    pages_ = new QStackedWidget;
    editor_page_ = build_editor();
    import_page_ = build_import();
    pages_->addWidget(editor_page_);
    pages_->addWidget(import_page_);
    body()->addWidget(pages_, 1);
}

QWidget* ItemPanel::build_editor() {
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto [item_card, form] = form_card(QStringLiteral("Item"));
    auto* pick_row = new QHBoxLayout;
    combo_ = new QComboBox;
    combo_->setObjectName(QStringLiteral("item_combo"));
    combo_->setMaxVisibleItems(20);
    // The activated signal comes from the owner's choice and not from setCurrentIndex(), so
    // show_editor() can set the combo without picking the item again.
    connect(combo_, &QComboBox::activated, this, &ItemPanel::pick_item);
    pick_row->addWidget(combo_, 1);
    mode_ = label(QString(), "item_mode", "empty_hint");
    pick_row->addWidget(mode_);
    form->addRow(QStringLiteral("Item"), pick_row);
    code_ = line_edit("item_code");
    form->addRow(QStringLiteral("Code"), code_);
    price_ = line_edit("item_price");
    form->addRow(QStringLiteral("Price"), price_);
    url_ = line_edit("item_url");
    form->addRow(QStringLiteral("URL"), url_);
    descript_ = new QPlainTextEdit;
    descript_->setObjectName(QStringLiteral("item_descript"));
    descript_->setPlaceholderText(QStringLiteral("One or more lines"));
    // The description is disabled while the editor is locked; this rule gives it a greyed look
    // then.
    descript_->setStyleSheet(
        QStringLiteral("QPlainTextEdit:disabled { background: #eef1f5; color: #7b8794; }"));
    form->addRow(QStringLiteral("Description"), descript_);
    lock_ = label(Items::kLockSign, "item_lock");
    lock_->setStyleSheet(QStringLiteral("color: #b4232a; font-weight: 600;"));
    form->addRow(QString(), lock_);
    v->addWidget(item_card, 1);

    auto [defaults_card, dform] = form_card(QStringLiteral("Defaults"));
    auto* alt_row = new QHBoxLayout;
    usealturl_ = check_box(QStringLiteral("If blank use:"), "item_usealturl");
    alturl_ = line_edit("item_alturl");
    alt_row->addWidget(usealturl_);
    alt_row->addWidget(alturl_, 1);
    dform->addRow(QStringLiteral("URL"), alt_row);
    del_ = line_edit("item_del");
    dform->addRow(QStringLiteral("Default delivery"), del_);
    v->addWidget(defaults_card);

    auto* row = new QHBoxLayout;
    import_btn_ = named_button(QStringLiteral("Data import"), "item_import");
    connect(import_btn_, &QPushButton::clicked, this, [this] { show_import(true); });
    row->addWidget(import_btn_);
    row->addStretch(1);
    delete_ = named_button(QStringLiteral("Delete"), "item_delete");
    connect(delete_, &QPushButton::clicked, this, &ItemPanel::delete_item);
    row->addWidget(delete_);
    save_ = named_button(QStringLiteral("Save"), "item_save", "primary");
    save_->setToolTip(QStringLiteral("Save the item"));
    connect(save_, &QPushButton::clicked, this, &ItemPanel::save_item);
    row->addWidget(save_);
    v->addLayout(row);
    return page;
}

QWidget* ItemPanel::build_import() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("import_pnl"));
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);

    auto [file_card, file_body] = card(QStringLiteral("Data file"));
    auto* open_row = new QHBoxLayout;
    auto* open = named_button(QStringLiteral("Open"), "import_open");
    connect(open, &QPushButton::clicked, this, [this] {
        // Refused before the file dialog, not after the owner has chosen a file.
        if (!door_.can_change()) return;
        const QString path = dialogs_.open_file(
            {QStringLiteral("Open"), QString(), QString(),
             QStringLiteral("Text files (*.txt *.TXT);;Data file (*.csv *.CSV);;Other files (*)")});
        if (!path.isEmpty()) open_import_file(path);
    });
    open_row->addWidget(open);
    file_ = label(QString(), "import_file");
    open_row->addWidget(file_, 1);
    withquotes_ = check_box(QStringLiteral("import with quotes"), "import_withquotes");
    fixcomma_ = check_box(QStringLiteral("drop comma in price"), "import_fixcomma");
    // Both options are copied to the import object even with no file open. With a file open, the
    // data is prepared again under the new options, and show_fields() must follow because
    // show_import_state() does not redraw the field list.
    for (QCheckBox* c : {withquotes_, fixcomma_}) {
        connect(c, &QCheckBox::toggled, this, [this] {
            import_->import_withquotes = withquotes_->isChecked();
            import_->import_fixcomma = fixcomma_->isChecked();
            if (import_->file_name.isEmpty()) return;
            if (!store_layout()) return;
            import_->prepare();
            show_fields();
            show_import_state();
        });
        open_row->addWidget(c);
    }
    fixed_ = label(QString(), "import_fixed", "empty_hint");
    count_ = label(QString(), "import_count", "empty_hint");
    open_row->addWidget(fixed_);
    open_row->addWidget(count_);
    file_body->addLayout(open_row);

    auto* lists = new QHBoxLayout;
    fields_ = list_view("importlist");
    // Several fields can be selected together, and the handler passes on both the clicked row and
    // the number of selected rows. Clicking row 5 as the third selected row calls pick(5, 3).
    fields_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(fields_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!store_layout()) return;
        import_->pick(fields_->row(item), int(fields_->selectedItems().size()));
        show_import_state();
    });
    lists->addWidget(fields_, 3);
    auto* rec_col = new QVBoxLayout;
    record_label_ = label(QString(), "rec_label", "empty_hint");
    rec_col->addWidget(record_label_);
    record_ = list_view("reclist");
    // A click in the record list passes only its row, as this list is not set up for multiple
    // selection here.
    connect(record_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!store_layout()) return;
        import_->pick(record_->row(item));
        show_import_state();
    });
    rec_col->addWidget(record_, 1);
    lists->addLayout(rec_col, 2);
    file_body->addLayout(lists, 1);
    v->addWidget(file_card, 1);

    auto [layout_card, layout_body] = card(QStringLiteral("Record layout"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    auto* record = named_button(QStringLiteral("Record"), "import_record");
    connect(record, &QPushButton::clicked, this, [this] { mark(ItemImport::Mark::Record); });
    length_ = line_edit("import_length");
    grid->addWidget(record, 0, 0);
    grid->addWidget(length_, 0, 1);
    // The table holds the addresses of the member pointers, so one loop can create the widgets and
    // assign them to the members. A new part needs a row here, a case in toggle_part() if it has
    // its own flag, and a place in layout() and show_import_state().
    struct Part {
        const char* caption;
        const char* box;
        const char* edit;
        ItemImport::Mark mark;
        QCheckBox** on;
        QLineEdit** value;
    };
    const Part parts[] = {
        {"header", "import_header_on", "import_header", ItemImport::Mark::Header, &header_on_,
         &header_},
        {"footer", "import_footer_on", "import_footer", ItemImport::Mark::Footer, &footer_on_,
         &footer_},
        {"Item", "import_item_on", "import_itemidx", ItemImport::Mark::Item, &item_on_, &itemidx_},
        {"Price", "import_price_on", "import_priceidx", ItemImport::Mark::Price, &price_on_,
         &priceidx_},
        {"URL", "import_url_on", "import_urlidx", ItemImport::Mark::Url, &url_on_, &urlidx_},
        {"Descipt", "import_des_on", "import_desidx", ItemImport::Mark::Descript, &des_on_,
         &desidx_},
    };
    int at = 1;
    for (const Part& p : parts) {
        *p.on = check_box(QLatin1String(p.caption), p.box);
        *p.value = line_edit(p.edit);
        // Copied by value because the parts array is gone once this function returns, long before
        // a click arrives.
        const ItemImport::Mark m = p.mark;
        // A click on the box itself, not a refresh of the screen, starts marking.
        connect(*p.on, &QCheckBox::clicked, this, [this, m](bool on) { toggle_part(m, on); });
        // Slots run down four rows and then move two columns right; slot 0 holds the Record
        // button. Footer at 2 lands in row 2, columns 0 and 1, while Price at 4 lands in row 0,
        // columns 2 and 3.
        const int r = at % 4, c = (at / 4) * 2;
        grid->addWidget(*p.on, r, c);
        grid->addWidget(*p.value, r, c + 1);
        ++at;
    }
    // Leaving a field or pressing Return stores the whole layout, not just that field. The typical
    // record is worked out again only when a file is open. If the store is refused, the typed text
    // stays, as the redraw is skipped.
    for (QLineEdit* e : {length_, header_, footer_, itemidx_, priceidx_, urlidx_, desidx_}) {
        e->setMaximumWidth(90);
        connect(e, &QLineEdit::editingFinished, this, [this] {
            if (!store_layout()) return;
            if (!import_->file_name.isEmpty()) import_->typical_record();
            show_import_state();
        });
    }
    layout_body->addLayout(grid);
    hint_ = label(QString(), "import_hint");
    hint_->setWordWrap(true);
    layout_body->addWidget(hint_);
    v->addWidget(layout_card);

    auto* row = new QHBoxLayout;
    auto* close = named_button(QStringLiteral("Close"), "import_close");
    connect(close, &QPushButton::clicked, this, [this] { show_import(false); });
    row->addWidget(close);
    row->addStretch(1);
    auto* restore_btn = named_button(QStringLiteral("Restore"), "import_restore");
    restore_btn->setToolTip(QStringLiteral("Reload the items from before the last import"));
    connect(restore_btn, &QPushButton::clicked, this, &ItemPanel::restore);
    row->addWidget(restore_btn);
    import_go_ = named_button(QStringLiteral("Import"), "import_go", "primary");
    connect(import_go_, &QPushButton::clicked, this, &ItemPanel::run_import);
    row->addWidget(import_go_);
    v->addLayout(row);
    return page;
}

// Always returns to the editor page. The layout fields are not filled here; show_import() does
// that when the import page opens.
void ItemPanel::load() {
    const Settings& s = door_.settings();
    usealturl_->setChecked(s.item_usealturl);
    alturl_->setText(s.item_alturl);
    del_->setText(s.item_del);
    {
        const QSignalBlocker block_h(header_on_), block_f(footer_on_);
        // A stored "2" ticks the box, while an empty value or "0", even with spaces around it,
        // leaves it unticked. This is done here because show_import_state() reads the header and
        // footer boxes but does not set them.
        header_on_->setChecked(s.import_header.trimmed() != QLatin1String("0") &&
                               !s.import_header.isEmpty());
        footer_on_->setChecked(s.import_footer.trimmed() != QLatin1String("0") &&
                               !s.import_footer.isEmpty());
    }
    show_import(false);
    show_editor();
}

bool ItemPanel::import_shown() const {
    return pages_->currentWidget() == import_page_;
}

// The default URL and delivery fields are not rewritten here, only enabled or disabled; their
// values come from load().
void ItemPanel::show_editor() {
    const ItemEditor e = door_.editor();
    {
        // Clearing and refilling the combo changes its current index several times; the blocker
        // keeps those passing states from being signalled.
        const QSignalBlocker block(combo_);
        combo_->clear();
        combo_->addItems(door_.item_combo());
        combo_->setCurrentIndex(e.combo_index);
    }
    mode_->setText(e.mode);
    code_->setText(e.code);
    price_->setText(e.price);
    url_->setText(e.url);
    descript_->setPlainText(e.description.join(u'\n'));
    const bool editable = !e.locked;
    // One lock covers the item fields, the defaults and both pages' import buttons, so an import
    // cannot be started from here while the editor is locked.
    for (QWidget* w :
         std::initializer_list<QWidget*>{code_, price_, url_, descript_, usealturl_, alturl_, del_,
                                         save_, delete_, import_btn_, import_go_})
        w->setEnabled(editable);
    // Must follow the loop, which has just enabled Delete along with the rest. At index 0, or -1
    // for no choice, there is nothing to delete and the button stays disabled.
    delete_->setEnabled(editable && e.combo_index > 0);
    lock_->setVisible(e.locked);
}

// The redraw runs whatever came of the pick, so the combo and fields end up showing the door's
// current item and not merely the clicked row.
void ItemPanel::pick_item(int combo_index) {
    guarded(door_, [&] { door_.pick(combo_->itemText(combo_index), combo_index); });
    show_editor();
}

// The result has three cases: no value means refused, false redraws the editor without a signal,
// and true redraws it and emits the signal. The description goes out as a list of lines, the form
// show_editor() joins again.
void ItemPanel::save_item() {
    const std::optional<bool> saved =
        door_.save_item({usealturl_->isChecked(), alturl_->text(), del_->text(), code_->text(),
                         price_->text(), url_->text(), split_lines(descript_->toPlainText())});
    // Refused, the owner's edits stay in the fields to be saved after the pass.
    if (!saved) return;
    show_editor();
    // The local variable hides the signal of the same name, so this-> is needed to reach the
    // signal.
    if (*saved) Q_EMIT this->saved();
}

void ItemPanel::delete_item() {
    guarded(door_, [this] { door_.delete_item(); });
    show_editor();
}

// Opening the import page refreshes it from the settings and the import object. Closing it
// discards nothing, and does not refresh the editor; callers that changed the catalogue call
// show_editor() themselves.
void ItemPanel::show_import(bool shown) {
    pages_->setCurrentWidget(shown ? import_page_ : editor_page_);
    if (shown) show_import_state();
}

void ItemPanel::open_import_file(const QString& path) {
    // Has to come before store_layout(): showing the page fills the layout fields from the
    // settings. Otherwise, on a page not yet opened, blank fields would be stored over the saved
    // layout.
    show_import(true);
    if (!store_layout()) return;
    // The options are handed over before the file is opened, since the import object otherwise
    // learns of them only when a box is toggled.
    import_->import_withquotes = withquotes_->isChecked();
    import_->import_fixcomma = fixcomma_->isChecked();
    guarded(door_, [&] { import_->open_file(path); });
    show_fields();
    show_import_state();
}

// Overwrites the layout fields with the stored settings, so anything typed but not stored is lost.
// This is why callers store the layout first and return without redrawing when refused.
void ItemPanel::show_import_state() {
    const Settings& s = door_.settings();
    file_->setText(import_->file_name);
    fixed_->setText(QStringLiteral("fixed: ") + QString::number(import_->fixed_count));
    count_->setText(QStringLiteral("Items: ") + QString::number(import_->items_count));
    record_->clear();
    for (const QString& f : import_->reclist)
        record_->addItem(shown_field(f));
    record_label_->setText(import_->record_label);
    length_->setText(s.import_length);
    header_->setText(s.import_header);
    footer_->setText(s.import_footer);
    itemidx_->setText(s.import_itemidx);
    priceidx_->setText(s.import_priceidx);
    urlidx_->setText(s.import_urlidx);
    desidx_->setText(s.import_desidx);
    // The number can be edited only while its box is ticked; unticked, layout() ignores the field
    // anyway.
    header_->setEnabled(header_on_->isChecked());
    footer_->setEnabled(footer_on_->isChecked());
    item_on_->setChecked(import_->use_item);
    price_on_->setChecked(import_->use_price);
    url_on_->setChecked(import_->use_url);
    des_on_->setChecked(import_->use_descript);
    hint_->setText(import_->hint);
}

// Kept apart from show_import_state() because rebuilding the list clears its selection. A click on
// a field refreshes only the state, so the selected rows that pick() counts stay selected.
void ItemPanel::show_fields() {
    fields_->clear();
    for (const QString& f : import_->importlist)
        fields_->addItem(shown_field(f));
}

bool ItemPanel::store_layout() {
    return door_.store_layout(layout());
}

// Reads the widgets only and stores nothing, so toggle_part() can adjust the result first. With
// the header box unticked and "2" in its field, the header is still given as "0".
ItemsDoor::ImportLayout ItemPanel::layout() const {
    return {length_->text(),
            header_on_->isChecked() ? header_->text() : QStringLiteral("0"),
            footer_on_->isChecked() ? footer_->text() : QStringLiteral("0"),
            itemidx_->text(),
            priceidx_->text(),
            urlidx_->text(),
            desidx_->text()};
}

// Marking starts only after the typed layout is stored, as the redraw that shows the new hint also
// rewrites the fields.
void ItemPanel::mark(ItemImport::Mark m) {
    if (!store_layout()) return;
    import_->set_mark(m);
    show_import_state();
}

// Runs after the box has already changed, so a refusal has to undo the tick. On success the part's
// flag is set first, then marking starts for a ticked part or ends for an unticked one.
void ItemPanel::toggle_part(ItemImport::Mark m, bool on) {
    ItemsDoor::ImportLayout l = layout();
    // Header, footer: unticked means there is none.
    if (!on && m == ItemImport::Mark::Header) l.header = QStringLiteral("0");
    if (!on && m == ItemImport::Mark::Footer) l.footer = QStringLiteral("0");
    if (!door_.store_layout(l)) {
        // The header and footer boxes say whether there is one: back to what the settings hold.
        if (m == ItemImport::Mark::Header) header_on_->setChecked(!on);
        if (m == ItemImport::Mark::Footer) footer_on_->setChecked(!on);
        // Puts the item, price, URL and description boxes back too, as it sets them from the
        // import object's flags, which have not been touched yet.
        show_import_state();
        return;
    }
    switch (m) {
    case ItemImport::Mark::Item:
        import_->use_item = on;
        break;
    case ItemImport::Mark::Price:
        import_->use_price = on;
        break;
    case ItemImport::Mark::Url:
        import_->use_url = on;
        break;
    case ItemImport::Mark::Descript:
        import_->use_descript = on;
        break;
    // Header and footer have no flag in the import object; their state is the number just stored.
    // Unticking has set it to "0", so with a file open the typical record is worked out again.
    default:
        if (!on && !import_->file_name.isEmpty()) import_->typical_record();
        break;
    }
    // Unticking a part ends marking altogether, even if another part was being marked.
    import_->set_mark(on ? m : ItemImport::Mark::None);
    show_import_state();
}

// On success the page closes and the editor is redrawn from the changed catalogue. Otherwise the
// import page stays open with the hint that the import object left.
void ItemPanel::run_import() {
    if (!store_layout()) return;
    if (!import_->importlist.isEmpty()) {
        // Shown before the work starts: a long file takes a while.
        hint_->setText(ItemImport::kImportingHint);
        // setText() only schedules a paint, which would wait for the event loop until the import
        // had returned; repaint() draws the hint at once.
        hint_->repaint();
    }
    guarded(door_, [this] { import_->import_items(); });
    show_import_state();
    // Read after the guarded call, so the page closes on what the import object reports and not
    // merely because the call came back.
    if (import_->done) {
        // The import page closes; what it said stays in the status line.
        door_.show_status(import_->hint);
        show_import(false);
        show_editor();
    }
}

// Does not store the layout fields first, unlike run_import(). The editor is redrawn once the
// import object reports done, because the item and the combo it showed may no longer match the
// reloaded catalogue.
void ItemPanel::restore() {
    guarded(door_, [this] { import_->restore_backup(); });
    if (import_->done) {
        show_import(false);
        show_editor();
    }
}

} // namespace orv::ui
