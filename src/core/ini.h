// INI files in the private-profile form: a key is changed in its own line, a new key goes to the
// end of its section, a new section to the end of the file; names match without regard to case;
// lines end in CR LF. Lines the program does not write are kept as they are.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace orv {

class IniFile {
public:
    // Reads the file; a missing or unreadable file gives an empty one (and false).
    bool load(const QString& path);
    // Writes the file whole. Throws FileError.
    void save(const QString& path) const;
    // The same for a file saved very often: its previous version stays beside it as path + "~".
    void save_keeping_previous(const QString& path) const;

    // The value with surrounding blanks (and one pair of enclosing double quotes) dropped, or
    // nullopt when the section or key is missing.
    std::optional<QString> get(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback = {}) const {
        return get(section, key).value_or(fallback);
    }
    // The same by a prepared name: key_id(section, key), for readers that look up many keys.
    std::optional<QString> get_id(const QString& id) const;
    static QString key_id(const QString& section, const QString& key) {
        return section.toLower() + QChar(0x1f) + key.toLower();
    }
    // Writes the value so that get() gives it back as it is.
    void set(const QString& section, const QString& key, const QString& value);
    struct Entry {
        QString section, key, value;
    };
    // The same lines as set() for each entry in turn, in one walk over the file: a whole
    // settings image costs a pass over the lines rather than a pass per key.
    void set_all(const QList<Entry>& entries);
    bool has_section(const QString& section) const { return find_section(section) >= 0; }
    // The section a "[name]" line opens, as the reader takes it; nullopt for any other line.
    static std::optional<QString> section_of(const QString& line);

    const QStringList& lines() const { return lines_; }
    void set_lines(QStringList lines) {
        lines_ = std::move(lines);
        index_.clear();
    }

private:
    // Index of the "[section]" line, or -1.
    qsizetype find_section(const QString& section) const;
    // Index one past the section's last line (the next section's header or the end).
    qsizetype section_end(qsizetype header) const;

    void build_index() const;

    QStringList lines_;
    // "section\x1fkey" in lower case -> the line that holds the value; built on the first read.
    mutable QHash<QString, qsizetype> index_;
};

} // namespace orv
