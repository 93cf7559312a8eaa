// The Assistant's data file: every setting between memory and its INI file, the companion files,
// and the first-run set-up of a new data home.
#pragma once

#include "assist/roster_state.h"
#include "assist/switch_reactions.h"
#include "core/core.h"
#include "core/ini.h"
#include "core/secrets.h"
#include "lang/labels.h"
#include "lang/roster_port.h"
#include "lang/tasks.h"
#include "lang/variables.h"

namespace orv {

// The computer's dial-up entries, which the connection choice of a data file counts in.
class DialupEntries {
public:
    virtual ~DialupEntries() = default;
    virtual QStringList dialup_entries() const = 0;
};

// The image address used where a template needs a blank image and none is set: a transparent
// one-pixel picture that needs no server.
extern const QString kBuiltinBlankURL;
extern const QString kMainAdf; // "0A5.adf"

class DataFile : public SettingsStore {
public:
    // `roster_lists` is rebuilt after every save; `tasks` and `variables` get their default
    // files on a first run, and the tasks of each Assistant loaded.
    DataFile(Core& core, Labels& labels, RosterState& roster, SwitchReactions& reactions,
             SecretStore& secrets, Tasks& tasks, Variables& variables, RosterPort& roster_lists,
             const DialupEntries& dialup);

    void RCFG() override;
    void SCFG() override;
    // Makes sure the main Assistant's data file and the default files exist; marks a first run.
    void AS();

    // The settings a new installation starts from.
    static Settings start_values();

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
    Tasks& tasks_;
    Variables& variables_;
    RosterPort& roster_lists_;
    const DialupEntries& dialup_;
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
