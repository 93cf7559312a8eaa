/*
 * Asks for files, folders and list choices through Qt's modal dialogs, each placed over the window
 * that parent() picks at that moment.
 */
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>

namespace orv::ui {

QWidget* QtDialogs::parent() const {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return fallback_;
}

QString QtDialogs::open_file(const FileQuestion& q) {
    return QFileDialog::getOpenFileName(parent(), q.title, q.folder, q.filters);
}

QString QtDialogs::save_file(const FileQuestion& q) {
    // Folder "/home/a" with name "x.txt" starts at "/home/a/x.txt"; without a folder the bare name
    // is used.
    const QString start = q.folder.isEmpty() ? q.name : QDir(q.folder).filePath(q.name);
    return QFileDialog::getSaveFileName(parent(), q.title, start, q.filters);
}

QString QtDialogs::folder(const QString& title) {
    return QFileDialog::getExistingDirectory(parent(), title);
}

QString QtDialogs::pick(const QString& title, const QString& caption, const QStringList& names) {
    bool ok = false;
    const QString name = QInputDialog::getItem(parent(), title, caption, names, 0, false, &ok);
    // A cancelled getItem() still returns the initial entry, so only ok tells a choice from a
    // cancel.
    return ok ? name : QString();
}

} // namespace orv::ui
