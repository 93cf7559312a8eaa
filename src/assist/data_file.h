// The Assistant's data file: every setting between memory and its INI file (RCFG, SCFG), with a
// cache that spares the read that every CmdMsg makes of an unchanged file.
#pragma once

#include "assist/clone_mapping.h"
#include "assist/data_file_names.h"
#include "assist/message_id_blocks.h"
#include "assist/roster_state.h"
#include "assist/settings_keys.h"
#include "assist/watch_lists.h"
#include "core/core.h"
#include "core/ini.h"
#include "lang/labels.h"
#include "lang/roster_port.h"

namespace orv {

class DataFile : public SettingsStore {
public:
    // `roster_lists` is rebuilt after every save; `clones` maps a clone's account at every read.
    // The settings are the ones this reads and writes.
    DataFile(Settings& settings, Core& core, Labels& labels, RosterState& roster,
             SwitchReactions& reactions, SecretStore& secrets, RosterPort& roster_lists,
             const DialupEntries& dialup, CloneMapping& clones);

    // Reads the loaded Assistant's data file into the settings.
    void RCFG() override;
    // Saves the settings into the loaded Assistant's data file (renaming its files when the
    // Assistant was renamed), rebuilds the roster and reads the file back.
    void SCFG() override;
    // Saves only when the ID is the first of a new block.
    void keep_message_id() override;
    void write_back_message_ids() override;

    // The settings a new installation starts from.
    static Settings start_values();

    // Replaces the fingerprint text after every read: fixed for this installation.
    QString fingerprint_id;

protected:
    Settings& writable() override { return settings_; }

private:
    bool rename_files(const QString& target);
    // SCFG's writing part: false when nothing was written.
    bool write_file();
    // SCFG's reading part: the roster rebuilt and the file read back.
    void read_after_save();
    // The file read last is `path` and has not changed since.
    bool parsed_is_current(const QString& path) const;
    QString loaded_path() const;

    Settings& settings_;
    Core& core_;
    Labels& labels_;
    RosterState& roster_;
    RosterPort& roster_lists_;
    const DialupEntries& dialup_;
    CloneMapping& clones_;
    SettingsKeyCodec codec_;
    WatchLists watch_lists_;
    IniFile parsed_;
    QString parsed_path_;
    FileStamp parsed_stamp_;
    struct ReadInputs {
        QString path;
        FileStamp stamp;
        bool main_mode = false, sub_loaded = false, starting = false;
        int dialup_entries = 0;
        bool operator==(const ReadInputs&) const = default;
    };
    ReadInputs last_inputs_;
    Settings last_result_;
    MessageIdBlocks ids_;
};

} // namespace orv
