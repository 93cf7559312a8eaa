/*
 * Serves the windows around HTML templates from the attachments, tasks and items it holds by
 * reference. New paths first go into the shared settings inside common_.edit.apply, and only then
 * are the index and the lists rebuilt. Folder and status calls bypass that gate.
 */
#include "assist/doors/templates_door.h"

#include "assist/settings_edit.h"
#include "lang/attachments.h"
#include "lang/items.h"
#include "lang/tasks.h"

#include <QDir>

namespace orv {

const Settings& EngineTemplatesDoor::settings() const {
    return common_.edit.settings();
}

std::unique_ptr<TemplateImport> EngineTemplatesDoor::new_import() {
    // A null pointer here means this run has no protected files; the caller then gets a null
    // import and must check for it.
    ProtectedFiles* files = attachments_.protected_files();
    if (!files) {
        common_.core.ui->show_message(
            UiPort::Box::Error, QStringLiteral("HTML templates are not available in this run."));
        return nullptr;
    }
    return std::make_unique<TemplateImport>(common_.core, *files);
}

QStringList EngineTemplatesDoor::stored_templates() {
    return attachments_.list_templates();
}

QString EngineTemplatesDoor::local_attach_folder() const {
    return attachments_.local_directory();
}

QString EngineTemplatesDoor::local_task_folder() const {
    return common_.core.home.file(QStringLiteral("tasks/"));
}

QString EngineTemplatesDoor::local_item_folder() const {
    return common_.core.home.file(QStringLiteral("data/"));
}

bool EngineTemplatesDoor::saving_to_enterprise_path() const {
    // Both sides are cleaned first, so "x/attach/" and "x/attach" count as the same folder.
    // first() needs at least one directory in the list.
    return QDir::cleanPath(attachments_.directories().first()) !=
           QDir::cleanPath(attachments_.local_directory());
}

bool EngineTemplatesDoor::can_change() {
    return common_.edit.allowed();
}

bool EngineTemplatesDoor::update_paths(const Settings& edited) {
    return common_.edit.apply([&](Settings& s) {
        // The settings must change before the reloads below, which would otherwise work from the
        // old paths. No settings are saved here; save_paths does that, but reads neither tasks nor
        // items again.
        s = edited;
        attachments_.rebuild_attachment_index();
        tasks_.texts.load_system_texts();
        tasks_.store.read_user_tasks();
        items_.load_catalogue();
    });
}

bool EngineTemplatesDoor::save_paths(const Settings& edited) {
    return common_.edit.apply([&](Settings& s) {
        s = edited;
        attachments_.rebuild_attachment_index();
        common_.save_between(QStringLiteral("HTML --> SCFG"), QStringLiteral("HTML <-- SCFG"));
    });
}

void EngineTemplatesDoor::show_status(const QString& text) {
    emit common_.core.window.status_text_changed(text);
}

} // namespace orv
