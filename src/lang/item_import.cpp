/*
 * Turns the text of a delimited data file into a flat list of fields, cuts that list into records
 * of fixed length and replaces the item catalogue with them. open_file keeps the raw text, prepare
 * derives the field list and two fault flags from it, and import_items acts on those flags, so a
 * file must be opened before an import can do anything. The record layout lives in the settings as
 * text, where pick writes it and typical_record and import_items parse it again. The import writes
 * the old catalogue to a backup first, which restore_backup can bring back.
 */
#include "lang/item_import.h"

#include "core/ini.h"
#include "core/text.h"

#include <QDir>
#include <QFileInfo>

namespace orv {
namespace {

// An index past the end counts as no digit, so thousands_comma can look four characters ahead
// without checking the length itself.
bool is_digit(const QString& s, qsizetype i) {
    return i < s.size() && s[i].isDigit();
}

// A comma followed by exactly three digits groups thousands ("$1,250.00"); any other comma
// after a price ends it.
bool thousands_comma(const QString& s, qsizetype comma) {
    // The fourth test rejects longer digit runs: in "$1,250" the comma groups thousands, in
    // "$1,2500" it ends the price.
    return is_digit(s, comma + 1) && is_digit(s, comma + 2) && is_digit(s, comma + 3) &&
           !is_digit(s, comma + 4);
}

bool is_line_break(QChar c) {
    return c == u'\r' || c == u'\n';
}

bool is_blank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Layout values: whole numbers from 0; an empty box counts as 0.
bool layout_number(const QString& text, int& out) {
    // Surrounding blanks are ignored. "12" gives 12, while "-1" and "abc" return false; out may
    // have been overwritten by then, so callers must not use it after a failure.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        out = 0;
        return true;
    }
    bool ok = false;
    out = t.toInt(&ok);
    return ok && out >= 0;
}

// The description in double quotes; one that spans lines keeps them as comma-text lines, and a
// quote inside is doubled, so the catalogue reads it back as it was.
QString quoted_description(const QString& field) {
    QStringList lines = split_lines(field);
    // An empty description still has to yield one entry, so that it comes out as a pair of quotes
    // and the record keeps its fourth line.
    if (lines.isEmpty()) lines << QString();
    for (QString& l : lines) {
        l.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        l = u'"' + l + u'"';
    }
    return lines.join(u',');
}

} // namespace

const QString ItemImport::kImportingHint =
    QStringLiteral("Now importing your item data... please wait!");

ItemImport::ItemImport(Core& core, Items& items) : core_(core), items_(items) {}

QString ItemImport::hint_for(Mark mark) {
    switch (mark) {
    case Mark::Record:
        return QStringLiteral("Hint: Use Shift+Click to select a single item record.");
    case Mark::Header:
        return QStringLiteral("Hint: Click on the last line of data header.");
    case Mark::Footer:
        return QStringLiteral("Hint: Click on first line of data footer.");
    case Mark::Item:
        return QStringLiteral("Hint: Click on item name/ part #.");
    case Mark::Price:
        return QStringLiteral("Hint: Click on item price.");
    case Mark::Url:
        return QStringLiteral("Hint: Click on item URL.");
    case Mark::Descript:
        return QStringLiteral("Hint: Click on item descritption.");
    case Mark::None:
        break;
    }
    return {};
}

// A failed read returns before any member is touched, so the file opened earlier stays usable. A
// layout that is not numeric does not make this fail: prepare ignores the result of
// typical_record, which shows its own warning.
bool ItemImport::open_file(const QString& path) {
    QString text;
    if (!read_text_file(path, text)) {
        core_.ui->show_message(UiPort::Box::Warning,
                               QStringLiteral("Warning - could not read the import file [") + path +
                                   u']');
        return false;
    }
    raw_ = text;
    file_name = QFileInfo(path).fileName();
    done = false;
    prepare();
    return true;
}

// Works from raw_, never from import_working, so it can be repeated after a switch changes without
// quoting text that is already quoted. The counts are cleared here as well because quote_fields
// does not run when quoting is off.
void ItemImport::prepare() {
    fixed_count = items_count = 0;
    import_working = import_withquotes ? quote_fields(raw_) : raw_;
    // A zero character marks the file as binary. It is only noted here; the fields are still
    // listed, and import_items is what refuses the file.
    binary_ = raw_.contains(QChar(0));
    importlist = read_fields(import_working, &malformed_quote_);
    typical_record();
}

QString ItemImport::quote_fields(const QString& text) {
    emit core_.window.wait_shown(QStringLiteral("formatting data..."));
    fixed_count = items_count = 0;
    QString out;
    out.reserve(text.size() + text.size() / 4 + 1);
    // Only the opening quote is written here. Each separator then closes one field and opens the
    // next, so the last field stays unclosed; read_fields accepts that because no comma or line
    // break is left inside it.
    out += u'"';
    // Only a final line break is left out: a last character that is data is kept.
    qsizetype end = text.size();
    if (end > 0 && is_line_break(text[end - 1])) --end;
    bool in_price = false;
    for (qsizetype i = 0; i < end; ++i) {
        QChar c = text[i];
        // Quotes already in the text are dropped because every field gets new ones. Dropping the
        // carriage return makes a CR LF pair count as one separator.
        if (c == u'"' || c == u'\r') continue;
        // Remembered before c is overwritten with a comma: without it, "$1" at a line end followed
        // by a line starting "250" would pass as a thousands comma and merge into "$1250".
        const bool from_line_feed = c == u'\n';
        if (from_line_feed) c = u',';
        if (c == u'$' && import_fixcomma) {
            in_price = true;
        } else if (c == u',') {
            // With the price switch on, "$1,250.00,Blue" loses its first comma and splits at the
            // second, giving "$1250.00" and "Blue". Each dropped comma is counted, so "$1,250,000"
            // adds 2 to fixed_count.
            if (in_price && !from_line_feed && thousands_comma(text, i)) {
                ++fixed_count;
                continue;
            }
            in_price = false;
            out += QStringLiteral("\",\"");
            ++items_count;
            continue;
        }
        out += c;
    }
    emit core_.window.wait_hidden();
    return out;
}

QStringList ItemImport::read_fields(const QString& text, bool* open_quote) {
    if (open_quote) *open_quote = false;
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Leading blanks are skipped first so that a quote after them still opens a quoted field.
        // Blanks inside the quotes are kept, while unquoted fields are trimmed.
        while (i < n && is_blank(text[i]))
            ++i;
        QString field;
        if (i < n && text[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'"') {
                    // The doubled quote has to be tested before the closing one, or "5"" pipe"
                    // would end after the 5.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += text[i++];
            }
            // A quote left open at the end of the text is tolerated as long as the field swallowed
            // no separator, since the field count is then still right.
            if (!closed && open_quote &&
                (field.contains(u',') || field.contains(u'\r') || field.contains(u'\n')))
                *open_quote = true;
            // Text between the closing quote and the next field end belongs to the field.
            const qsizetype start = i;
            while (i < n && text[i] != u',' && !is_line_break(text[i]))
                ++i;
            field += QStringView(text).mid(start, i - start).trimmed();
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',' && !is_line_break(text[i]))
                ++i;
            field = QStringView(text).mid(start, i - start).trimmed().toString();
        }
        out << field;
        if (i >= n) break;
        const QChar sep = text[i];
        // CR LF is stepped over as one separator. Two line breaks in a row do produce an empty
        // field, which counts towards the record length.
        if (sep == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        ++i;
        // A final comma closes an empty last field; a final line break closes nothing.
        if (i >= n && sep == u',') out << QString();
    }
    return out;
}

bool ItemImport::typical_record() {
    int length = 0, header = 0;
    if (!layout_number(core_.settings.import_length, length) ||
        !layout_number(core_.settings.import_header, header)) {
        core_.ui->show_message(
            UiPort::Box::Warning,
            QStringLiteral("Warning - Non number values entered in one or more import fields"));
        return false;
    }
    // The header value is the index of the last header field, so records begin one later: header 4
    // and length 3 show fields 5, 6 and 7. Even header 0 skips field 0. Widening before the
    // addition keeps the largest int from overflowing.
    reclist = importlist.mid(qsizetype(header) + 1, length);
    record_label = QStringLiteral("Typical record in ") + file_name;
    return true;
}

void ItemImport::set_mark(Mark m) {
    mark = m;
    hint = hint_for(m);
}

void ItemImport::pick(int index, int selected) {
    const QString n = QString::number(index);
    // Takes a pointer to the settings member, so every mark stores its value through the same
    // store change.
    const auto set = [this](QString Settings::*field, const QString& value) {
        core_.store.change([&](Settings& s) { s.*field = value; });
    };
    // The first switch handles the marks that refer to the whole file and refreshes the typical
    // record after a change. The remaining marks fall through to the check against reclist,
    // because their index counts from the start of a record.
    switch (mark) {
    case Mark::Record:
        set(&Settings::import_length, QString::number(qMax(selected, 0)));
        typical_record();
        return;
    case Mark::Header:
    case Mark::Footer:
        if (index < 0 || index >= importlist.size()) return;
        set(mark == Mark::Header ? &Settings::import_header : &Settings::import_footer, n);
        typical_record();
        return;
    case Mark::None:
        return;
    default:
        break;
    }
    if (index < 0 || index >= reclist.size()) return;
    switch (mark) {
    case Mark::Item:
        set(&Settings::import_itemidx, n);
        // Marking a field also switches it on, so a position the owner has just chosen is not
        // imported as empty.
        use_item = true;
        break;
    case Mark::Price:
        set(&Settings::import_priceidx, n);
        use_price = true;
        break;
    case Mark::Url:
        set(&Settings::import_urlidx, n);
        use_url = true;
        break;
    default:
        set(&Settings::import_desidx, n);
        use_descript = true;
        break;
    }
}

// Stops at the first value that does not parse and leaves the later members at their defaults, so
// the layout is usable only when this returns true.
bool ItemImport::read_layout(Layout& l) const {
    const Settings& s = core_.settings;
    return layout_number(s.import_length, l.length) && layout_number(s.import_header, l.header) &&
           layout_number(s.import_footer, l.footer) && layout_number(s.import_itemidx, l.item) &&
           layout_number(s.import_priceidx, l.price) && layout_number(s.import_urlidx, l.url) &&
           layout_number(s.import_desidx, l.descript);
}

void ItemImport::save_layout(const Layout& l) {
    const Settings& s = core_.settings;
    const std::pair<const char*, QString Settings::*> keys[] = {
        {"length", &Settings::import_length},     {"header", &Settings::import_header},
        {"footer", &Settings::import_footer},     {"itemidx", &Settings::import_itemidx},
        {"priceidx", &Settings::import_priceidx}, {"URLidx", &Settings::import_urlidx},
        {"desidx", &Settings::import_desidx},
    };
    // Same order as keys above, since the two arrays are paired by index. The values are the
    // parsed numbers, so an empty box is stored as "0".
    const int values[] = {l.length, l.header, l.footer, l.item, l.price, l.url, l.descript};
    core_.store.change([&](Settings& changed) {
        for (size_t i = 0; i < std::size(keys); ++i)
            changed.*keys[i].second = QString::number(values[i]);
    });

    // The layout belongs to the main Assistant's file; a home without one gets it with the next
    // settings save, not a file of its own here.
    const QStringList found =
        QDir(core_.home.path()).entryList({QStringLiteral("0A5.adf")}, QDir::Files);
    QString name;
    // Compares without regard to case and keeps the spelling found on disk, which the path needs
    // where file names are case-sensitive.
    for (const QString& f : found)
        if (f.compare(QStringLiteral("0A5.adf"), Qt::CaseInsensitive) == 0) name = f;
    if (name.isEmpty()) return;
    const QString path = core_.home.file(name);
    IniFile ini;
    ini.load(path);
    for (size_t i = 0; i < std::size(keys); ++i)
        ini.set(QStringLiteral("IDF"), QLatin1String(keys[i].first), s.*keys[i].second);
    // A failed write is only warned about and traced. The settings already hold the layout, and
    // the import goes on.
    try {
        ini.save(path);
    } catch (const FileError& e) {
        const QString line = QStringLiteral("Warning: Could not save the import layout to [") +
                             e.path() + QStringLiteral("] [IM_e4]");
        core_.warn(line);
        core_.trace(line);
    }
}

// Replaces the hint that the import is running with the reason it stopped. It does not end the
// import; each caller has to return 0 itself.
void ItemImport::fail(const QString& reason, const QString& warning_line) {
    hint = reason;
    core_.handled_failure(reason, warning_line, warning_line);
}

int ItemImport::import_items() {
    done = false;
    if (importlist.isEmpty()) return 0;
    Layout l;
    if (!read_layout(l)) {
        core_.ui->show_message(
            UiPort::Box::Warning,
            QStringLiteral("Warning - Non number values entered in one or more import fields"));
        return 0;
    }
    // A zero length must stop here: the record loop below advances by the length and would never
    // end.
    if (l.length == 0) return 0;
    hint = kImportingHint;
    core_.ui->process_events();

    // The whole file is checked before anything is replaced: a file that does not fit the layout
    // would fill the catalogue with shifted fields.
    const qsizetype fields = importlist.size();
    // Positions count from 0 within a record, so with length 3 the highest valid one is 2.
    // Unticked fields are not checked because their positions are never read.
    const bool position_outside =
        (use_item && l.item >= l.length) || (use_price && l.price >= l.length) ||
        (use_url && l.url >= l.length) || (use_descript && l.descript >= l.length);
    QString reason;
    if (binary_)
        reason = QStringLiteral("the file is not a text file");
    else if (malformed_quote_)
        reason = QStringLiteral("a quoted field is never closed");
    else if (position_outside)
        reason = QStringLiteral("a field position lies outside the record length");
    else if (l.footer > fields)
        reason = QStringLiteral("the footer lies past the end of the data");

    QStringList lines;
    int records = 0;
    if (reason.isEmpty()) {
        // The footer value is the index of the first footer field and so the exclusive end; 0
        // means there is no footer. With header 2, length 3 and 10 fields, records start at 3 and
        // 6, and the incomplete rest at 9 is left out. A footer of 8 would leave only the first.
        const qsizetype end = l.footer == 0 ? fields : l.footer;
        for (qsizetype start = qsizetype(l.header) + 1; start + l.length <= end;
             start += l.length) {
            auto field = [&](bool used, int at) {
                return used ? importlist[start + at] : QString();
            };
            // Every record adds exactly four entries in this order, with unticked fields as empty
            // text, so the entries stay aligned from one item to the next.
            lines << one_line(field(use_item, l.item)) << one_line(field(use_price, l.price))
                  << one_line(field(use_url, l.url))
                  << quoted_description(field(use_descript, l.descript));
            ++records;
        }
        if (records == 0) reason = QStringLiteral("no complete item record was found");
    }
    // Saved before the outcome is examined, so a rejected file still leaves its layout stored for
    // the next attempt.
    save_layout(l);
    if (!reason.isEmpty()) {
        fail(QStringLiteral("Import aborted - ") + reason +
                 QStringLiteral(", your item data has not been changed."),
             QStringLiteral("Error: Item import aborted, ") + reason + QStringLiteral(" [") +
                 file_name + QStringLiteral("] [IM_e1]"));
        return 0;
    }

    // The old catalogue and its unwritten state are taken before anything is replaced; both are
    // needed to undo a failed write further down.
    const QStringList previous = items_.itemlist();
    const bool previous_unwritten = items_.unwritten();
    try {
        // The backup comes before the catalogue is touched, so a failure here can simply return
        // with the items as they were.
        items_.write_file(items_.backup_path(), previous);
    } catch (const FileError& e) {
        fail(QStringLiteral("Import aborted - the backup could not be written, your item data has "
                            "not been changed."),
             QStringLiteral("Error: Could not write the item backup [") + e.path() +
                 QStringLiteral("], import aborted [IM_e2]"));
        return 0;
    }
    items_.replace_catalogue(lines, false);
    const QString target = items_.write_target();
    try {
        items_.write_file(target, lines);
    } catch (const FileError& e) {
        QStringList back;
        // The backup just written is read back, with the copy in memory as the fallback. The
        // catalogue also regains its earlier written or unwritten state.
        if (!read_lines(items_.backup_path(), back)) back = previous;
        items_.replace_catalogue(back, !previous_unwritten);
        fail(QStringLiteral(
                 "Import aborted - the item data could not be written, your previous item data has "
                 "been reloaded."),
             QStringLiteral("Error: Could not write the item catalogue [") + e.path() +
                 QStringLiteral("], previous item data reloaded [IM_e3]"));
        return 0;
    }
    // Passing true marks the catalogue as written, which holds only now that write_file has
    // succeeded; the call before the write passed false.
    items_.replace_catalogue(lines, true);
    items_.load_item_catalogue(Items::kNewItem);
    hint = QStringLiteral("Import process completed, ") + QString::number(records) +
           QStringLiteral(" items added");
    done = true;
    return records;
}

// Leaves the catalogue alone when the backup cannot be read or holds nothing but empty lines.
// Otherwise the lines replace it in memory and are marked as not yet written.
bool ItemImport::restore_backup() {
    QStringList lines;
    const bool read = read_lines(items_.backup_path(), lines);
    bool any = false;
    for (const QString& line : lines)
        if (!line.isEmpty()) any = true;
    // An empty backup is the first start's placeholder: taking it would empty the catalogue.
    if (!read || !any) {
        core_.ui->show_message(UiPort::Box::Warning,
                               QStringLiteral("Sorry - there is no previous item data to reload."));
        return false;
    }
    items_.replace_catalogue(lines, false);
    core_.ui->show_message(UiPort::Box::Info,
                           QStringLiteral("Your previous item data has been reloaded."));
    done = true;
    return true;
}

} // namespace orv
