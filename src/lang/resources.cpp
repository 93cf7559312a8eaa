/*
 * Maps a kind of file to its directory and path, tries to open it, and reports whether it was
 * found and whether its directory holds the lock marker.
 */
#include "lang/resources.h"

#include <QFile>

namespace orv {

const QString kLockMarker = QStringLiteral("OV_secure.txt");

namespace {
// The name is appended to the directory as it is, so a separator or ".." could lead out of it.
bool plain_file_name(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}
} // namespace

QString resource_directory(const Core& core, const QString& kind) {
    const Settings& s = core.settings;
    if (kind == QLatin1String("item"))
        return with_slash(s.item_path.isEmpty() ? core.home.file(QStringLiteral("data/"))
                                                : s.item_path);
    // Every other kind, "var" included, shares the task directory.
    return with_slash(s.task_path.isEmpty() ? core.home.file(QStringLiteral("tasks/"))
                                            : s.task_path);
}

Resource locate_resource(Core& core, const QString& kind, const QString& name) {
    Resource r;
    const QString dir = resource_directory(core, kind);
    if (kind == QLatin1String("item")) {
        r.path = dir + QStringLiteral("items.ovc");
    } else if (kind == QLatin1String("var")) {
        r.path = dir + QStringLiteral("vars.ovc");
    } else {
        if (!plain_file_name(name)) {
            // A refused name comes back with an empty path, not found and locked, and without a
            // box.
            r.locked = true;
            return r;
        }
        r.path = dir + name;
    }
    QFile f(r.path);
    r.found = f.open(QIODevice::ReadOnly);
    if (!r.found) {
        if (core.settings.support_popupmsgs)
            core.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Warning - could not connect to enterprise path resources [") +
                    r.path + u']');
        // A file that cannot be opened also counts as locked, whether or not the marker exists.
        r.locked = true;
        return r;
    }
    r.locked = file_stamp(dir + kLockMarker).exists;
    return r;
}

} // namespace orv
