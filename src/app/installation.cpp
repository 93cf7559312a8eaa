/*
 * Tells an installed program from one in its build tree by comparing resolved paths.
 */
#include "app/installation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orv {
namespace {

QString real_path(const QString& path) {
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist; the cleaned absolute path then
    // stands in.
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

} // namespace

bool is_installed_program(const QString& program, const QString& build_tree) {
    if (program.isEmpty()) return false;
    const QString file = real_path(program);
    const QString tree = real_path(build_tree);
    if (tree.isEmpty()) return true;
    // The slash keeps siblings apart: /a/build2/orvane is not inside /a/build.
    return file != tree && !file.startsWith(tree + u'/');
}

bool running_installed_program() {
    return is_installed_program(QCoreApplication::applicationFilePath(),
                                QStringLiteral(ORVANE_BUILD_TREE));
}

} // namespace orv
