/*
 * Keeps the item catalogue as one flat list of lines, four to an item: code, price, URL and
 * description in comma-text form. set_lines swaps that list together with the code index and the
 * combo, so all three go by the same item order. On the editor side a group of four is shown,
 * changed in a copy of the list and written out whole before memory follows. On the message side a
 * found item is copied into the WorkState and a row is added to four parallel used lists, where
 * later commands place overrides. Two flags carry the outcome of a read over to the next write:
 * whether it came from the local copy, and whether the lines in memory are still missing on disk.
 */
#include "lang/items.h"

#include "core/text.h"
#include "lang/resources.h"

namespace orv {
namespace {

QString chop_spaces(QString s) {
    // Only the blank is cut, so a trailing tab stays. Text of blanks alone becomes empty, which
    // load_item takes as a request to clear the fields.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return s;
}

// Comma text counts every control character and the blank as white space.
bool is_white(QChar c) {
    return c.unicode() <= 0x20;
}

// The busy note goes away however the work ends.
class BusyNote {
public:
    // The signal goes out in the constructor, so the object must be declared before the slow work,
    // and its scope decides how long the note stays up.
    BusyNote(WindowSignals& window, const QString& activity) : window_(window) {
        emit window_.wait_shown(activity);
    }
    ~BusyNote() { emit window_.wait_hidden(); }
    BusyNote(const BusyNote&) = delete;
    BusyNote& operator=(const BusyNote&) = delete;

private:
    WindowSignals& window_;
};

} // namespace

const QString Items::kNewItem = QStringLiteral("[new item]");
const QString Items::kLockSign = QStringLiteral("Item is locked and cannot be edited ");

Items::Items(Core& core, LineWriter& writer) : core_(core), writer_(writer) {}

QString Items::local_catalogue() const {
    return core_.home.file(QStringLiteral("data/items.ovc"));
}

QString Items::backup_path() const {
    return core_.home.file(QStringLiteral("data/items.ovb"));
}

void Items::notify(const QString& text) const {
    if (core_.settings.support_popupmsgs) core_.ui->show_message(UiPort::Box::Warning, text);
}

void Items::set_lines(QStringList lines) {
    itemlist_ = std::move(lines);
    by_code_.clear();
    // Each item gives at most two keys for four lines, so 12 lines, or 3 items, need room for 6.
    by_code_.reserve(itemlist_.size() / 2);
    combo_.clear();
    combo_.reserve(itemlist_.size() / 4 + 1);
    // Entry 0 is taken, so the item at index k sits at combo entry k + 1. show_entry and
    // load_item_catalogue both count on this shift.
    combo_ << kNewItem;
    // Only the first line of a group is read, so a short last item still gets its entry: 5 lines
    // give items 0 and 1.
    for (qsizetype i = 0; i < itemlist_.size(); i += 4) {
        combo_ << itemlist_[i];
        const QString code = itemlist_[i].toLower();
        const int item = int(i / 4);
        // Item order decides, whichever form matched: only the first claim of a key counts.
        if (!by_code_.contains(code)) by_code_.insert(code, item);
        // "Red Hat" is found as "red hat" and as "redhat". A later item coded "redhat" gets no key
        // of its own then, but it keeps its combo entry and can still be edited.
        QString spaceless = code;
        spaceless.remove(u' ');
        if (!by_code_.contains(spaceless)) by_code_.insert(spaceless, item);
    }
}

bool Items::load_catalogue() {
    // The new-item text skips the search for a code, so the start-up read ends with an empty
    // editor.
    return load_item_catalogue(kNewItem);
}

bool Items::load_item_catalogue(const QString& code, int combo_index) {
    // Stays true when the file is skipped because memory holds unwritten lines: nothing was read,
    // but nothing failed either.
    bool read = true;
    {
        // The inner block ends this note before the "loading..." one is shown; otherwise its hide
        // signal would come after the second note's show signal.
        const BusyNote busy(core_.window, QStringLiteral("reading..."));
        const Resource r = locate_resource(core_, QStringLiteral("item"));
        // A catalogue taken back from the backup stays in force until it is saved.
        if (!unwritten_) {
            QStringList lines;
            // Set only on a real read. While unwritten lines are kept, the flag goes on describing
            // the read before them.
            read_local_fallback_ = !r.found;
            if (r.found) {
                read = read_lines(r.path, lines);
            } else {
                notify(QStringLiteral("Warning - Could not connect to enterprise directory [") +
                       r.path + QStringLiteral("], useing local data."));
                read = read_lines(local_catalogue(), lines);
            }
            // Whatever a failed read had gathered is dropped, so the catalogue is empty rather
            // than cut off in the middle of an item.
            if (!read) lines.clear();
            set_lines(std::move(lines));
        }
        // Must be set before show_entry, which resets the editor but carries this flag over. An
        // unreachable shared copy does not count as locked, since saving then goes to the local
        // one.
        editor.locked = r.found && r.locked;
    }
    const BusyNote busy(core_.window, QStringLiteral("loading..."));
    int entry = 0;
    // The index may date from before the reload, so it counts only if the entry still holds the
    // code. With the same code at entries 2 and 5, index 5 opens the second one, where the search
    // below would stop at 2.
    if (combo_index > 0 && combo_index < combo_.size() && combo_[combo_index] == code) {
        entry = combo_index;
    } else if (code != kNewItem) {
        // The search starts at 1 to pass over the new-item entry. It is case-sensitive, and a code
        // that is not there leaves entry 0, an empty new item.
        const qsizetype at = combo_.indexOf(code, 1);
        if (at > 0) entry = int(at);
    }
    show_entry(entry);
    return read;
}

void Items::show_entry(int combo_index) {
    const Settings& s = core_.settings;
    const bool locked = editor.locked;
    editor = ItemEditor{};
    editor.locked = locked;
    if (combo_index <= 0) {
        editor.mode = QStringLiteral("New");
        // The line count is a multiple of 4 or not, but position + 3 lies past the end either way,
        // and that is what makes save_item append.
        editor.position = int(itemlist_.size());
        return;
    }
    const int pos = (combo_index - 1) * 4;
    editor.mode = QStringLiteral("Edit");
    editor.position = pos;
    editor.combo_index = combo_index;
    // value() gives an empty string past the end of the list, so the missing lines of a short last
    // item show as empty fields.
    editor.code = itemlist_.value(pos);
    editor.price = itemlist_.value(pos + 1);
    editor.url = itemlist_.value(pos + 2);
    editor.description = from_comma_text(itemlist_.value(pos + 3));
    if (editor.url.isEmpty() && s.item_usealturl) {
        editor.url = s.item_alturl;
        // Tells save_item that this URL was filled in for display, so that it is not stored as the
        // item's own.
        editor.url_is_alt = true;
    }
}

void Items::clear_editor() {
    // show_entry(0) sets the mode to "New". Putting the old one back lets "Saved" stay visible
    // after save_item has emptied the fields.
    const QString mode = editor.mode;
    show_entry(0);
    editor.mode = mode;
}

QString Items::write_target() {
    // The directory is looked up again at the time of writing, because it may have been locked or
    // lost since the catalogue was read.
    const Resource r = locate_resource(core_, QStringLiteral("item"));
    if (r.found && r.locked) {
        notify(QStringLiteral("Writing to data to an enterprise path is currently disabled. A copy "
                              "of your changes will be held locally."));
        return local_catalogue();
    }
    if (!r.found) {
        notify(QStringLiteral("Warning - Could not connect to enterprise directory [") + r.path +
               QStringLiteral("], saveing data locally."));
        return local_catalogue();
    }
    // Read from the local copy while the shared one was away: it must not replace the shared one.
    return read_local_fallback_ ? local_catalogue() : r.path;
}

bool Items::save_item() {
    UiPort& ui = *core_.ui;
    // This is the lock as last read. One set since then is noticed in write_target, which turns
    // the save to the local copy instead of refusing it.
    if (editor.locked) {
        ui.show_message(UiPort::Box::Warning, QStringLiteral("Sorry, the current item is locked!"));
        return false;
    }
    const QString code = one_line(editor.code);
    // An item without a code cannot be found, and an emptied editor saved again must not blank
    // the item saved before.
    if (code.trimmed().isEmpty()) {
        ui.show_message(UiPort::Box::Warning,
                        QStringLiteral("Sorry, an item needs a code before it can be saved."));
        return false;
    }
    // The alternative URL only stands in on screen; the item itself still has none.
    const QString url = editor.url_is_alt && editor.url == core_.settings.item_alturl
                            ? QString()
                            : one_line(editor.url);
    // The order is the layout that set_lines, show_entry and load_item read back: code at +0,
    // price at +1, URL at +2, description at +3. Each must fill exactly one line, or the items
    // after it would shift.
    const QStringList item{code, one_line(editor.price), url, to_comma_text(editor.description)};
    {
        const BusyNote busy(core_.window, QStringLiteral("saving data..."));
        // Changes are made in a copy, so itemlist_ and its index are untouched if write_file
        // throws.
        QStringList lines = itemlist_;
        const int pos = editor.position;
        // With 8 lines, position 4 passes, as 7 is below 8, and that item is overwritten. Position
        // 8, a new item, fails the test and is appended.
        if (pos >= 0 && pos % 4 == 0 && pos + 3 < lines.size()) {
            for (int i = 0; i < 4; ++i)
                lines[pos + i] = item[i];
        } else {
            while (lines.size() % 4 != 0)
                lines << QString(); // a short last item must not shift the new one
            lines << item;
        }
        // Written first: a failed write leaves the catalogue and the typed item as they were.
        write_file(write_target(), lines);
        set_lines(std::move(lines));
        editor.mode = QStringLiteral("Saved");
        unwritten_ = false;
    }
    // This also moves the position to the new line count, so the next save adds an item instead of
    // changing the one just saved.
    clear_editor();
    core_.save_settings(QStringLiteral("SI"));
    return true;
}

bool Items::delete_item(int position) {
    UiPort& ui = *core_.ui;
    // Only the first line of the item has to exist, so a short last item can be deleted too: of 10
    // lines, position 8 is accepted.
    if (position < 0 || position % 4 != 0 || position >= itemlist_.size()) return false;
    if (editor.locked) {
        ui.show_message(UiPort::Box::Warning, QStringLiteral("Sorry, the current item is locked!"));
        return false;
    }
    if (!ui.ask_yes_no(QStringLiteral("Are you sure you want to delete this item?"))) return false;
    {
        const BusyNote busy(core_.window, QStringLiteral("updating data..."));
        // Looked up after the question, since the answer may have taken a while and the directory
        // may have changed meanwhile.
        const Resource r = locate_resource(core_, QStringLiteral("item"));
        if (!r.found) {
            // The owner is told it was aborted, so the item stays in memory too.
            ui.show_message(
                UiPort::Box::Warning,
                QStringLiteral("Sorry delete aborted, Agent cannot access Enterprise Path File [") +
                    r.path + u']');
            return false;
        }
        if (r.locked) { // locked since the editor read it
            editor.locked = true;
            ui.show_message(UiPort::Box::Warning,
                            QStringLiteral("Sorry, the current item is locked!"));
            return false;
        }
        QStringList lines = itemlist_;
        // With 10 lines and position 8, only the 2 lines left are removed.
        lines.remove(position, qMin<qsizetype>(4, lines.size() - position));
        // A delete does not turn to the local copy when the shared one is missing or locked; those
        // cases have returned above. The local copy is written only if the lines were read from
        // it.
        write_file(read_local_fallback_ ? local_catalogue() : r.path, lines);
        set_lines(std::move(lines));
        // Must be cleared before the reload below, which would otherwise skip the file.
        unwritten_ = false;
    }
    load_item_catalogue(kNewItem);
    clear_editor();
    return true;
}

void Items::replace_catalogue(const QStringList& lines, bool written) {
    unwritten_ = !written;
    set_lines(lines);
    // The editor's position pointed into the old list, so it is reset along with it.
    show_entry(0);
}

bool Items::load_item(WorkState& ws, const QString& code) {
    // The key is lowered just as set_lines lowers codes. Inner blanks are kept, so they must match
    // one of the two indexed forms.
    const QString key = chop_spaces(code).toLower();
    // The delivery is not part of the catalogue, so ws.item_delivery is left alone here and when
    // an item is found.
    if (key.isEmpty()) {
        ws.item_price.clear();
        ws.item_url.clear();
        ws.item_descript.clear();
        ws.item_qty = QStringLiteral("1");
        return true;
    }
    const auto it = by_code_.constFind(key);
    // Nothing in ws has been changed up to here, which is how a miss keeps the current item's
    // fields.
    if (it == by_code_.constEnd()) return false;
    const qsizetype base = qsizetype(*it) * 4;
    ws.item_price = itemlist_.value(base + 1);
    ws.item_url = itemlist_.value(base + 2);
    // Stays in stored form; item_field decodes it when it is asked for.
    ws.item_descript = itemlist_.value(base + 3);
    ws.item_qty = QStringLiteral("1");
    return true;
}

// With a, b and a again in use, the second a also gives 0. Overrides are set and read through this
// same position, so both uses of an item share one row.
int Items::used_position(const WorkState& ws) {
    const QStringList& l = ws.useitem_list;
    for (qsizetype i = 0; i < l.size(); ++i)
        if (l[i].compare(ws.use_item, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QString Items::item_field(WorkState& ws, const QString& name, bool template_mode) {
    if (ws.use_item.isEmpty()) {
        if (!template_mode)
            report_problem(ws.errors, QStringLiteral("lookup"),
                           QStringLiteral("no item set before looking up [") + name + u']');
        return {};
    }
    const int pos = used_position(ws);
    // A position of -1 is harmless, because value() then gives an empty string and the current
    // item's own value is used. An empty override counts as none.
    auto override_or = [pos](const QStringList& list, const QString& value) {
        const QString o = list.value(pos);
        return o.isEmpty() ? value : o;
    };
    const QString field = name.toLower();
    if (field == QLatin1String("price")) return override_or(ws.useprice_list, ws.item_price);
    // The override comes first, then the delivery last set in this message, then the one from the
    // settings.
    if (field == QLatin1String("delivery"))
        return override_or(ws.usedel_list,
                           ws.item_delivery.isEmpty() ? core_.settings.item_del : ws.item_delivery);
    if (field == QLatin1String("qty")) return override_or(ws.useqty_list, ws.item_qty);
    if (field == QLatin1String("url"))
        return ws.item_url.isEmpty() && core_.settings.item_usealturl ? core_.settings.item_alturl
                                                                      : ws.item_url;
    if (field == QLatin1String("descript"))
        return from_comma_text(ws.item_descript).join(QStringLiteral("\r\n"));
    return {};
}

void Items::use(WorkState& ws, const QString& arg) {
    const QString code = chop_spaces(arg);
    // load_item also returns true for an empty code, but use_item is empty then as well, so both
    // cases end in the report below.
    ws.use_item = load_item(ws, code) ? code.toUpper() : QString();
    // All four lists grow by one row even for an unknown product, which keeps their indexes in
    // step and the numbers of later items unchanged.
    ws.useitem_list << ws.use_item.toLower();
    ws.useprice_list << QString();
    ws.usedel_list << QString();
    ws.useqty_list << QString();
    if (ws.use_item.isEmpty())
        report_problem(ws.errors, QStringLiteral("command"),
                       QStringLiteral("bad or missing product name [") + arg + u']');
}

bool Items::set_override(const WorkState& ws, QStringList& list, const QString& value,
                         int& position) {
    // Without a current item there is no row to set. That counts as success, and the value stays
    // in the WorkState field alone.
    if (ws.use_item.isEmpty()) return true;
    position = used_position(ws);
    // The list is checked by its own size, so an override list shorter than the used-item list is
    // reported instead of being written past its end.
    if (position < 0 || position >= list.size()) return false;
    list[position] = value;
    return true;
}

void Items::newprice(WorkState& ws, const QString& arg) {
    if (ws.item_price.isEmpty()) {
        report_problem(ws.errors, QStringLiteral("command"),
                       QStringLiteral("no item defined, price cannot be set [") + arg + u']');
        return;
    }
    QString price = chop_spaces(arg);
    // "5.00" becomes "$5.00", while "$5.00" stays as it is.
    if (!price.startsWith(u'$')) price.prepend(u'$');
    ws.item_price = price;
    int pos = -1;
    if (!set_override(ws, ws.useprice_list, price, pos)) {
        core_.ui->show_message(UiPort::Box::Error,
                               QStringLiteral("Gobal Error, Invalid price_idx index [") +
                                   QString::number(pos) + QStringLiteral("] "));
        core_.warn(QStringLiteral("Data error [IPX]"));
    }
}

void Items::newdelivery(WorkState& ws, const QString& arg) {
    // Set before the row is looked for, so it also serves as the default for items that have no
    // delivery override.
    ws.item_delivery = chop_spaces(arg);
    int pos = -1;
    if (!set_override(ws, ws.usedel_list, ws.item_delivery, pos)) {
        const QString p = QString::number(pos);
        core_.ui->show_message(UiPort::Box::Error,
                               QStringLiteral("Data Error: Invalid delivery index [") + p +
                                   QStringLiteral("] [GPE1]"));
        core_.warn(QStringLiteral("Error: Data error (invalid del_idx of [") + p +
                   QStringLiteral("]) [GPE1]"));
    }
}

void Items::newqty(WorkState& ws, const QString& arg) {
    // The next load_item puts this field back to "1"; the override in the list is what keeps the
    // quantity for its item.
    ws.item_qty = chop_spaces(arg);
    int pos = -1;
    if (!set_override(ws, ws.useqty_list, ws.item_qty, pos)) {
        const QString p = QString::number(pos);
        core_.ui->show_message(UiPort::Box::Error,
                               QStringLiteral("Data Error: Invalid qty. index [") + p +
                                   QStringLiteral("] [GPE2]"));
        core_.warn(QStringLiteral("Error: Data error (invalid price_idx of [") + p +
                   QStringLiteral("]) [GPE2]"));
    }
}

QStringList Items::from_comma_text(const QString& text) {
    // Quoted entries keep blanks and commas (a doubled quote is one quote); bare entries end at
    // a comma or a blank, as the catalogue's writers have always produced them.
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Text of white space alone ends here and gives no lines at all.
    while (i < n && is_white(text[i]))
        ++i;
    while (i < n) {
        QString entry;
        if (text[i] == u'"') {
            ++i;
            // The text "say ""hi""" in its outer quotes gives say "hi". If the closing quote is
            // missing, the entry runs to the end of the text.
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text[i++];
            }
        } else {
            const qsizetype start = i;
            // The entry can be empty only when a comma stands here, and that comma is consumed
            // below, so each round moves forward: ",a" gives an empty line and then "a".
            while (i < n && !is_white(text[i]) && text[i] != u',')
                ++i;
            entry = text.mid(start, i - start);
        }
        out << entry;
        // White space alone also separates entries, so the bare text "a b" gives two lines.
        while (i < n && is_white(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            if (i + 1 == n) out << QString(); // a final comma closes an empty last line
            ++i;
            while (i < n && is_white(text[i]))
                ++i;
        }
    }
    return out;
}

QString Items::to_comma_text(const QStringList& lines) {
    // Joined plainly, one empty line would look the same as no lines; the pair of quotes reads
    // back as one empty line.
    if (lines.size() == 1 && lines[0].isEmpty()) return QStringLiteral("\"\"");
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        bool quote = false;
        // These are the characters at which from_comma_text would end or misread a bare entry.
        for (QChar c : line)
            if (is_white(c) || c == u'"' || c == u',') quote = true;
        if (!quote) {
            out << line;
            continue;
        }
        QString q = line;
        // Inner quotes are doubled before the outer pair is added, so the outer pair stays single:
        // 5" pipe is stored as "5"" pipe".
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out << u'"' + q + u'"';
    }
    return out.join(u',');
}

} // namespace orv
