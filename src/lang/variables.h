// The numbered variables var0, var1 ... shared by all Assistants: their file, the per-message
// values, the editor, and the replacement of one variable token.
#pragma once

#include "core/core.h"
#include "core/work_state.h"

#include <QHash>
#include <optional>
#include <vector>

namespace orv {

extern const QString kVariablesHeader;     // line 1 of a new variables file
extern const QString kVariablesLockedSign; // shown by the editor of a locked file
extern const QString kVariablesSharedNote; // shown by the editor

// One variable of the table: the default from the file (the value a CmdMsg gives it is the
// CmdMsg's own, in its work state).
struct Xvar {
    QString default_value;
};

// A variable found by name: its number and the system name it was found under.
struct VarRef {
    int n = -1;
    QString system_name;
};

// What the editor shows for a picked variable.
struct VarEntry {
    int n = -1;
    QString label, system_name, description, default_value;
};

class Variables {
public:
    explicit Variables(Core& core);

    // The file to read: the shared copy in the task directory when there is one, else the local.
    QString variables_file_path() const;
    // Where the editor always saves, and where a new file is created.
    QString local_variables_file() const;

    // Writes the 200-variable file when the local file does not exist; true when it wrote it.
    // Throws FileError when it cannot be written.
    bool create_default_variables();
    // Reads the variables file (creating a missing local one first) and rebuilds the table, the
    // pick list and the label list. An unreadable file gives an empty table.
    void load_variables();

    // The first variable whose label or system name is `word` (any case). None when no variable
    // has that name, or when its system name is not "var" and a number.
    std::optional<VarRef> find_variable(const QString& word) const;
    // The value of variable n for the CmdMsg of `ws`, less trailing [ , ; : . and blanks. Ignores
    // an n that is not in the table.
    void set_variable(WorkState& ws, int n, const QString& text) const;
    // Replaces a bracketed label or system name by the variable's value in the CmdMsg, else its
    // default. False, with the token as it came, when it names no usable variable.
    bool substitute_variable(const WorkState& ws, QString& token) const;
    // Label, description and default value of variable n; false when n is not in the table.
    bool lookup_variable(int n, QString& label, QString& description, QString& default_value) const;

    // Editor: the variable at position `index` of the pick list; none when out of range.
    std::optional<VarEntry> editor_pick(int index) const;
    // Writes the three lines of variable n (its system name kept), saves the whole list to the
    // local file and rebuilds the table. False when locked or n is not in the table; throws
    // FileError when the local file cannot be written (memory is then left as it was).
    bool save_variable(int n, const QString& label, const QString& description,
                       const QString& default_value);

    bool locked() const { return locked_; }
    int count() const { return static_cast<int>(table_.size()); }
    const std::vector<Xvar>& table() const { return table_; }
    const QStringList& var_data() const { return var_data_; }
    const QStringList& var_combo() const { return var_combo_; }
    const QStringList& var_list() const { return var_list_; }

private:
    void rebuild();
    // -1 when the system name is not "var" followed by a decimal number.
    static int system_number(const QString& system_name);

    Core& core_;
    QStringList var_data_;
    QStringList var_combo_;
    QStringList var_list_;
    std::vector<Xvar> table_;
    QHash<QString, int> by_name_; // case-folded label or system name -> position; first wins
    bool locked_ = false;
};

} // namespace orv
