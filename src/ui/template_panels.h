// The windows around HTML templates: the import of a new template, the template editor and the
// enterprise paths (the shared task, item and attachment directories).
#pragma once

class QWidget;

namespace orv {
class Engine;
}

namespace orv::ui {

void open_template_import(Engine& engine, QWidget* parent);
void open_template_editor(Engine& engine, QWidget* parent);
void open_enterprise_paths(Engine& engine, QWidget* parent);

} // namespace orv::ui
