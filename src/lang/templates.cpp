/*
 * Walks the lines of an HTML template for words that start with "##", replacing those that match a
 * company setting and collecting the others as variables to be answered. begin or open_stored
 * fills template_data and runs the first search; after that select, a value and update_value
 * replace one variable at a time, and save stores the lines. These steps share the public fields,
 * and a search clears the current selection, so a value has to be written before the next search
 * runs.
 */
#include "lang/templates.h"

#include "core/protected_file.h"
#include "core/text.h"

#include <QFileInfo>

namespace orv {
namespace {

const QString kMarker = QStringLiteral("##");

// Besides the end of the line, only these three characters close a word, which suits variables in
// plain text, in a quoted attribute and in front of a tag. Any other character, such as a tab or a
// comma, stays part of the word.
bool ends_word(QChar c) {
    return c == u' ' || c == u'"' || c == u'<';
}

// The part after "##x_", and for an image the size it may end with in brackets.
void split_variable(const QString& variable, QString& name, QString& size) {
    // The marker, the kind letter and the underscore are dropped by position, unchecked.
    // "##i_photo(120x80)" gives "photo(120x80)" first, then the name "photo" and the size
    // "120x80"; without a closing bracket at the end the size stays empty.
    name = variable.mid(4);
    size.clear();
    const qsizetype open = name.lastIndexOf(u'(');
    if (open >= 0 && name.endsWith(u')')) {
        size = name.mid(open + 1, name.size() - open - 2);
        name.truncate(open);
    }
}

} // namespace

TemplateImport::TemplateImport(Core& core, ProtectedFiles& files) : core_(core), files_(files) {}

bool TemplateImport::placeholder(const Settings& s, const QString& word, QString& value) {
    struct Row {
        const char* word;
        const char* prefix;
        QString Settings::*field;
    };
    static const Row rows[] = {
        {"##t_company", "", &Settings::Co_name},
        {"##t_address1", "", &Settings::co_address1},
        {"##t_address2", "", &Settings::co_address2},
        {"##t_city", "", &Settings::co_city},
        {"##t_state", "", &Settings::co_state},
        {"##t_country", "", &Settings::co_country},
        {"##t_zip", "", &Settings::co_zip},
        {"##t_phone", "", &Settings::co_phone},
        {"##t_fax", "", &Settings::co_fax},
        {"##t_email", "", &Settings::co_email},
        {"##l_email", "mailto:", &Settings::co_email},
        {"##l_website", "http://", &Settings::co_web},
        {"##i_logo", "http://", &Settings::co_logo},
    };
    // The whole word has to match. An empty setting still counts as a match, so its placeholder
    // becomes the bare prefix or nothing and is not listed as a variable.
    for (const Row& r : rows) {
        if (word.compare(QLatin1String(r.word), Qt::CaseInsensitive) != 0) continue;
        value = QLatin1String(r.prefix) + s.*r.field;
        return true;
    }
    return false;
}

QString TemplateImport::variable_kind(const QString& variable) {
    // A word of two characters or fewer has no kind letter; the null character then falls through
    // to "Unknown".
    const QChar k = variable.size() > 2 ? variable[2].toLower() : QChar();
    if (k == u't') return QStringLiteral("Text");
    if (k == u'i') return QStringLiteral("Image");
    if (k == u'l') return QStringLiteral("Link");
    return QStringLiteral("Unknown");
}

QString TemplateImport::variable_help(const QString& variable) {
    QString name, size;
    split_variable(variable, name, size);
    const QString kind = variable_kind(variable);
    const QString head = QStringLiteral("Variable ") + variable;
    if (kind == QLatin1String("Text"))
        return head + QStringLiteral(" is a text variable, please enter the text that describes ") +
               name + QStringLiteral(" ") + QStringLiteral(" in the Variable Value field above.");
    if (kind == QLatin1String("Image"))
        return head +
               QStringLiteral(
                   " is a link to an image file located on the internet, please enter the URL (web "
                   "address) for the ") +
               name + QStringLiteral(" ") +
               QStringLiteral("image in the Variable Value field above. Note, the size of this "
                              "image must be ") +
               size + QStringLiteral(" ") + QStringLiteral("(height x width)");
    if (kind == QLatin1String("Link"))
        return head +
               QStringLiteral(
                   " is a link to web page or email address, please enter the link for the ") +
               name + QStringLiteral(" ") +
               QStringLiteral("image in the Variable Value field above.");
    return {};
}

QString TemplateImport::scan_line(const QString& line, qsizetype from, bool write) {
    // Text before `from` is copied unexamined, so the caller must pass the position of the first
    // word that matters.
    QString out = line.left(from);
    const qsizetype n = line.size();
    qsizetype i = from;
    while (i < n) {
        const qsizetype at = line.indexOf(kMarker, i);
        if (at < 0) {
            out += QStringView(line).mid(i);
            break;
        }
        out += QStringView(line).mid(i, at - i);
        qsizetype end = at + kMarker.size();
        while (end < n && !ends_word(line[end]))
            ++end;
        const QString word = line.mid(at, end - at);
        QString filled;
        // Company placeholders are tried first in both modes, so they get filled even during a
        // write and cannot be taken for the selected variable. The comparison with `selected` is
        // exact, which makes two spellings that differ in case two variables.
        if (placeholder(core_.settings, word, filled)) {
            out += filled;
        } else if (write && word == selected) {
            out += value;
        } else {
            out += word;
            if (!write && !variables.contains(word)) variables << word;
        }
        // Continues behind the original word, not in the inserted text, so a value that itself
        // contains "##" cannot make this loop run on; a later search will see it.
        i = end;
    }
    return out;
}

void TemplateImport::scan_template(const QString& mode) {
    const bool write = mode == QLatin1String("write");
    if (!write) {
        variables.clear();
        selected.clear();
        value.clear();
        kind.clear();
        help.clear();
    }
    if (write && selected.isEmpty()) return;
    // A write visits only lines that contain the selected variable. The hit may be the start of a
    // longer word, as "##t_name" is in "##t_name2"; scan_line compares whole words and leaves the
    // longer one alone.
    const QString& trigger = write ? selected : kMarker;
    for (QString& line : template_data) {
        const qsizetype at = line.indexOf(trigger);
        if (at >= 0) line = scan_line(line, at, write);
    }
}

void TemplateImport::select(const QString& variable) {
    selected = variable;
    kind = variable_kind(variable);
    help = variable_help(variable);
    // Setting the value here discards whatever was typed for the previous variable, so a caller
    // has to assign its own value after select, as fill does.
    value = kind == QLatin1String("Image") ? QStringLiteral("http://") : QString();
}

void TemplateImport::update_value() {
    // The write must come first: the search empties `selected` and `value`, and a write without a
    // selection does nothing.
    scan_template(QStringLiteral("write"));
    scan_template(QStringLiteral("search"));
}

void TemplateImport::fill(const QMap<QString, QString>& answers) {
    // Answers go in by key order, and each is checked against the list rebuilt after the one
    // before it. One update replaces every occurrence of the variable, so a single pass over the
    // answers is enough.
    for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
        if (!variables.contains(it.key())) continue;
        select(it.key());
        value = it.value();
        update_value();
    }
}

TemplateImport::Step TemplateImport::begin(const QString& path) {
    template_name = path;
    const QString file = QFileInfo(path).fileName();
    save_name = QStringLiteral("edited_") + file;
    QString text;
    if (!read_text_file(path, text)) {
        // The import itself reports the file it cannot open.
        QString problems;
        files_.import_protected_file(path, problems);
        return Step::Failed;
    }
    template_data = split_lines(text);
    // Kept from before the scan, so that the comparison below can tell whether any placeholder was
    // filled in.
    const QStringList picked = template_data;
    scan_template(QStringLiteral("search"));
    if (core_.settings.support_popupmsgs)
        core_.ui->show_message(UiPort::Box::Info, QStringLiteral("Template vars: ") +
                                                      variables.join(QStringLiteral("\r\n")));
    if (!variables.isEmpty()) {
        core_.ui->show_message(
            UiPort::Box::Info,
            QStringLiteral("Note: This template requires some variables to be filled in."));
        return Step::NeedsValues;
    }
    QString problems; // the owner is told in the warning log and the box
    // No variables are left here, so equal lines mean the scan changed nothing and the picked file
    // can be imported directly.
    if (template_data == picked) {
        files_.import_protected_file(path, problems);
    } else {
        // Stored as picked, the company placeholders would reach every recipient unfilled: the
        // filled copy goes in under the picked name instead.
        const QString filled = core_.home.file(QStringLiteral("create/")) + file;
        write_lines(filled, template_data);
        files_.import_protected_file(filled, problems);
    }
    return Step::Stored;
}

bool TemplateImport::open_stored(const QString& template_name_in) {
    // The extension is added only to a name without a dot: "Invoice" becomes "invoice.ovc", while
    // "Invoice.HTM" becomes "invoice.htm".
    QString name = StripTail(template_name_in).toLower();
    if (!name.contains(u'.')) name += QStringLiteral(".ovc");
    QString problems;
    if (!files_.open_html_template(name, problems)) return false;
    QString text;
    if (!read_text_file(files_.template_working_copy(), text)) return false;
    template_data = split_lines(text);
    template_name = name;
    save_name = QFileInfo(name).fileName();
    scan_template(QStringLiteral("search"));
    return true;
}

bool TemplateImport::save() {
    // Only template_data is stored. A value still waiting in `value` is left out until
    // update_value has written it into the lines.
    const QString plain = core_.home.file(QStringLiteral("create/")) + save_name;
    write_lines(plain, template_data);
    QString problems;
    files_.import_protected_file(plain, problems);
    return problems.isEmpty();
}

} // namespace orv
