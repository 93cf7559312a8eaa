#include "assist/autostart.h"

#include "core/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv {
namespace {

// Quoting of an Exec argument in a desktop entry.
QString quoted(QString arg) {
    arg.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    arg.replace(u'`', QStringLiteral("\\`")).replace(u'$', QStringLiteral("\\$"));
    arg.replace(u'%', QStringLiteral("%%"));
    return u'"' + arg + u'"';
}

} // namespace

QString autostart_file() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/Orvanerev1_1.desktop");
}

bool apply_autostart(bool on, const QString& program, const QString& home, QString* error) {
    const QString path = autostart_file();
    if (!on) {
        if (!QFile::exists(path) || QFile::remove(path)) return true;
        if (error) *error = QStringLiteral("cannot remove %1").arg(path);
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).path())) {
        if (error) *error = QStringLiteral("cannot create %1").arg(QFileInfo(path).path());
        return false;
    }
    const QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Orvane Assist"),
        QStringLiteral("Exec=") + quoted(program) + QStringLiteral(" --home ") + quoted(home),
        QStringLiteral("X-GNOME-Autostart-enabled=true"),
    };
    try {
        QString text = lines.join(u'\n') + u'\n';
        write_text(path, text);
    } catch (const FileError& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace orv
