#include "core/ini.h"

#include "core/files.h"

#include <QSet>

#include <vector>

namespace orv {
namespace {

// The name of a "[name]" line, or nullopt for any other line.
std::optional<QStringView> section_name(QStringView line) {
    line = line.trimmed();
    if (line.size() < 2 || line.front() != u'[') return std::nullopt;
    const qsizetype close = line.indexOf(u']');
    if (close < 0) return std::nullopt;
    return line.mid(1, close - 1).trimmed();
}

// The key of a "key=value" line, or an empty view.
QStringView key_of(QStringView line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QStringView() : line.left(eq).trimmed();
}

QString key_line(const QString& key, const QString& value) {
    // A line break in a value would start a new line of the file: keep values on one line.
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    // Reading drops blanks and one pair of quotes around a value: a value that has either keeps
    // them inside one more pair, which reading takes off again.
    if (v != v.trimmed() || (v.size() >= 2 && v.front() == u'"' && v.back() == u'"'))
        v = u'"' + v + u'"';
    return key + u'=' + v;
}

} // namespace

std::optional<QString> IniFile::section_of(const QString& line) {
    const auto name = section_name(line);
    return name ? std::optional<QString>(name->toString()) : std::nullopt;
}

bool IniFile::load(const QString& path) {
    lines_.clear();
    index_.clear();
    return read_lines(path, lines_);
}

void IniFile::build_index() const {
    index_.clear();
    index_.reserve(lines_.size());
    QString section;
    bool first_of_name = true;
    QSet<QString> seen_sections;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (const auto name = section_name(lines_[i])) {
            section = name->toString().toLower();
            // Only the first section of a name counts, as the lookup by scanning finds it first.
            first_of_name = !seen_sections.contains(section);
            seen_sections.insert(section);
            continue;
        }
        if (!first_of_name || section.isNull()) continue;
        const QStringView k = key_of(lines_[i]);
        if (k.isEmpty()) continue;
        const QString id = section + QChar(0x1f) + k.toString().toLower();
        if (!index_.contains(id)) index_.insert(id, i);
    }
    index_.insert(QStringLiteral("\x1f built"), -1);
}

void IniFile::save(const QString& path) const {
    write_lines(path, lines_);
}
void IniFile::save_keeping_previous(const QString& path) const {
    write_lines_keeping_previous(path, lines_);
}

qsizetype IniFile::find_section(const QString& section) const {
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const auto name = section_name(lines_[i]);
        if (name && name->compare(section, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

qsizetype IniFile::section_end(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < lines_.size() && !section_name(lines_[i]))
        ++i;
    return i;
}

std::optional<QString> IniFile::get(const QString& section, const QString& key) const {
    return get_id(key_id(section, key));
}

std::optional<QString> IniFile::get_id(const QString& id) const {
    if (index_.isEmpty()) build_index();
    const auto it = index_.constFind(id);
    if (it == index_.constEnd()) return std::nullopt;
    const QString& line = lines_[*it];
    QString v = line.mid(line.indexOf(u'=') + 1).trimmed();
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"') v = v.mid(1, v.size() - 2);
    return v;
}

void IniFile::set(const QString& section, const QString& key, const QString& value) {
    index_.clear();
    const QString line = key_line(key, value);
    qsizetype h = find_section(section);
    if (h < 0) {
        lines_.append(u'[' + section + u']');
        lines_.append(line);
        return;
    }
    const qsizetype end = section_end(h);
    qsizetype last_entry = h;
    for (qsizetype i = h + 1; i < end; ++i) {
        const QStringView k = key_of(lines_[i]);
        if (k.isEmpty()) continue;
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            lines_[i] = line;
            return;
        }
        last_entry = i;
    }
    lines_.insert(last_entry + 1, line);
}

void IniFile::set_all(const QList<Entry>& entries) {
    index_.clear();
    // The writes by section, sections and keys in the order of their first write; a key
    // written twice keeps its place and takes the last line.
    struct Group {
        QString section;
        QStringList order; // keys in lower case
        QHash<QString, QString> line_of;
        QSet<QString> placed;
        qsizetype header = -1, last_entry = -1;
    };
    std::vector<Group> groups;
    QHash<QString, size_t> group_of;
    for (const Entry& e : entries) {
        const QString sec = e.section.toLower();
        auto it = group_of.constFind(sec);
        if (it == group_of.constEnd()) {
            it = group_of.insert(sec, groups.size());
            groups.push_back(Group{e.section, {}, {}, {}});
        }
        Group& g = groups[*it];
        const QString k = e.key.toLower();
        if (!g.line_of.contains(k)) g.order << k;
        g.line_of.insert(k, key_line(e.key, e.value));
    }

    // Only the first section of a name is written to, as set() finds it first.
    QSet<QString> seen;
    Group* current = nullptr;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        if (const auto name = section_name(lines_[i])) {
            current = nullptr;
            const QString sec = name->toString().toLower();
            if (seen.contains(sec)) continue;
            seen.insert(sec);
            if (const auto it = group_of.constFind(sec); it != group_of.constEnd()) {
                current = &groups[*it];
                current->header = current->last_entry = i;
            }
            continue;
        }
        if (!current) continue;
        const QStringView k = key_of(lines_[i]);
        if (k.isEmpty()) continue;
        current->last_entry = i;
        const QString key = k.toString().toLower();
        if (current->placed.contains(key)) continue;
        if (const auto it = current->line_of.constFind(key); it != current->line_of.constEnd()) {
            lines_[i] = *it;
            current->placed.insert(key);
        }
    }

    // New keys go after the last entry of their section, new sections to the end.
    QHash<qsizetype, const Group*> after;
    for (const Group& g : groups)
        if (g.header >= 0) after.insert(g.last_entry, &g);
    QStringList out;
    out.reserve(lines_.size() + entries.size() + qsizetype(groups.size()));
    const auto add_new = [&out](const Group& g) {
        for (const QString& k : g.order)
            if (!g.placed.contains(k)) out << g.line_of.value(k);
    };
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        out << lines_[i];
        if (const auto it = after.constFind(i); it != after.constEnd()) add_new(**it);
    }
    for (const Group& g : groups) {
        if (g.header >= 0) continue;
        out << u'[' + g.section + u']';
        add_new(g);
    }
    lines_ = std::move(out);
}

} // namespace orv
