// The "Cmds" panel's door: the command labels and label sets, and the variable names.
#pragma once

#include "assist/doors/panel_door.h"
#include "lang/variables.h"

#include <optional>

namespace orv {

class Labels;
class VariableEditor;

class CommandsDoor : public PanelDoor {
public:
    // What the label lists show.
    struct LabelsView {
        int chosen_set = 1;
        QStringList preview;    // the set shown, before it is loaded
        QStringList actionlist; // the labels in force
        QStringList editor;     // the label editor's lines
        int editor_selection = -1;
        QString label_field;
        bool showing_actionlist = true;
    };
    virtual LabelsView labels() const = 0;
    virtual void choose_set(int n) = 0;
    // Returns the caption above the lists.
    virtual QString switch_view() = 0;
    // Asks the owner first.
    virtual void load_set() = 0;
    virtual void select_line(int row) = 0;
    // The default labels in force; nothing reaches the disk before the save.
    virtual void restore_defaults() = 0;
    // The save button: the edited label and the label files, or the variable the editor shows.
    virtual void save_labels(const QString& label_field, VariableEditor& variables) = 0;

    virtual QStringList variable_list() const = 0;
    virtual bool variables_locked() const = 0;
    virtual std::optional<VarEntry> variable(int index) const = 0;
    // False when locked or n is unknown; throws FileError when the file cannot be written.
    virtual bool save_variable(int n, const QString& label, const QString& description,
                               const QString& default_value) = 0;
};

class EngineCommandsDoor final : public CommandsDoor {
public:
    EngineCommandsDoor(DoorCommon& common, Labels& labels, Variables& variables)
        : common_(common), labels_(labels), variables_(variables) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    LabelsView labels() const override;
    void choose_set(int n) override;
    QString switch_view() override;
    void load_set() override;
    void select_line(int row) override;
    void restore_defaults() override;
    void save_labels(const QString& label_field, VariableEditor& variables) override;
    QStringList variable_list() const override;
    bool variables_locked() const override;
    std::optional<VarEntry> variable(int index) const override;
    bool save_variable(int n, const QString& label, const QString& description,
                       const QString& default_value) override;

private:
    DoorCommon& common_;
    Labels& labels_;
    Variables& variables_;
};

} // namespace orv
