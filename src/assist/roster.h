// Several Assistants in one running copy: the roster built from all data files, identification
// of the Assistant a CmdMsg names, and the owner's roster actions.
#pragma once

#include "assist/data_file.h"
#include "core/files.h"

#include <QHash>

namespace orv {

class Roster {
public:
    Roster(Core& core, RosterState& state, DataFile& data, Labels& labels, Tasks& tasks);

    // Rebuilds the six roster lists from every data file under the data home.
    void GAL();
    // Fills the sub-assistant list at start.
    void list_sub_assistants();
    // Loads the main Assistant (-1) or the master at position n.
    void CAGT(int n);
    // True when a CmdMsg naming `name` with `code` is for an Assistant this pass serves; loads it.
    // A task file it cannot read is a problem of the CmdMsg (`problems`).
    bool IVA(const QString& name, const QString& code, QString& problems);

    // The owner's actions on the control panel.
    // Adds a sub-assistant with its own data file and task folder (traced DNA).
    void add_sub_assistant();
    // Loads the sub-assistant chosen in the list for editing (traced ESEC).
    void edit_secondary();
    // Loads the main Assistant back for editing (traced EMA). `asked`: the owner pressed the
    // button (delete runs it without the question).
    void edit_main(bool asked = true);
    void delete_selected();

    // The random part of every new resource ID is `value` from now on; for tests.
    void pin_random_part(int value) { pinned_random_part_ = value; }

    // Data files in the order the roster lists them: a folder's own before its subfolders'.
    QStringList data_files() const;

private:
    // What one folder and one data file gave at their last look; reused while unchanged, so the
    // roster can be rebuilt for every CmdMsg.
    struct FolderLook {
        FileStamp stamp;
        QStringList data_files, folders;
    };
    struct FileLook {
        FileStamp stamp;
        QString name, code, clone, enabled;
    };
    void files_under(const QString& dir, QStringList& out, int depth) const;
    QStringList data_files_looked_at();
    bool looks_unchanged() const;

    bool ask_save_first(const QString& tag);

    Core& core_;
    RosterState& st_;
    DataFile& data_;
    Labels& labels_;
    Tasks& tasks_;
    int pinned_random_part_ = 0; // 0: drawn at random
    mutable QHash<QString, FolderLook> folders_;
    mutable QList<std::pair<QString, FileStamp>> folders_looked_;
    QHash<QString, FileLook> files_;
    // Every folder and file the last rebuild looked at, with what it found: the lists stand
    // while none of them changed.
    QList<std::pair<QString, FileStamp>> looked_;
};

} // namespace orv
