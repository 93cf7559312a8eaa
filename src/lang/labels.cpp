/*
 * Keeps the lists that turn the owner's own words into system commands, as lines of the form
 * label=command. One built-in table yields the ready-made sets, the initial preview and the
 * default list. A chosen set first lands in the preview; load_set copies it into the action list,
 * which ISA searches and CLS writes to disk. An edit in the label editor waits in label_field
 * until CLS applies it. SDA has to run before CRT, or CRT installs an empty list.
 */
#include "lang/labels.h"

#include <QFile>

#include "core/text.h"

namespace orv {
namespace {

// One system command with its label in each of the nine sets and in the preview. An empty label
// leaves the command out of that set, but it must still be written: a left-out one would be a null
// pointer, which label_set dereferences.
struct SetRow {
    const char* command;
    const char* labels[9];
    const char* preview;
};

constexpr SetRow kRows[] = {
#include "lang/label_sets.inc"
};
constexpr int kNewqty = 18, kNewdelivery = 19; // rows swapped in set 7, the preview and SDA

// Row order for a list: set 7, the initial preview and the default list put newdelivery first.
QList<int> row_order(bool delivery_first) {
    // Yields indices, so the table itself keeps one order. With the flag set, position 18 holds 19
    // and position 19 holds 18; the table needs at least 20 rows for that swap.
    QList<int> order;
    for (int i = 0; i < int(std::size(kRows)); ++i)
        order << i;
    if (delivery_first) order.swapItemsAt(kNewqty, kNewdelivery);
    return order;
}

QString comma_text(const QStringList& l) {
    return l.join(u',');
}

} // namespace

Labels::Labels(Core& core) : core_(core) {
    preview_Actionlist = initial_preview();
}

const QStringList& Labels::system_commands() {
    static const QStringList all = [] {
        QStringList l;
        for (const SetRow& r : kRows)
            l << QLatin1String(r.command);
        return l;
    }();
    return all;
}

QStringList Labels::label_set(int n) {
    QStringList out;
    if (n < 1 || n > 9) return out;
    for (int i : row_order(n == 7)) {
        const char* label = kRows[i].labels[n - 1];
        if (*label) out << QLatin1String(label) + u'=' + QLatin1String(kRows[i].command);
    }
    return out;
}

// The name of set n stands at index n - 1, so "PhoneKeys" at index 6 is set 7.
const QStringList& Labels::set_names() {
    static const QStringList names{"Default",   "ShortOnes",       "QuickKeys",
                                   "BerryKeys", "Berry71Keys",     "PalmKeys",
                                   "PhoneKeys", "Portal Defaults", "Cell Defaults"};
    return names;
}

QStringList Labels::initial_preview() {
    QStringList out;
    for (int i : row_order(true))
        out << QLatin1String(kRows[i].preview) + u'=' + QLatin1String(kRows[i].command);
    return out;
}

QString Labels::GL(const QString& line) {
    core_.trace(QStringLiteral("#--> GL using [") + line + u']');
    if (!line.contains(u'=')) {
        core_.trace(QStringLiteral("#<-- GL cond2 returning [] [error?]"));
        return {};
    }
    // The orv:: is needed: inside the class a plain GL names this method, which would call itself
    // without end.
    const QString r = orv::GL(line);
    core_.trace(QStringLiteral("#<-- GL cond1 returning [") + r + u']');
    return r;
}

QString Labels::GR(const QString& line) {
    core_.trace(QStringLiteral("#--> GR using [") + line + u']');
    if (!line.contains(u'=')) {
        core_.trace(QStringLiteral("#<-- GR cond2 returning [] [error?]"));
        return {};
    }
    const QString r = orv::GR(line);
    core_.trace(QStringLiteral("#<-- GR cond1 returning [") + r + u']');
    return r;
}

void Labels::set_actionlist(QStringList lines) {
    actionlist_ = std::move(lines);
    // The lookup table is only marked here and rebuilt at the next ISA. Code that changed
    // actionlist_ without this mark would leave ISA answering from the old lines.
    index_stale_ = true;
}

void Labels::rebuild_index() {
    by_label_.clear();
    for (const QString& line : actionlist_) {
        if (!line.contains(u'=')) continue;
        const QString label = orv::GL(line).toLower();
        // A label given twice keeps its first command: after "buy=use" a later "Buy=do" is
        // ignored, since labels are compared in lower case.
        if (!by_label_.contains(label)) by_label_.insert(label, orv::GR(line));
    }
    index_stale_ = false;
}

QString Labels::ISA(const QString& word) {
    if (core_.logs.sw.support_results)
        core_.ui->show_message(UiPort::Box::Info, QStringLiteral("Cmds: [_") +
                                                      list_text(actionlist_) +
                                                      QStringLiteral("_]"));
    // Fewer than five lines count as no list at all. The list is replaced by one line without "=",
    // which matches no word, so the next call reports again unless a list has been set meanwhile.
    if (actionlist_.size() < 5) {
        core_.trace(QStringLiteral("Error: no cmds for agent[") + core_.settings.agent_name +
                    QStringLiteral("] [IA1]"));
        core_.warn(QStringLiteral("Warning: no command list found! [IA1]"));
        try {
            write_lines(core_.home.file(QStringLiteral("trace.txt")), core_.logs.testmemo.lines());
        } catch (const FileError&) {
            core_.warn(QStringLiteral("Error: Could not save [") +
                       core_.home.file(QStringLiteral("trace.txt")) + QStringLiteral("] [IA1]"));
        }
        set_actionlist({QStringLiteral("Error [was empty]")});
    }
    if (index_stale_) rebuild_index();

    // Labels come before system names: with "cost=newprice" in the list, "Cost" gives "newprice"
    // from the table.
    const QString key = StripLead(StripTail(word)).toLower();
    if (const auto it = by_label_.constFind(key); it != by_label_.constEnd()) return *it;

    // A relabelled command still answers to its own name, as long as some line leads to it:
    // "newprice" is found on the right of "cost=newprice". The right side is compared as stored,
    // so one with capitals does not match.
    const QString bare = StripTail(word).toLower();
    for (const QString& line : actionlist_)
        if (line.contains(u'=') && orv::GR(line) == bare) return bare;

    return word == QLatin1String("ov!") ? word : QString();
}

void Labels::SDA() {
    default_actionlist.clear();
    for (int i : row_order(true))
        default_actionlist << QLatin1String(kRows[i].command) + u'=' +
                                  QLatin1String(kRows[i].command);
    core_.trace(QStringLiteral("cmd list set to [") + comma_text(default_actionlist) + u']');
}

void Labels::SCL(int n) {
    core_.trace(QStringLiteral("SCL [begin]"));
    core_.trace(QStringLiteral("SCL (sender.tag) value [%1]").arg(n));
    if (n <= 0 || n > 9) {
        core_.warn(QStringLiteral("Error: Invalid tag value [SCL1]"));
        core_.trace(QStringLiteral("SCL1 [error] (invalid tag value)"));
    } else {
        // Only the preview changes; the owner's action list stays until load_set copies the
        // preview over it.
        preview_Actionlist = label_set(n);
    }
    preview_number = n;
    core_.trace(QStringLiteral("SCL [end]"));
}

void Labels::choose_set(int n) {
    if (n < 1 || n > 9 || n == chosen_set) return;
    static const char* opening[] = {"cmd_Dlbl.click", "cmd_Slbl.click",      "cmd_Qlbl.click",
                                    "cmd_Blbl.click", "cmd_Blbl.click",      "cmd_Plbl.click",
                                    "cmd_Plbl.click", "cmd_portallbl.click", "cmd_celllbl.click"};
    static const char* closing[] = {"cmd_Dlbl.click", "cmd_Slbl.click",      "cmd_Qlbl.click",
                                    "cmd_Blbl.click", "cmd_Blbl.click",      "cmd_Plbl.click",
                                    "cmd_Plbl.click", "cmd_protallbl.click", "cmd_celllbl.click"};
    chosen_set = n;
    core_.trace(QLatin1String(opening[n - 1]) + QStringLiteral(" --> SCL"));
    SCL(n);
    core_.trace(QLatin1String(closing[n - 1]) + QStringLiteral(" <-- SCL"));
}

void Labels::SCS(int n) {
    core_.trace(QStringLiteral("SCS [begin]"));
    core_.trace(QStringLiteral("SCS (cmdset_id) value [%1]").arg(n));
    if (n <= 0 || n > 9) {
        const QString line =
            QStringLiteral("Error: Cmdset_id out of range, value [%1] [SCS1]").arg(n);
        core_.trace(line);
        core_.warn(line);
    } else if (n != chosen_set) {
        // The preview is refilled only when the set changes. At start chosen_set is 1, so SCS(1)
        // leaves the initial preview in place, and that is what the fallback below then loads.
        chosen_set = n;
        SCL(n);
    }
    if (!first_run) {
        const QString folder = task_folder();
        const QString file = folder + QStringLiteral("UB5.ovc");
        core_.trace(QStringLiteral("SCS (actionlist) load [") + file + u']');
        QStringList loaded;
        const QString path = core_.home.file(file);
        if (read_lines(path, loaded)) {
            set_actionlist(loaded);
        } else {
            // A file that was never written is made here, which is no cause for a warning.
            if (QFile::exists(path)) {
                const QString line = QStringLiteral("Warning: Could not load command set [") +
                                     file + QStringLiteral("] [SCS2]");
                core_.trace(line);
                core_.warn(line);
            }
            core_.trace(QStringLiteral("SCS --> SL [on exception]"));
            // The preview stands in for the file that gave no list. It must be in the action list
            // before save_list, which writes that list to the same path for the next read.
            load_set(false);
            core_.trace(QStringLiteral("SCS <-- SL [on exception]"));
            core_.trace(QStringLiteral("SCS (actionlist) save [") + file +
                        QStringLiteral("] contains [") + comma_text(actionlist_) + u']');
            save_list(file, actionlist_);
        }
    }
    cmd_combo = actionlist_;
    core_.trace(QStringLiteral("SCS [end]"));
}

bool Labels::load_set(bool ask) {
    if (ask) {
        if (!core_.ui->ask_yes_no(
                QStringLiteral("Warning - Loading a new Command Label Set will delete any user "
                               "defined command labels "
                               "you currently have assigned. Do you you want to continue?")))
            return false;
        cmd_combo = preview_Actionlist;
    }
    // The selected index and the typed label belong to the old list; left in place, the next CLS
    // would put that label on an unrelated line.
    editor_selection = -1;
    set_actionlist(preview_Actionlist);
    actionlist_number_ = preview_number;
    label_field.clear();
    return true;
}

// A failed write is reported and goes no further, so CLS carries on with its next file and the
// settings.
void Labels::save_list(const QString& file, const QStringList& lines) {
    try {
        write_lines(core_.home.file(file), lines);
    } catch (const FileError& e) {
        const QString line =
            QStringLiteral("Error: Could not save [") + e.path() + QStringLiteral("] [CLS1]");
        core_.handled_failure(line, line, line);
    }
}

void Labels::CLS(VariableEditor& variables) {
    if (variables.editing_variable()) {
        variables.save_edited_variable();
        core_.trace(QStringLiteral("CLS cond1 --> SCFG"));
        core_.store.SCFG();
        core_.trace(QStringLiteral("CLS cond1 <-- SCFG"));
        return;
    }
    const QString folder = task_folder();
    core_.trace(QStringLiteral("CLS (preview) save to [") + folder +
                QStringLiteral("0B5.ovc] contents [") + comma_text(preview_Actionlist) + u']');
    save_list(folder + QStringLiteral("0B5.ovc"), preview_Actionlist);
    core_.trace(QStringLiteral("CLS (actionlist) save to [") + folder +
                QStringLiteral("UB5.ovc] contents [") + comma_text(actionlist_) + u']');
    save_list(folder + QStringLiteral("UB5.ovc"), actionlist_);
    core_.trace(QStringLiteral("CLS cond2 --> SCFG"));
    core_.store.SCFG();
    core_.trace(QStringLiteral("CLBS cond 2 <-- SCFG"));

    // A pending edit is applied after the first save, so UB5.ovc is then written a second time.
    // With "price=newprice" selected and "cost" typed, the line becomes "cost=newprice". An index
    // out of range or an empty label skips the step.
    if (editor_selection >= 0 && editor_selection < cmd_combo.size() && !label_field.isEmpty()) {
        cmd_combo[editor_selection] = label_field + u'=' + orv::GR(cmd_combo[editor_selection]);
        label_field.clear();
        editor_selection = -1;
        // The whole editor list becomes the action list, and must do so before save_list writes
        // actionlist_.
        set_actionlist(cmd_combo);
        core_.trace(QStringLiteral("CLS cond3 actionlist contents [") + comma_text(actionlist_) +
                    u']');
        core_.trace(QStringLiteral("CLS cond3 (actionlist) save to [") + folder +
                    QStringLiteral("UB5.ovc]"));
        save_list(folder + QStringLiteral("UB5.ovc"), actionlist_);
        core_.trace(QStringLiteral("CLS cond4 --> SCFG"));
        core_.store.SCFG();
        core_.trace(QStringLiteral("CLS cond4 <-- SCFG"));
    }
}

void Labels::CRT() {
    core_.trace(QStringLiteral("CRT actionlist set to [") + comma_text(default_actionlist) + u']');
    set_actionlist(default_actionlist);
    cmd_combo = default_actionlist;
    // With no typed label CLS applies no edit, even if a line is still selected.
    label_field.clear();
}

void Labels::SC() {
    core_.trace(QStringLiteral("HOpen --> SC"));
    cmd_cmds.clear();
    core_.trace(QStringLiteral("SC (cmd_cmds) set count[%1] listing [").arg(actionlist_.size()) +
                comma_text(actionlist_) + u']');
    if (actionlist_.isEmpty()) {
        core_.warn(QStringLiteral("Error: Empty cmd set [SC1]"));
        core_.trace(QStringLiteral("SC Error [no lines] [exit]"));
    } else {
        for (const QString& line : actionlist_)
            cmd_cmds << orv::GL(line);
    }
    core_.trace(QStringLiteral("HOpen <-- SC"));
}

bool Labels::select_editor_line(int index) {
    if (index < 0 || index >= cmd_combo.size()) return false;
    editor_selection = index;
    label_field = orv::GL(cmd_combo[index]);
    return true;
}

QString Labels::switch_view() {
    // Flipped before the caption is picked, so the caption tells of the new state.
    showing_actionlist = !showing_actionlist;
    return showing_actionlist ? QStringLiteral("Your Custom Names:")
                              : QStringLiteral("Default Names In Set:");
}

QString Labels::task_folder(const Settings& s) {
    // An ID of "12" gives "tasks/12/"; the closing slash matters, as callers append the file name
    // directly.
    const QString& rid = s.resource_ID;
    return rid.isEmpty() ? QStringLiteral("tasks/") : QStringLiteral("tasks/") + rid + u'/';
}

} // namespace orv
