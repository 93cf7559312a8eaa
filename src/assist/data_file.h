// The Assistant's data file: every setting between memory and its INI file, the companion files,
// and the first-run set-up of a new data home.
#pragma once

#include "assist/roster_state.h"
#include "assist/switch_reactions.h"
#include "core/core.h"
#include "core/ini.h"
#include "core/secrets.h"
#include "lang/labels.h"

#include <functional>

namespace orv {

// What the task and variable stores do when the data file asks; empty until they exist.
struct StoreHooks {
    std::function<void()> load_task_files;
    std::function<void()> save_task_files;
    std::function<void(const QString& folder)> write_default_tasks;
    std::function<void()> write_default_variables;
    std::function<QStringList()> user_task_list;
};

// The image address used where a template needs a blank image and none is set: a transparent
// one-pixel picture that needs no server.
extern const QString kBuiltinBlankURL;
extern const QString kMainAdf; // "0A5.adf"

class DataFile : public SettingsStore {
public:
    DataFile(Core& core, Labels& labels, RosterState& roster, SwitchReactions& reactions,
             SecretStore& secrets);

    void RCFG() override;
    void SCFG() override;
    // Makes sure the main Assistant's data file and the default files exist; marks a first run.
    void AS();

    // The settings a new installation starts from.
    static Settings start_values();

    // The roster rebuild that follows every save.
    std::function<void()> GAL;
    // The names of the computer's dial-up entries.
    std::function<QStringList()> dialup_entries;
    StoreHooks stores;

    bool first_run = false;
    // Replaces the fingerprint text after every read: fixed for this installation.
    QString fingerprint_id;

    // The clone mapping and the main account copy, shared with the roster.
    void clone_mapping();
    void take_main_account_copy();

    // The file of that name in the data home, matched without regard to case as the names were
    // made on a desktop whose file names ignore it; the name itself when there is none.
    QString resolve(const QString& name) const;

    // True when `name` can name a data file inside the data home.
    static bool name_is_safe(const QString& name);
    // "0A5.adf" for the main Assistant, else the name in lower case with ".adf".
    QString target_file() const;
    bool is_main() const;

    enum class Enc { Switch, Spaced, Compact, Text, Number };
    // Keys whose value is not a plain text or switch of the record.
    enum class Special { None, AutoCreated, Pos, Interval, Priority, AuthType, Connection, Cset, AttachPath, Password, Security };

    // One key of the file: where it lives, how it is written, what it feeds.
    struct Key {
        const char* section;
        const char* key;
        Enc enc;
        QString Settings::*text = nullptr;
        bool Settings::*flag = nullptr;
        void (SwitchReactions::*react)(bool) = nullptr;
        Special special = Special::None;
        const char* missing = ""; // the value of a missing or empty key
    };
    // Every key in the order a save writes it.
    static const std::vector<Key>& table();

private:

    void read_key(const IniFile& ini, const Key& k);
    void write_key(IniFile& ini, const Key& k);
    void read_section(const IniFile& ini, const char* section);
    void bad_value(const Key& k, const QString& value);
    void read_watch_lists();
    void save_watch_lists(const QString& base);
    void check_watch_settings();
    bool rename_files(const QString& target);
    QString slot(const Key& k) const;

    Core& core_;
    Labels& labels_;
    RosterState& roster_;
    SwitchReactions& reactions_;
    SecretStore& secrets_;
    QString reading_file_;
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
    bool clear_password_read_ = false; // a password was read from an older file in clear
    Settings last_result_;
};

} // namespace orv
