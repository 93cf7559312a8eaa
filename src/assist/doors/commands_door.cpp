/*
 * Passes the panel's requests on to the label lists and the variable names, which hold all the
 * state; the door itself keeps none. The panel gets copies to show, and changes go back through
 * the calls here.
 */
#include "assist/doors/commands_door.h"

#include "lang/labels.h"

namespace orv {

CommandsDoor::LabelsView EngineCommandsDoor::labels() const {
    // Filled by position: the order must follow the fields of LabelsView. Three of them are string
    // lists in a row, so swapping two would still compile and show the wrong list.
    return LabelsView{labels_.chosen_set,        labels_.preview_Actionlist, labels_.actionlist(),
                      labels_.cmd_combo,         labels_.editor_selection,   labels_.label_field,
                      labels_.showing_actionlist};
}

void EngineCommandsDoor::choose_set(int n) {
    labels_.choose_set(n);
}

QString EngineCommandsDoor::switch_view() {
    return labels_.switch_view();
}

void EngineCommandsDoor::load_set() {
    labels_.load_set(true);
}

void EngineCommandsDoor::select_line(int row) {
    labels_.select_editor_line(row);
}

void EngineCommandsDoor::restore_defaults() {
    labels_.CRT();
}

void EngineCommandsDoor::save_labels(const QString& label_field, VariableEditor& variables) {
    // CLS is not handed the edited text, so the field is stored first.
    labels_.label_field = label_field;
    labels_.CLS(variables);
}

QStringList EngineCommandsDoor::variable_list() const {
    return variables_.var_combo();
}

bool EngineCommandsDoor::variables_locked() const {
    return variables_.locked();
}

std::optional<VarEntry> EngineCommandsDoor::variable(int index) const {
    return variables_.editor_pick(index);
}

bool EngineCommandsDoor::save_variable(int n, const QString& label, const QString& description,
                                       const QString& default_value) {
    return variables_.save_variable(n, label, description, default_value);
}

} // namespace orv
