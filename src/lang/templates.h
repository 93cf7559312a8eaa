// Bringing an HTML template into the attachment directories: the company card goes into its
// "##" placeholders, the owner's answers into its own "##" variables, and the result is stored
// protected. The template editor works on the same state.
#pragma once

#include "core/core.h"

#include <QMap>

namespace orv {

class ProtectedFiles;

class TemplateImport {
public:
    TemplateImport(Core& core, ProtectedFiles& files);

    enum class Step {
        Stored,      // nothing to ask: the template went to the attachment directories
        NeedsValues, // the editor has to ask for the variables
        Failed,      // the picked file could not be read (reported as the import's FOE1)
    };
    // "Add HTML Template" once the owner picked `path`: reads it, fills the company card in and
    // lists its variables ("Template vars: " box while pop-ups are on).
    Step begin(const QString& path);
    // The editor on a template already stored: deciphers it; Save then stores it back under its
    // own name. False when the template could not be opened (reported there).
    bool open_stored(const QString& template_name);

    // "search": fills the placeholders and lists the variables anew; "write": replaces the
    // selected variable by the typed value. Every other character of a line stays as it is.
    void scan_template(const QString& mode);
    // Picks a variable: its kind, its help and the value preset for it.
    void select(const QString& variable);
    // "Update with new value": writes the typed value, then lists the variables again.
    void update_value();
    // The owner's answers, variable -> value; variables the template does not hold are skipped.
    void fill(const QMap<QString, QString>& answers);
    // "Save": template_data into "create/" + the save name, which then goes through
    // import_protected_file. False when that import reported a failure.
    bool save();

    // The value of a company placeholder ("##t_company" ...) in any letter case; false when the
    // word is none.
    static bool placeholder(const Settings& s, const QString& word, QString& value);
    // "Text", "Image", "Link" or "Unknown", by the variable's third character.
    static QString variable_kind(const QString& variable);
    static QString variable_help(const QString& variable);

    QStringList template_data;
    QString template_name; // the picked file's path, or the stored template's name
    QString save_name;     // the plain copy's name in "create/" that Save imports
    QStringList variables;
    QString selected, value, kind, help;

private:
    QString scan_line(const QString& line, qsizetype from, bool write);

    Core& core_;
    ProtectedFiles& files_;
};

} // namespace orv
