/*
 * Works out the name of the loaded Assistant's data file, refuses names that could lead out of the
 * data home, and finds the spelling a file really has on disk.
 */
#include "assist/data_file_names.h"

#include <QDir>
#include <QFileInfo>

namespace orv {

const QString kMainAdf = QStringLiteral("0A5.adf");

bool is_main_adf(const Settings& s) {
    return s.adf_file.isEmpty() || s.adf_file.compare(kMainAdf, Qt::CaseInsensitive) == 0;
}

QString target_adf(const Settings& s) {
    return is_main_adf(s) ? kMainAdf : s.agent_name.toLower() + QStringLiteral(".adf");
}

// Tests the trimmed copy, so " .x" is refused just like ".x", and both kinds of slash are refused
// on every platform.
bool name_is_safe(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..")) return false;
    for (const QChar c : n)
        if (c == u'/' || c == u'\\' || c == QChar(0) || c.category() == QChar::Other_Control)
            return false;
    return !n.startsWith(u'.');
}

QString resolve_in_home(const DataHome& home, const QString& name) {
    // An exact match wins before the folder is scanned, so "bob.adf" is kept even when "Bob.adf"
    // lies beside it.
    if (name.isEmpty() || file_stamp(home.file(name)).exists) return name;
    const QStringList all = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : all)
        if (f.compare(name, Qt::CaseInsensitive) == 0) return f;
    return name;
}

} // namespace orv
