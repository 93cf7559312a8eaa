// The door of the windows around HTML templates: the template import and editor, and the
// enterprise paths (the shared task, item and attachment directories).
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"
#include "lang/templates.h"

#include <memory>

namespace orv {

class Attachments;
class Items;
class Tasks;

class TemplatesDoor : public PanelDoor {
public:
    virtual const Settings& settings() const = 0;
    // An import or an edit works on a state of its own; none when this run has no protected
    // files (the owner is told).
    virtual std::unique_ptr<TemplateImport> new_import() = 0;
    virtual QStringList stored_templates() = 0;

    // The local folders that stand for an empty path.
    virtual QString local_attach_folder() const = 0;
    virtual QString local_task_folder() const = 0;
    virtual QString local_item_folder() const = 0;
    // The first attachment directory is not the local one: templates and the index go to a
    // shared place ("Saving to Enterprise Path").
    virtual bool saving_to_enterprise_path() const = 0;

    // False while a pass runs (the owner is told).
    virtual bool can_change() = 0;
    // The paths into the settings, then the index, the tasks and the items read again from them.
    virtual bool update_paths(const Settings& edited) = 0;
    // The paths into the settings, the index rebuilt and the settings saved (traced HTML).
    virtual bool save_paths(const Settings& edited) = 0;
    virtual void show_status(const QString& text) = 0;
};

class EngineTemplatesDoor final : public TemplatesDoor {
public:
    EngineTemplatesDoor(DoorCommon& common, Attachments& attachments, Tasks& tasks, Items& items)
        : common_(common), attachments_(attachments), tasks_(tasks), items_(items) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    std::unique_ptr<TemplateImport> new_import() override;
    QStringList stored_templates() override;
    QString local_attach_folder() const override;
    QString local_task_folder() const override;
    QString local_item_folder() const override;
    bool saving_to_enterprise_path() const override;
    bool can_change() override;
    bool update_paths(const Settings& edited) override;
    bool save_paths(const Settings& edited) override;
    void show_status(const QString& text) override;

private:
    DoorCommon& common_;
    Attachments& attachments_;
    Tasks& tasks_;
    Items& items_;
};

} // namespace orv
