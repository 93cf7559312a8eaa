// The owner's words for commands: the action list that maps labels to the 43 system commands,
// the nine ready-made label sets, and the label files of each Assistant's task folder.
#pragma once

#include "core/core.h"

#include <QHash>

namespace orv {

// The variable editor beside the label editor: while it is open, the save button saves the
// variable it shows instead of the labels.
class VariableEditor {
public:
    virtual ~VariableEditor() = default;
    virtual bool editing_variable() = 0;
    virtual void save_edited_variable() = 0;
};

class Labels {
public:
    explicit Labels(Core& core);

    // The 43 system commands in the order every label list uses.
    static const QStringList& system_commands();
    // Ready-made set n (1..9) as label lines; empty for any other n.
    static QStringList label_set(int n);
    static const QStringList& set_names(); // "Default" .. "Cell Defaults"
    // The preview list's content before any set is chosen.
    static QStringList initial_preview();

    // The label (GL) or the name (GR) of a label line, with the line and the result traced.
    QString GL(const QString& line);
    QString GR(const QString& line);

    // The system command for the first word of a command line; empty when it is none.
    QString ISA(const QString& word);

    // Rebuilds the default list: every system command labelled by its own name. Once at start.
    void SDA();
    // Copies ready-made set n into the preview list; an n outside 1..9 is reported [SCL1].
    void SCL(int n);
    // Choosing a set in the label-set panel, with the button's trace tag.
    void choose_set(int n);
    // Makes set n the chosen one and loads the action list from "UB5.ovc"; runs at every read of
    // an Assistant's settings. An n outside 1..9 is reported [SCS1], an unreadable file [SCS2].
    void SCS(int n);
    // Load set; `ask` when the owner pressed the button. False when the owner said No.
    bool load_set(bool ask);
    // The save button of the labels (and of the variable editor beside them): writes the label
    // files, applies an edited label and saves the settings.
    void CLS(VariableEditor& variables);
    // Restores the default list as the action list; nothing reaches the disk before CLS.
    void CRT();
    // Fills the command-help list with the action list when the command help panel opens.
    void SC();
    // The owner picks a line of the label editor list; false for an index outside it.
    bool select_editor_line(int index);
    // Switch view; returns the caption above the lists.
    QString switch_view();

    const QStringList& actionlist() const { return actionlist_; }
    void set_actionlist(QStringList lines);
    int actionlist_number() const { return actionlist_number_; }
    void set_actionlist_number(int n) { actionlist_number_ = n; }

    QStringList preview_Actionlist;
    int preview_number = 0;
    QStringList default_actionlist;
    QStringList cmd_combo; // the label editor list
    QStringList cmd_cmds;  // the command-help list
    int chosen_set = 1;
    int editor_selection = -1;
    QString label_field;
    bool showing_actionlist = true;

    // Set by the data file on a first run: the action list is not loaded from disk then.
    bool first_run = false;

    // "tasks/" plus the Assistant's resource ID, ending in "/".
    QString task_folder() const { return task_folder(core_.settings); }
    static QString task_folder(const Settings& s);

private:
    void rebuild_index();
    void save_list(const QString& file, const QStringList& lines);

    Core& core_;
    QStringList actionlist_;
    int actionlist_number_ = 1;
    QHash<QString, QString> by_label_; // lower-case label -> command, first line wins
    bool index_stale_ = true;
};

} // namespace orv
