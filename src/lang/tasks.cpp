/*
 * Serves stored text by resolving a task id to a system text, a slot of the user task table, or
 * the id itself. Loading an Assistant takes the system texts first and reads the user tasks last,
 * once the old labels have been carried over.
 */
#include "lang/tasks.h"

namespace orv {

Tasks::Tasks(Core& core, ProtectedFiles& files)
    : busy(core), texts(core), list(core, texts), store(core, files, list, busy) {}

void Tasks::assistant_loaded(QString& problems) {
    texts.load_system_texts();
    // The labels carry over; the Assistant's own list file is only read when there is none.
    if (!list.Task_Combo().isEmpty()) list.user_tasklist = list.Task_Combo();
    store.read_user_tasks(problems);
}

void Tasks::assistant_loaded() {
    QString problems;
    assistant_loaded(problems);
}

QString Tasks::system_text(const QString& name) {
    return texts.system_text(name);
}

QString Tasks::find_task_text(const QString& arg) {
    const std::optional<QString> id = list.find_task_id(arg);
    if (!id) return QStringLiteral("error");
    if (id->compare(QLatin1String("attach"), Qt::CaseInsensitive) == 0) return {};
    const QString name = TaskList::system_text_name(*id);
    if (!name.isEmpty()) return texts.system_text(name);
    // Zero means the id names no user slot; the id itself is then the text.
    if (const int n = TaskList::user_task_number(*id)) return store.user_task(n).text;
    return *id;
}

} // namespace orv
