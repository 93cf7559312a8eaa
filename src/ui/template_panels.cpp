#include "ui/template_panels.h"

namespace orv::ui {

// Filled in with the template store.
void open_template_import(Engine&, QWidget*) {}
void open_template_editor(Engine&, QWidget*) {}
void open_enterprise_paths(Engine&, QWidget*) {}

} // namespace orv::ui
