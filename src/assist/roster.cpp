/*
 * Finds the data files under the data home, turns them into the roster lists in RosterState, and
 * switches the loaded Assistant among them. GAL fills the lists that CAGT and IVA read, so it has
 * to run before them. To switch, a method points the adf_file setting at a data file, has RCFG
 * load it, then lets Tasks follow through assistant_loaded. The control panel actions work on
 * Agentlist and its selected entry instead, which GAL does not touch. Folder and file stamps kept
 * between calls let an unchanged tree be answered from memory.
 */
#include "assist/roster.h"

#include "assist/data_file_names.h"

#include "core/clock.h"
#include "core/ini.h"
#include "core/text.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace orv {
namespace {

// Roster names and codes are kept with spaces where the data file has underscores, so an agentcode
// stored as ab_12 is compared in IVA as "ab 12".
QString spaced(const QString& v) {
    QString out = v;
    return out.replace(u'_', u' ');
}

} // namespace

Roster::Roster(Core& core, RosterState& state, DataFile& data, Labels& labels, Tasks& tasks)
    : core_(core), st_(state), data_(data), labels_(labels), tasks_(tasks) {}

// Walks depth first, adding a folder's own data files to out before going down. A folder is noted
// in folders_looked_ even when its listing comes from folders_, because looks_unchanged later
// needs the stamps of the whole walk.
void Roster::files_under(const QString& dir, QStringList& out, int depth) const {
    if (depth > 32) return; // a folder loop made by links
    const FileStamp stamp = file_stamp(dir);
    folders_looked_.append({dir, stamp});
    FolderLook& look = folders_[dir];
    // A folder that does not exist is looked at afresh whatever its stamp says, so an old listing
    // is not reused for it.
    if (!(look.stamp == stamp) || !stamp.exists) {
        look = FolderLook{stamp, {}, {}};
        QDir d(dir);
        for (const QFileInfo& f :
             d.entryInfoList({QStringLiteral("*.adf")}, QDir::Files, QDir::Unsorted))
            look.data_files << f.absoluteFilePath();
        for (const QFileInfo& sub :
             d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            // The outbox changes with every message and never holds an Assistant's data file.
            if (depth == 0 && sub.fileName() == QLatin1String("outbox")) continue;
            // Linked folders are left out, which keeps a link from leading the walk back into a
            // folder it is already in.
            if (!sub.isSymLink()) look.folders << sub.absoluteFilePath();
        }
    }
    const FolderLook copy = look; // the recursion may grow the hash
    out += copy.data_files;
    for (const QString& sub : copy.folders)
        files_under(sub, out, depth + 1);
}

// Every data_files() call starts folders_looked_ anew, and list_sub_assistants makes such calls
// too. The copy in looked_ therefore keeps the walk that belongs to the present lists; GAL adds
// the file stamps to it.
QStringList Roster::data_files_looked_at() {
    QStringList out = data_files();
    looked_ = folders_looked_;
    return out;
}

QStringList Roster::data_files() const {
    folders_looked_.clear();
    QStringList out;
    files_under(QDir::cleanPath(core_.home.path()), out, 0);
    return out;
}

// With nothing noted yet there are no lists to keep, so the first GAL goes on to read. Later calls
// compare the folders as well as the files, since a new data file has no stamp of its own in
// looked_.
bool Roster::looks_unchanged() const {
    if (looked_.isEmpty()) return false;
    for (const auto& [path, stamp] : looked_)
        if (!(file_stamp(path) == stamp)) return false;
    return true;
}

// Names, codes, enabled flags and paths grow together, so one index means the same Assistant in
// all four lists. Masters and clones have positions of their own: if the second of three files is
// a clone and the others are masters, the third has index 2 in Agentnames_list but 1 in
// Agentmasters_list.
void Roster::GAL() {
    // Rebuilt for every CmdMsg: the same folders and files give the same lists.
    if (looks_unchanged()) return;
    const QStringList files = data_files_looked_at();
    st_.Agentnames_list.clear();
    st_.Agentcodes_list.clear();
    st_.Agentenabled_list.clear();
    st_.Agentadfs_list.clear();
    st_.Agentmasters_list.clear();
    st_.agentclones_list.clear();
    for (const QString& path : files) {
        const FileStamp stamp = file_stamp(path);
        looked_.append({path, stamp});
        FileLook& look = files_[path];
        if (!(look.stamp == stamp)) {
            IniFile ini;
            ini.load(path);
            look = FileLook{stamp,
                            spaced(ini.value(QStringLiteral("SYS"), QStringLiteral("agentname"))),
                            spaced(ini.value(QStringLiteral("SYS"), QStringLiteral("agentcode"))),
                            ini.value(QStringLiteral("Aset"), QStringLiteral("Clone")),
                            ini.value(QStringLiteral("Aset"), QStringLiteral("Enabled"))};
        }
        st_.Agentcodes_list << look.code;
        st_.Agentnames_list << look.name;
        // The comparison is exact, so a file whose Clone value is absent or written differently
        // goes into neither list, though it still has its line in the parallel ones.
        if (look.clone == QLatin1String("false"))
            st_.Agentmasters_list << look.name;
        else if (look.clone == QLatin1String("true"))
            st_.agentclones_list << look.name;
        st_.Agentenabled_list << look.enabled;
        st_.Agentadfs_list << path;
    }
}

// Appends without clearing Agentlist, so a second call would double the entries. The four
// characters cut off are the suffix: Assistant1.adf becomes Assistant1.
void Roster::list_sub_assistants() {
    for (const QString& path : data_files()) {
        const QString file = QFileInfo(path).fileName();
        if (file.compare(kMainAdf, Qt::CaseInsensitive) != 0)
            st_.Agentlist << file.left(file.size() - 4);
    }
}

// A position n counts in Agentmasters_list, not in the full name list, and one outside it changes
// nothing. For a master, sub_loaded is raised before RCFG and lowered after assistant_loaded, so
// both run with it set.
void Roster::CAGT(int n) {
    const Settings& s = core_.settings;
    UiPort& ui = *core_.ui;
    if (n == -1) {
        data_.change([](Settings& changed) {
            changed.adf_file.clear();
            changed.resource_ID.clear();
        });
        // If the roster has no entry for the main data file, indexOf gives -1 and value() falls
        // back to the agent name in the settings.
        const QString main_name = st_.Agentnames_list.value(
            st_.Agentadfs_list.indexOf(core_.home.file(kMainAdf)), s.agent_name);
        emit core_.window.wait_shown(QStringLiteral("loading Assistant:") + main_name);
        if (s.support_popupmsgs)
            ui.show_message(UiPort::Box::Info,
                            QStringLiteral("loading main Assistant: ") + main_name);
        core_.trace(QStringLiteral("CAGT cond1 --> RCFG"));
        data_.RCFG();
        core_.trace(QStringLiteral("CAGT cond1 <-- RCFG"));
        tasks_.assistant_loaded();
        emit core_.window.wait_hidden();
        return;
    }
    if (n < 0 || n >= st_.Agentmasters_list.size()) return;
    st_.sub_loaded = true;
    const QString name = st_.Agentmasters_list[n];
    st_.subagentname = name;
    data_.change([&](Settings& changed) { changed.adf_file = name + QStringLiteral(".adf"); });
    emit core_.window.wait_shown(QStringLiteral("loading Assistant (%1)").arg(n));
    if (s.support_popupmsgs)
        ui.show_message(UiPort::Box::Info, QStringLiteral("loading Assistant: ") + name);
    core_.trace(QStringLiteral("CAGT cond2 --> RCFG"));
    data_.RCFG();
    core_.trace(QStringLiteral("CAGT cond2 <-- RCFG"));
    tasks_.assistant_loaded();
    emit core_.window.wait_hidden();
    st_.sub_loaded = false;
}

// Name and code must first match a roster entry. Outside main mode the name must also be that of
// the Assistant in the settings, so nothing needs loading. In main mode the main Assistant or a
// clone is loaded, and a sub-assistant not listed as a clone is refused.
bool Roster::IVA(const QString& name, const QString& code, QString& problems) {
    const Settings& s = core_.settings;
    qsizetype at = -1;
    // The first entry with this name decides: a later file with the same name is not considered,
    // even if its code would match. Case is ignored for the name but counts for the code.
    for (qsizetype i = 0; i < st_.Agentnames_list.size(); ++i)
        if (st_.Agentnames_list[i].compare(name, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    bool accepted = at >= 0 && code == st_.Agentcodes_list.value(at);
    if (accepted && !st_.main_mode) accepted = name == s.agent_name;
    if (!accepted) {
        // Asterisks stand in for the code, so the log shows its length but not its text.
        const QString line = QStringLiteral("Warning: Invalid sub-assistant [") +
                             cut_foreign(name) + QStringLiteral("] or code[ ") +
                             cut_foreign(QString(code.size(), u'*')) + QStringLiteral("] [IVA2]");
        core_.trace(line);
        core_.logs.error_log.add(line);
        return false;
    }
    const QString main_path = core_.home.file(kMainAdf);
    const QString main_name = st_.Agentnames_list.value(st_.Agentadfs_list.indexOf(main_path));
    if (st_.main_mode && name == main_name) {
        st_.subagentname = name;
        data_.change([](Settings& changed) {
            changed.adf_file = kMainAdf;
            changed.resource_ID.clear();
        });
        emit core_.window.wait_shown(QStringLiteral("loading Main: ") + name);
        core_.trace(QStringLiteral("IVA cond1 --> RCFG"));
        data_.RCFG();
        core_.trace(QStringLiteral("IVA cond1 <-- RCFG"));
        tasks_.assistant_loaded(problems);
        emit core_.window.wait_hidden();
        return true;
    }
    if (!st_.main_mode) return true;

    bool is_clone = false;
    for (const QString& c : st_.agentclones_list)
        if (c.compare(name, Qt::CaseInsensitive) == 0) is_clone = true;
    if (!is_clone) {
        if (s.support_popupmsgs)
            core_.ui->show_message(UiPort::Box::Warning, QStringLiteral("Warning - sub-agent: ") +
                                                             cut_foreign(name) +
                                                             QStringLiteral(" was not found"));
        const QString line = QStringLiteral("Warning: sub-assistant [") + cut_foreign(name) +
                             QStringLiteral("] was not found [IVA1]");
        core_.trace(line);
        core_.logs.error_log.add(line);
        return false;
    }
    // A clone already named in subagentname is not loaded again, so a run of messages for one
    // clone reads its data file once.
    if (st_.subagentname == name) return true;
    // The name is about to become a file name, so it is tested before any state or setting
    // changes.
    if (!name_is_safe(name)) return false;
    st_.subagentname = name;
    data_.change([&](Settings& changed) { changed.adf_file = name + QStringLiteral(".adf"); });
    emit core_.window.wait_shown(QStringLiteral("loading Assistant: ") + name);
    core_.trace(QStringLiteral("IVA cond2 --> RCFG"));
    data_.RCFG();
    core_.trace(QStringLiteral("IVA cond2 <-- RCFG"));
    tasks_.assistant_loaded(problems);
    emit core_.window.wait_hidden();
    return true;
}

// The order matters: adf_file is set first because the new file is saved under it, the files are
// written before RCFG reads them back, and edit_secondary at the end opens the entry that selected
// is set to here.
void Roster::add_sub_assistant() {
    const Settings& s = core_.settings;
    const auto taken = [&](const QString& c) {
        for (const QString& e : st_.Agentlist)
            if (e.compare(c, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    // The list size is tried first, then the numbers from 1 up. With Assistant1 and Assistant2
    // listed, the size gives Assistant2, which is taken, so the loop passes 1 and 2 and ends at
    // Assistant3.
    QString candidate = QStringLiteral("Assistant%1").arg(st_.Agentlist.size());
    for (int i = 1; taken(candidate); ++i)
        candidate = QStringLiteral("Assistant%1").arg(i);

    st_.Agentlist << candidate;
    st_.selected = int(st_.Agentlist.size()) - 1;
    data_.change([&](Settings& changed) {
        changed.adf_file = candidate + QStringLiteral(".adf");
        changed.agent_name = candidate;
    });

    // bounded() excludes its upper end, so the drawn part lies between 1 and 99999. The list
    // already holds the new entry: for the third sub-assistant and a drawn 4711, the resource ID
    // is 3_4711 and the folder tasks/3_4711/.
    const int random_part = pinned_random_part_
                                ? pinned_random_part_
                                : int(QRandomGenerator::global()->bounded(1, 100000));
    const QString rid = QStringLiteral("%1_%2").arg(st_.Agentlist.size()).arg(random_part);
    IniFile ini;
    ini.set(QStringLiteral("info"), QStringLiteral("created_on"), clock::date_now());
    ini.set(QStringLiteral("info"), QStringLiteral("original_name"), candidate);
    ini.set(QStringLiteral("SYS"), QStringLiteral("agentname"), candidate);
    ini.set(QStringLiteral("info"), QStringLiteral("resource_ID"), rid);
    data_.change([&](Settings& changed) { changed.resource_ID = rid; });
    try {
        ini.save(core_.home.file(s.adf_file));
        const QString folder = QStringLiteral("tasks/") + rid + u'/';
        QDir().mkpath(core_.home.file(folder));
        if (labels_.default_actionlist.isEmpty()) labels_.SDA();
        write_lines(core_.home.file(folder + QStringLiteral("UB5.ovc")),
                    labels_.default_actionlist);
        tasks_.texts.write_default_texts(folder);
        // The watch files take the lower-case name, such as assistant3.wad, and start with the
        // addresses and keywords now in the settings.
        const QString base = candidate.toLower();
        write_lines(core_.home.file(base + QStringLiteral(".wad")), s.watch_address);
        write_lines(core_.home.file(base + QStringLiteral(".wks")), s.watch_keywords);
    } catch (const FileError& e) {
        // A FileError ends the action before RCFG, so a data file that could not be written is not
        // loaded.
        const QString line = QStringLiteral("Error: Could not create the Assistant [%1]: %2 [DNA1]")
                                 .arg(candidate, QString::fromUtf8(e.what()));
        core_.handled_failure(line, line, line);
        return;
    }
    core_.trace(QStringLiteral("DNA --> RCFG"));
    data_.RCFG();
    core_.trace(QStringLiteral("DNA <-- RCFG"));
    core_.trace(QStringLiteral("DNA --> SCFG"));
    data_.SCFG();
    core_.trace(QStringLiteral("DNA --> SCFG"));
    edit_secondary();
}

// SCFG saves under the settings as they stand, so a caller must ask before it changes adf_file.
// The answer only decides about saving: both callers go on to load the other Assistant either way.
bool Roster::ask_save_first(const QString& tag) {
    if (!core_.ui->ask_yes_no(
            QStringLiteral("Do you want to save the current displayed data for ") +
            core_.settings.agent_name + QStringLiteral(" before loading the new Assistant?")))
        return false;
    core_.trace(tag + QStringLiteral(" --> SCFG"));
    data_.SCFG();
    core_.trace(tag + QStringLiteral(" <-- SCFG"));
    return true;
}

// sub_loaded stays set after the load, because the sub-assistant is now being edited; edit_main
// clears it.
void Roster::edit_secondary() {
    if (st_.selected < 0 || st_.selected >= st_.Agentlist.size()) return;
    ask_save_first(QStringLiteral("ESEC cond1"));
    st_.main_marks = QString::number(st_.selected);
    st_.sub_loaded = true;
    const QString name = st_.Agentlist[st_.selected];
    st_.subagentname = name;
    data_.change([&](Settings& s) { s.adf_file = name + QStringLiteral(".adf"); });
    core_.trace(QStringLiteral("ESEC cond2 --> RCFG"));
    data_.RCFG();
    core_.trace(QStringLiteral("ESEC cond2 <-- RCFG"));
    tasks_.assistant_loaded();
}

// resource_ID is emptied after RCFG but before assistant_loaded, so Tasks does not see an ID left
// by the load or by a sub-assistant edited before.
void Roster::edit_main(bool asked) {
    st_.sub_loaded = false;
    if (asked) ask_save_first(QStringLiteral("EMA"));
    st_.main_marks = QStringLiteral("M");
    data_.change([](Settings& s) { s.adf_file.clear(); });
    core_.trace(QStringLiteral("EMA --> RCFG"));
    data_.RCFG();
    core_.trace(QStringLiteral("EMA <-- RCFG"));
    data_.change([](Settings& s) { s.resource_ID.clear(); });
    tasks_.assistant_loaded();
    st_.account_fields_enabled = true;
    data_.change([](Settings& s) { s.AgentEnabled = false; });
}

void Roster::delete_selected() {
    if (st_.selected < 0 || st_.selected >= st_.Agentlist.size()) return;
    if (!core_.ui->ask_yes_no(
            QStringLiteral("Are you sure you want to deleted the selected assistant?")))
        return;
    // Once the entry is taken out, the old index would point at its neighbour, so selected goes
    // back to -1 and a further edit or delete does nothing until an entry is chosen.
    const QString name = st_.Agentlist.takeAt(st_.selected);
    st_.selected = -1;
    // The list holds file names, so the file stays inside the data home.
    if (name_is_safe(name)) {
        const QString adf =
            core_.home.file(resolve_in_home(core_.home, name + QStringLiteral(".adf")));
        QFile::remove(adf);
        QFile::remove(adf + u'~'); // its previous version goes with it
        file_changed(adf);
    }
    GAL();
    // The save question is skipped because the settings may still be those of the deleted
    // Assistant, and saving them could write its file anew.
    edit_main(false);
}

} // namespace orv
