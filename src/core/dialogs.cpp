/*
 * Answers dialog questions from a queue, first in first out, and records each question as a line
 * of text.
 */
#include "core/dialogs.h"

namespace orv {

QString ScriptedDialogs::answer(const QString& line) {
    record_.append(line);
    // A question beyond the last answer is still recorded and gets an empty text.
    if (answers.empty()) return {};
    QString a = answers.front();
    answers.pop_front();
    return a;
}

QString ScriptedDialogs::open_file(const FileQuestion& q) {
    return answer(QStringLiteral("open dialog: ") + q.title);
}

QString ScriptedDialogs::save_file(const FileQuestion& q) {
    return answer(QStringLiteral("save dialog: ") + q.name);
}

QString ScriptedDialogs::folder(const QString& title) {
    return answer(QStringLiteral("folder dialog: ") + title);
}

QString ScriptedDialogs::pick(const QString& title, const QString&, const QStringList& names) {
    // Keeps only the names of the latest pick.
    offered = names;
    return answer(QStringLiteral("pick dialog: ") + title);
}

} // namespace orv
