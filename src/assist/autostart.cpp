/*
 * Keeps the desktop entry that starts the program at logon on one data home, and reads back which
 * home it names. apply_autostart first looks at the entry in place: if it starts a different home
 * that still has its main data file, it is left alone, whether the switch goes on or off. Only
 * after that is the entry written or removed. Homes are compared with links resolved where they
 * exist, while the entry itself keeps the absolute path as given.
 */
#include "assist/autostart.h"

#include "assist/data_file_names.h"
#include "core/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv {
namespace {

constexpr QLatin1String kHomeKey("X-Orvane-Home=");

// Quoting of an Exec argument in a desktop entry.
QString quoted(QString arg) {
    // Backslashes go first; later, the ones added before quotes, backticks and dollar signs would
    // be doubled too. So a"b becomes a\"b.
    arg.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    arg.replace(u'`', QStringLiteral("\\`")).replace(u'$', QStringLiteral("\\$"));
    arg.replace(u'%', QStringLiteral("%%"));
    return u'"' + arg + u'"';
}

// The Exec argument after --home in an entry written before the entry named its home.
QString home_in_exec(const QString& exec) {
    const QString mark = QStringLiteral(" --home \"");
    const qsizetype at = exec.indexOf(mark);
    if (at < 0) return {};
    QString out;
    for (qsizetype i = at + mark.size(); i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'"') return out;
        if (c == u'\\' && i + 1 < exec.size()) {
            out += exec[++i];
            continue;
        }
        // Undoes the doubling done by quoted(): /data/50%%/ is read as /data/50%/.
        if (c == u'%' && i + 1 < exec.size() && exec[i + 1] == u'%') ++i;
        out += c;
    }
    // Without a closing quote the path may be cut short, so no home is reported.
    return {};
}

// One spelling per folder, so that a home given with and without its last "/" is the same.
QString same_form(const QString& home) {
    // An empty name stays empty, so an entry that names no home matches none.
    if (home.isEmpty()) return {};
    const QFileInfo fi(home);
    QString p = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
    return with_slash(p);
}

} // namespace

QString autostart_file() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/Orvanerev1_1.desktop");
}

QString autostart_home() {
    QString text;
    if (!read_text_file(autostart_file(), text)) return {};
    QString from_exec;
    for (const QString& line : text.split(u'\n')) {
        const QString l = line.trimmed();
        // The home key wins wherever it stands, because it returns at once; the Exec line is only
        // remembered in case no such key follows.
        if (l.startsWith(kHomeKey)) return l.mid(kHomeKey.size());
        if (l.startsWith(QLatin1String("Exec="))) from_exec = home_in_exec(l.mid(5));
    }
    return from_exec;
}

AutostartResult apply_autostart(bool on, const QString& program, const QString& given_home) {
    const QString home = with_slash(QDir::cleanPath(QFileInfo(given_home).absoluteFilePath()));
    const QString path = autostart_file();
    const bool exists = QFileInfo::exists(path);
    const QString named = exists ? same_form(autostart_home()) : QString();
    const bool ours = exists && named == same_form(home);
    // An entry that names no home, or one whose data file is gone, passes this test and may be
    // overwritten or removed.
    if (exists && !ours && !named.isEmpty() && QFileInfo::exists(named + kMainAdf))
        return {AutostartChange::OtherHome, named};

    if (!on) {
        if (!exists) return {AutostartChange::Unchanged, {}};
        if (QFile::remove(path)) return {AutostartChange::Removed, {}};
        return {AutostartChange::Failed, QStringLiteral("cannot remove %1").arg(path)};
    }
    // Each value takes one line of the entry, so a line break would turn the rest of a name into a
    // line of its own.
    if (home.contains(u'\n') || home.contains(u'\r') || program.contains(u'\n'))
        return {AutostartChange::Failed, QStringLiteral("a line break in the program's or the data "
                                                        "home's name")};
    const QString dir = QFileInfo(path).path();
    if (!QDir().mkpath(dir))
        return {AutostartChange::Failed, QStringLiteral("cannot create %1").arg(dir)};
    const QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Orvane Assist"),
        QStringLiteral("Exec=") + quoted(program) + QStringLiteral(" --home ") + quoted(home),
        QStringLiteral("Icon=org.orvane.Assist"),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
        kHomeKey + home,
    };
    const QString text = lines.join(u'\n') + u'\n';
    QString current;
    // The whole text is compared, so a moved program also leads to a rewrite, while an identical
    // entry is not touched.
    if (exists && read_text_file(path, current) && current == text)
        return {AutostartChange::Unchanged, {}};
    try {
        write_text(path, text);
    } catch (const FileError& e) {
        return {AutostartChange::Failed, QString::fromUtf8(e.what())};
    }
    return {AutostartChange::Written, {}};
}

} // namespace orv
