/*
 * Reads an Assistant's settings from its data file, writes them back and keeps the file's message
 * ID counter in step with the blocks reserved in memory. RCFG() parses the file and decodes its
 * sections into the settings; write_file() goes the other way, and SCFG() joins a save to a new
 * read. Both directions share one parsed form of the file, which holds good only for the path and
 * file stamp stored with it, so these three members have to change together.
 */
#include "assist/data_file.h"

#include "assist/data_file_names.h"

#include <QFile>
#include <QFileInfo>

namespace orv {

DataFile::DataFile(Settings& settings, Core& core, Labels& labels, RosterState& roster,
                   SwitchReactions& reactions, SecretStore& secrets, RosterPort& roster_lists,
                   const DialupEntries& dialup, CloneMapping& clones)
    : settings_(settings), core_(core), labels_(labels), roster_(roster),
      roster_lists_(roster_lists), dialup_(dialup), clones_(clones),
      codec_(settings, core, labels, reactions, secrets, dialup), watch_lists_(settings, core) {}

// Builds the values from lists of pointers to members, so one loop can set many fields alike. A
// new switch that has to start as true belongs in the first list; a field not named here keeps the
// default that Settings gives it.
Settings DataFile::start_values() {
    Settings s;
    for (bool Settings::*on :
         {&Settings::Ctrl_logmsgs,     &Settings::ctrl_agentmonitor, &Settings::support_startup,
          &Settings::support_blanking, &Settings::support_autocaps,  &Settings::support_archive,
          &Settings::set_autoupdate,   &Settings::item_usealturl,    &Settings::watch_enabled,
          &Settings::watch_adds,       &Settings::watch_keys,        &Settings::watch_del1,
          &Settings::Server_DSL,       &Settings::Ctrl_sun,          &Settings::Ctrl_mon,
          &Settings::Ctrl_tues,        &Settings::Ctrl_wed,          &Settings::Ctrl_thurs,
          &Settings::Ctrl_fri,         &Settings::Ctrl_sat,          &Settings::Ctrl_noprocessing})
        s.*on = true;
    // The labels of the start mode: a data file that keeps this mode changes no switch, so no
    // reaction would set them.
    s.Ctrl_readstatus = s.Ctrl_sendstatus = QStringLiteral("NoRead");
    s.Ctrl_holdstatus = QStringLiteral("Manual");
    s.Ctrl_ignorestatus = QStringLiteral("Off");
    s.Ctrl_combo = 0;
    s.Ctrl_Priority = 2;
    s.SMTP_AuthType = 0;
    s.Server_connect = 0;
    s.support_waitforconnection = QStringLiteral("2");
    s.support_waitfordisconn = QStringLiteral("1");
    s.counter_1 = QStringLiteral("A");
    s.counter_2 = QStringLiteral("1");
    s.file_val = QStringLiteral("1");
    s.POP_port = QStringLiteral("110");
    s.POP_maxsize = QStringLiteral("50");
    s.SMTP_port = QStringLiteral("25");
    s.SMTP_per_connection = QStringLiteral("50");
    for (QString Settings::*f :
         {&Settings::import_length, &Settings::import_header, &Settings::import_footer,
          &Settings::import_itemidx, &Settings::import_priceidx, &Settings::import_urlidx,
          &Settings::import_desidx, &Settings::readcount, &Settings::sendcount,
          &Settings::holdcount, &Settings::Ignorecount, &Settings::transcount, &Settings::SMScount,
          &Settings::faxcount})
        s.*f = QStringLiteral("0");
    // Every other text starts empty.
    s.agent_name.clear();
    s.mlag.clear();
    s.item_del.clear();
    s.window_top.clear();
    s.window_left.clear();
    return s;
}

// The name goes through resolve_in_home() because the file on disk may be spelled in another case,
// which write_file() puts right only at a save.
QString DataFile::loaded_path() const {
    return core_.home.file(resolve_in_home(core_.home, settings_.adf_file));
}

// Does only as much as has changed. A different file, different inputs or altered settings mean
// decoding the sections again; a difference in file_val alone means reading one key; with no
// difference the decoding is skipped. The SMS file, the watch lists and the clone step have their
// turn in all three cases, as they depend on more than this file.
void DataFile::RCFG() {
    Settings& s = settings_;
    if (s.adf_file.isEmpty()) s.adf_file = kMainAdf;
    codec_.set_reading_file(s.adf_file);
    // A file read again unchanged keeps its parsed form.
    const QString path = loaded_path();
    // The stamp is taken before the file is parsed. If the file changes in between, the older
    // stamp no longer matches at the next call, and the file is parsed again.
    const FileStamp stamp = file_stamp(path);
    if (path != parsed_path_ || !(stamp == parsed_stamp_) || !stamp.exists) {
        parsed_.load(path);
        parsed_path_ = path;
        parsed_stamp_ = stamp;
    }
    const IniFile& ini = parsed_;
    core_.trace(QStringLiteral("RCFG using file [") + s.adf_file + u']');

    // Each CmdMsg reads its Assistant's file again. The same file read into the settings it gave
    // last time gives them again, so only the steps that look at other files run then.
    const ReadInputs inputs{path,
                            stamp,
                            roster_.main_mode,
                            roster_.sub_loaded,
                            core_.flags.starting,
                            int(dialup_.dialup_entries().size())};
    bool unchanged = stamp.exists && inputs == last_inputs_ && s == last_result_;
    bool counter_only = false;
    if (stamp.exists && inputs == last_inputs_ && !unchanged &&
        s.file_val != last_result_.file_val) {
        // A message ID taken since (and not saved) is the usual difference: read just that key.
        Settings other = s;
        // With the earlier file_val put back, a difference that remains lies in another field and
        // forces the full read.
        other.file_val = last_result_.file_val;
        counter_only = unchanged = other == last_result_;
    }
    // While a block of message IDs is reserved, the file holds the top of the block and not the
    // last ID used. The value just read therefore passes through read_back() before it serves as
    // the counter, as it does in the full read below.
    if (counter_only) {
        for (const SettingsKey& k : SettingsKey::table())
            if (std::string_view(k.key) == "Ctr3") codec_.read_key(ini, k);
        s.file_val = ids_.read_back(path, s.file_val);
    }

    if (!unchanged) {
        codec_.read_section(ini, "POS");
        // The task folder name becomes part of paths: only plain names are taken.
        const QString rid =
            ini.value(QStringLiteral("info"), QStringLiteral("resource_ID"), s.resource_ID);
        // An empty name is taken without the test. A refused one is not assigned but handed to
        // bad_value().
        if (rid.isEmpty() || name_is_safe(rid))
            s.resource_ID = rid;
        else
            codec_.bad_value(SettingsKey{"info", "resource_ID", SettingsKey::Enc::Text}, rid);
        codec_.read_section(ini, "SYS");
        codec_.read_section(ini, "IDF");
        codec_.read_section(ini, "IT");
        codec_.read_section(ini, "CT");
        codec_.read_section(ini, "Pop3");
        codec_.read_section(ini, "Smtp");
        codec_.read_section(ini, "Conn");
        // Derived from Server_DSL, so it has to follow the sections read above. Dial-up also needs
        // a Ctrl_combo of at least 1: a 0 is raised to 1, and a 3 stays.
        s.dialup_mode = !s.Server_DSL;
        if (s.dialup_mode && s.Ctrl_combo < 1) s.Ctrl_combo = 1;
    }
    if (s.dialup_mode) {
        core_.trace(QStringLiteral("NOTE: dialup enabled"));
        if (s.support_popupmsgs)
            core_.ui->show_message(UiPort::Box::Info, QStringLiteral("Comm mode set to: Dialup"));
    }

    if (!unchanged) {
        codec_.read_section(ini, "SP");
        s.file_val = ids_.read_back(path, s.file_val);
    }
    if (!s.support_smsfile.isEmpty()) {
        QStringList lines;
        // The lines go into a local list first, so a file that cannot be read costs a warning and
        // leaves the earlier sms_list in force.
        if (read_lines(s.support_smsfile, lines)) {
            s.sms_list = lines;
        } else {
            const QString line =
                QStringLiteral("Warning: Could not read the SMS file [%1] [RCFG_e2]")
                    .arg(s.support_smsfile);
            core_.warn(line);
            core_.trace(line);
        }
    }
    s.support_fingerprint = fingerprint_id;

    if (!unchanged) {
        codec_.read_section(ini, "USER_VARS");
        codec_.read_section(ini, "FA");
        codec_.read_section(ini, "CMD");
        codec_.read_section(ini, "WA");
    } else {
        core_.trace(QStringLiteral("RCFG --> SCS"));
        labels_.SCS(s.cset);
        core_.trace(QStringLiteral("RCFG <-- SCS"));
    }
    watch_lists_.check_settings();
    watch_lists_.read();
    if (!unchanged) {
        codec_.read_section(ini, "HTML");
        if (roster_.sub_loaded) codec_.read_section(ini, "Aset");
    }
    // Has to follow the account sections: for a clone, the main account copy replaces the values
    // just read from the clone's own file.
    clones_.apply();
    if (!unchanged && roster_.main_mode) codec_.read_section(ini, "Co");
    last_inputs_ = inputs;
    // Taken after the clone step on purpose. Without the copied account in it, a clone whose own
    // account differs would not match at the next call and would be decoded again each time.
    last_result_ = s;
}

// Moves the data file first, so if that fails no other file has been moved. The roster takes the
// new name only after the files have theirs.
bool DataFile::rename_files(const QString& target) {
    Settings& s = settings_;
    // Cuts off the four characters of the extension, so "Sales.adf" gives "Sales". Both names must
    // end in such an extension.
    const QString old_base = s.adf_file.left(s.adf_file.size() - 4);
    const QString new_base = target.left(target.size() - 4);
    auto fail = [&](const QString& message) {
        core_.ui->show_message(UiPort::Box::Warning, message);
        core_.warn(message);
        return false;
    };
    const QString old_adf = core_.home.file(resolve_in_home(core_.home, s.adf_file));
    file_changed(old_adf);
    file_changed(core_.home.file(target));
    if (!QFile::rename(old_adf, core_.home.file(target)))
        return fail(QStringLiteral("Warning - could not rename the Assistant`s adf file [") +
                    s.adf_file + QStringLiteral(" to ") + target + u']');
    QFile::remove(old_adf + u'~'); // the previous version under the old name would stay for ever
    for (const char* ext : {".wad", ".wks"}) {
        const QString from =
            core_.home.file(resolve_in_home(core_.home, old_base + QLatin1String(ext)));
        file_changed(from);
        file_changed(core_.home.file(new_base + QLatin1String(ext)));
        // These two files are optional: one that does not exist is passed over and is no failure.
        if (QFileInfo::exists(from) &&
            !QFile::rename(from, core_.home.file(new_base + QLatin1String(ext))))
            return fail(
                QStringLiteral("Warning - could not rename the Assistant`s watch address file [") +
                old_base + QStringLiteral(" to ") + target + u']');
    }
    const qsizetype at = roster_.Agentlist.indexOf(roster_.subagentname);
    if (at < 0)
        return fail(
            QStringLiteral("Warning - missing Assistant listing, cannot updates or save. [") +
            roster_.subagentname + u']');
    // The list entry and subagentname change together, because the entry is looked up by that
    // name; with only one of them changed, the next rename would not find it.
    roster_.Agentlist[at] = new_base;
    roster_.subagentname = new_base;
    return true;
}

// Nothing is read after a refused or failed save, as the older file would replace the settings
// still waiting in memory.
void DataFile::SCFG() {
    if (write_file()) read_after_save();
}

void DataFile::read_after_save() {
    roster_lists_.GAL();
    core_.trace(QStringLiteral("SCFG --> RCFG"));
    RCFG();
    core_.trace(QStringLiteral("SCFG <-- RCFG"));
}

// Takes a new stamp at each call, so a file changed from outside since it was parsed is not
// mistaken for the one in memory. A file that was missing when it was stamped does not count as
// current.
bool DataFile::parsed_is_current(const QString& path) const {
    return path == parsed_path_ && parsed_stamp_.exists && file_stamp(path) == parsed_stamp_;
}

bool DataFile::write_file() {
    Settings& s = settings_;
    if (s.adf_file.isEmpty()) s.adf_file = kMainAdf;
    // Apart from the main Assistant's, the file is named after the Assistant, so the name is
    // tested before a file is renamed or written.
    if (!is_main_adf(s) && !name_is_safe(s.agent_name)) {
        const QString line =
            QStringLiteral("Warning - the Assistant name [%1] cannot be used as a file name, "
                           "the settings were not saved. [SCFG_e3]")
                .arg(s.agent_name);
        core_.ui->show_message(UiPort::Box::Warning, line);
        core_.warn(line);
        core_.trace(line);
        return false;
    }
    const QString target = target_adf(s);
    // The comparison ignores case: "Sales.adf" to "Office.adf" goes through rename_files(), while
    // "Sales.adf" to "SALES.adf" is left to the loop below.
    if (!is_main_adf(s) && target.compare(s.adf_file, Qt::CaseInsensitive) != 0 &&
        !rename_files(target))
        return false;
    // A name that differs only in case is the same Assistant: its files take the written name.
    for (const QString& ext :
         {QStringLiteral(".adf"), QStringLiteral(".wad"), QStringLiteral(".wks")}) {
        if (is_main_adf(s)) break;
        const QString want = target.left(target.size() - 4) + ext;
        const QString have = resolve_in_home(core_.home, want);
        if (have == want) continue;
        QFile::rename(core_.home.file(have), core_.home.file(want));
        file_changed(core_.home.file(have));
        file_changed(core_.home.file(want));
    }

    const QString path = core_.home.file(target);
    try {
        watch_lists_.save(is_main_adf(s) ? QString() : target.left(target.size() - 4));
        s.adf_file = target;
        emit core_.window.wait_shown(QStringLiteral("Saving..."));
        // Only the main Assistant's own account is handed to the clones.
        if (roster_.main_mode && is_main_adf(s)) clones_.take_main_account_copy();
        // Has to come before the image is built, or the file would get the old switch.
        if (roster_.sub_loaded) s.ctrl_agentmonitor = s.AgentEnabled;

        // The image leaves out the Aset section unless a sub-assistant is loaded, which matches
        // RCFG(), where that section is read under the same condition.
        QList<IniFile::Entry> image;
        image.reserve(qsizetype(SettingsKey::table().size()));
        for (const SettingsKey& k : SettingsKey::table())
            if (std::string_view(k.section) != "Aset" || roster_.sub_loaded)
                codec_.write_key(image, k);
        // The written counter may differ from file_val: to_write() lets the file hold the top of a
        // reserved block while the settings hold the ID last taken.
        for (IniFile::Entry& e : image)
            if (e.key == QLatin1String("Ctr3")) e.value = ids_.to_write(path, e.value);
        // The lines this program does not write are kept; the file read last is still in
        // memory unless it changed since.
        IniFile ini;
        if (parsed_is_current(path))
            ini = parsed_;
        else
            ini.load(path);
        ini.set_all(image);
        ini.save_keeping_previous(path);
        // The parsed form and its stamp are replaced only after the save has gone through. When
        // saving throws, the earlier pair stays and still belongs together.
        parsed_ = std::move(ini);
        parsed_path_ = path;
        parsed_stamp_ = file_stamp(path);
        if (codec_.clear_password_read) {
            // The kept previous version still holds the passwords in clear: it must not stay.
            QFile::remove(path + u'~');
            codec_.clear_password_read = false;
        }
        emit core_.window.wait_hidden();
    } catch (const FileError& e) {
        // The exception skips the call at the end of the try block, so the wait note has to be
        // hidden here as well.
        emit core_.window.wait_hidden();
        // What is in memory stays in force; the next save tries again.
        const QString line =
            QStringLiteral("Error: Could not save the settings to [%1]: %2 [SCFG_e1]")
                .arg(e.path(), QString::fromUtf8(e.what()));
        core_.handled_failure(line, line, line);
        return false;
    }
    return true;
}

// Saves only when take() asks for it, so an ID that needs no new block costs no write. A file_val
// that is not a whole number is passed on as 0.
void DataFile::keep_message_id() {
    const Settings& s = settings_;
    const QString path = core_.home.file(target_adf(s));
    if (!ids_.take(path, s.file_val.trimmed().toInt())) return;
    // The block is only reserved once the file holds its top.
    if (!write_file()) {
        ids_.drop(path);
        return;
    }
    read_after_save();
}

// Gives back the unused rest of each block by lowering the file's counter from the top to the last
// ID taken. With a last ID of 103 and a top of 110, a file that says 110 gets 103; one that says
// 112 is left alone, and so is a block used up to its top.
void DataFile::write_back_message_ids() {
    const QHash<QString, MessageIdBlocks::Block> blocks = ids_.take_all();
    for (auto it = blocks.constBegin(); it != blocks.constEnd(); ++it) {
        const QString& path = it.key();
        const QString top = QString::number(it->top);
        IniFile ini;
        if (parsed_is_current(path))
            ini = parsed_;
        else if (!ini.load(path))
            continue;
        // A counter changed outside since is left as it stands.
        if (it->last >= it->top || ini.get(QStringLiteral("SP"), QStringLiteral("Ctr3")) != top)
            continue;
        ini.set(QStringLiteral("SP"), QStringLiteral("Ctr3"), QString::number(it->last));
        try {
            ini.save_keeping_previous(path);
        } catch (const FileError& e) {
            // The file keeps the block's top: the IDs below it are skipped, never reused.
            const QString line =
                QStringLiteral("Warning: Could not write the last message ID to [%1]: %2 [SCFG_e4]")
                    .arg(e.path(), QString::fromUtf8(e.what()));
            core_.warn(line);
            core_.trace(line);
            continue;
        }
        // Blocks can belong to several files, but only one parsed form is kept, so it is replaced
        // only when this is its file.
        if (path == parsed_path_) {
            parsed_ = std::move(ini);
            parsed_stamp_ = file_stamp(path);
        }
    }
}

} // namespace orv
