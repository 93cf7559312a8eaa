/*
 * Keeps the variables file as a list of lines and derives from it the table of defaults, the pick
 * lists and a name index. load_variables and save_variable replace the lines and then call
 * rebuild, which has to follow each change because lookups combine the index with the lines.
 * Values given by a message live in its WorkState, so substitution looks there first and falls
 * back to the default held here.
 */
#include "lang/variables.h"

#include "core/files.h"
#include "core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv {

const QString kVariablesHeader = QStringLiteral("Orvane variables - do not manually edit");
const QString kVariablesLockedSign = QStringLiteral("Variable is locked and cannot be edited");
const QString kVariablesSharedNote =
    QStringLiteral("Important Note: Variable names are shared by all assistants");

namespace {

constexpr int kDefaultCount = 200;
constexpr QLatin1StringView kLockMark("ov_secure");

// Line indexes (0-based) of variable n's three lines; line 0 is the header.
qsizetype label_line(int n) {
    // Variable 2, for example, has its label line at index 7, its description at 8 and its default
    // at 9.
    return 3 * qsizetype(n) + 1;
}

QString line_at(const QStringList& lines, qsizetype i) {
    // A file may end in the middle of its last variable; the lines it lacks read as empty.
    return i < lines.size() ? lines[i] : QString();
}

} // namespace

Variables::Variables(Core& core) : core_(core) {}

QString Variables::variables_file_path() const {
    const QString& shared_dir = core_.settings.task_path;
    if (!shared_dir.isEmpty()) {
        const QString shared = QDir(shared_dir).filePath(QStringLiteral("vars.ovc"));
        if (QFileInfo(shared).isFile()) return shared;
    }
    return local_variables_file();
}

QString Variables::local_variables_file() const {
    return core_.home.file(QStringLiteral("tasks/vars.ovc"));
}

bool Variables::create_default_variables() {
    const QString path = local_variables_file();
    if (QFile::exists(path)) return false;
    QStringList lines;
    // One header line and three lines per variable, 601 in all.
    lines.reserve(1 + 3 * kDefaultCount);
    lines.append(kVariablesHeader);
    for (int n = 0; n < kDefaultCount; ++n) {
        const QString name = QStringLiteral("var") + QString::number(n);
        lines.append(name + u'=' + name);
        lines.append(QStringLiteral("undefined"));
        lines.append(QString());
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    write_lines(path, lines);
    return true;
}

void Variables::load_variables() {
    const QString path = variables_file_path();
    // Defaults are created only when the local file is the one to be read, so a shared file in use
    // leaves the data home untouched.
    if (path == local_variables_file()) create_default_variables();
    QStringList lines;
    if (!read_lines(path, lines)) lines.clear();
    var_data_ = lines;
    locked_ = !var_data_.isEmpty() && var_data_.first().startsWith(kLockMark);
    rebuild();
}

void Variables::rebuild() {
    // The last variable counts as soon as its label line exists: 5 lines give (5 + 1) / 3 = 2
    // variables, the second with a label only. This keeps label_line(n) inside var_data_ for every
    // n below the count, which the unchecked indexing elsewhere relies on.
    const int n_vars = var_data_.size() <= 1 ? 0 : static_cast<int>((var_data_.size() + 1) / 3);
    table_.assign(static_cast<size_t>(n_vars), Xvar{});
    var_combo_.clear();
    var_list_.clear();
    by_name_.clear();
    by_name_.reserve(2 * n_vars);
    for (int n = 0; n < n_vars; ++n) {
        const QString& line = var_data_[label_line(n)];
        table_[static_cast<size_t>(n)].default_value = line_at(var_data_, label_line(n) + 2);
        var_combo_.append(line);
        const QString label = GL(line);
        var_list_.append(label);
        // An empty name would make "[]" a variable reference.
        for (const QString& name : {label, GR(line)}) {
            if (name.isEmpty()) continue;
            const QString key = name.toCaseFolded();
            if (!by_name_.contains(key)) by_name_.insert(key, n); // the earliest variable wins
        }
    }
}

int Variables::system_number(const QString& system_name) {
    if (system_name.size() <= 3 ||
        !system_name.startsWith(QLatin1StringView("var"), Qt::CaseInsensitive))
        return -1;
    const QStringView digits = QStringView(system_name).mid(3);
    // Checked by hand because toInt would also take a sign. With digits only, ok can still be
    // false when the number overflows an int.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') return -1;
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : -1;
}

std::optional<VarRef> Variables::find_variable(const QString& word) const {
    const auto it = by_name_.constFind(word.toCaseFolded());
    if (it == by_name_.constEnd()) return std::nullopt;
    const QString sys = GR(var_data_[label_line(it.value())]);
    const int n = system_number(sys);
    if (n < 0) return std::nullopt;
    // The number comes from the system name, not from the position in the file, and may lie beyond
    // the table; set_variable and lookup_variable check the range themselves.
    return VarRef{n, sys};
}

void Variables::set_variable(WorkState& ws, int n, const QString& text) const {
    if (n < 0 || n >= count()) return;
    // The list grows only as far as needed, padded with empty strings. Empty means "not given" to
    // substitute_variable, so storing a blank text brings the default back.
    while (ws.var_values.size() <= n)
        ws.var_values.append(QString());
    ws.var_values[n] = StripTail(text);
}

bool Variables::substitute_variable(const WorkState& ws, QString& token) const {
    const QString incoming = token;
    QString name = token;
    // The first and last characters are dropped without a look at the last one: "[city]" gives
    // "city". A lone "[" gives an empty name and is refused below.
    if (token.startsWith(u'['))
        name = token.size() >= 2 ? token.mid(1, token.size() - 2) : QString();
    if (name.isEmpty()) return false;

    const auto it = by_name_.constFind(name.toCaseFolded());
    if (it == by_name_.constEnd()) return false;

    const bool popups = core_.settings.support_popupmsgs;
    const int n = system_number(GR(var_data_[label_line(it.value())]));
    if (n < 0) {
        if (popups)
            core_.ui->show_message(
                UiPort::Box::Error,
                QStringLiteral("Error, invalid var data [missing system label]"));
        token = incoming;
        return false;
    }
    if (n >= count()) {
        if (popups)
            core_.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Warning, out of limit var detected, var will be ignored"));
        token = incoming;
        return false;
    }
    // value(n) yields an empty string past the end of the list, which covers variables this
    // message has not set.
    const QString value = ws.var_values.value(n);
    token = value.isEmpty() ? table_[static_cast<size_t>(n)].default_value : value;
    // With blanking on, an empty result becomes a blank to fill in, the token as it came in front:
    // "[city]" turns into "[city]:_______________ ".
    if (token.isEmpty() && core_.settings.support_blanking)
        token = incoming + QStringLiteral(":_______________ ");
    return true;
}

bool Variables::lookup_variable(int n, QString& label, QString& description,
                                QString& default_value) const {
    if (n < 0 || n >= count()) return false;
    label = GL(var_data_[label_line(n)]);
    description = line_at(var_data_, label_line(n) + 1);
    default_value = table_[static_cast<size_t>(n)].default_value;
    return true;
}

std::optional<VarEntry> Variables::editor_pick(int index) const {
    if (index < 0 || index >= count()) return std::nullopt;
    const QString& line = var_data_[label_line(index)];
    return VarEntry{index, GL(line), GR(line), line_at(var_data_, label_line(index) + 1),
                    line_at(var_data_, label_line(index) + 2)};
}

bool Variables::save_variable(int n, const QString& label, const QString& description,
                              const QString& default_value) {
    if (locked_ || n < 0 || n >= count()) return false;
    QStringList lines = var_data_;
    // Completes a last variable that the file cut short, so that the three assignments below stay
    // in range.
    while (lines.size() < label_line(n) + 3)
        lines.append(QString());
    // Each field must stay on one line: a line break inside it would shift every later variable
    // off its three-line grid at the next load. The system name is taken from the old line, since
    // values are stored under its number.
    lines[label_line(n)] = one_line(label) + u'=' + GR(lines[label_line(n)]);
    lines[label_line(n) + 1] = one_line(description);
    lines[label_line(n) + 2] = one_line(default_value);

    const QString path = local_variables_file();
    QDir().mkpath(QFileInfo(path).absolutePath());
    write_lines(path, lines);
    var_data_ = std::move(lines);
    // The table, the pick lists and the name index still describe the old lines until this runs.
    rebuild();
    return true;
}

} // namespace orv
