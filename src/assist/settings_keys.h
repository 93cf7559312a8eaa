// The keys of an Assistant's data file: every setting's section, key and encoding in the order a
// save writes it, and the codec between a key's text in the file and the setting in memory.
#pragma once

#include "assist/switch_reactions.h"
#include "core/core.h"
#include "core/ini.h"
#include "core/secrets.h"
#include "lang/labels.h"

#include <vector>

namespace orv {

// The image address used where a template needs a blank image and none is set: a transparent
// one-pixel picture that needs no server.
extern const QString kBuiltinBlankURL;

// The attachment folders as the data file holds them: one comma text, with double quotes around
// entries that hold blanks, commas or quotes.
QString comma_text(const QStringList& list);
QStringList from_comma_text(const QString& text);

// The computer's dial-up entries, which the connection choice of a data file counts in.
class DialupEntries {
public:
    virtual ~DialupEntries() = default;
    virtual QStringList dialup_entries() const = 0;
};

// One key of the file: where it lives, how it is written, what it feeds.
struct SettingsKey {
    enum class Enc { Switch, Spaced, Compact, Text, Number };
    // Keys whose value is not a plain text or switch of the record.
    enum class Special {
        None,
        AutoCreated,
        Pos,
        Interval,
        Priority,
        AuthType,
        Connection,
        Cset,
        AttachPath,
        Password,
        Security
    };

    const char* section;
    const char* key;
    Enc enc;
    QString Settings::*text = nullptr;
    bool Settings::*flag = nullptr;
    void (SwitchReactions::*react)(Settings&, bool) = nullptr;
    Special special = Special::None;
    const char* missing = ""; // the value of a missing or empty key

    // Every key in the order a save writes it.
    static const std::vector<SettingsKey>& table();
};

// Reads and writes single keys between a parsed data file and the settings. A switch with a
// reaction is set through it; passwords are kept protected in the file, never in clear.
class SettingsKeyCodec {
public:
    SettingsKeyCodec(Settings& settings, Core& core, Labels& labels, SwitchReactions& reactions,
                     SecretStore& secrets, const DialupEntries& dialup);

    // The file the keys are read from, as the warnings name it.
    void set_reading_file(const QString& file) { reading_file_ = file; }
    void read_key(const IniFile& ini, const SettingsKey& k);
    // Every key of the section, in table order.
    void read_section(const IniFile& ini, const char* section);
    // The key's line as a save writes it; nothing for a password that cannot be protected.
    void write_key(QList<IniFile::Entry>& out, const SettingsKey& k);
    // The [RCFG_e1] warning: a value that cannot be read, and the default used instead.
    void bad_value(const SettingsKey& k, const QString& value);

    // Set when a password was read in clear from an older file; the save that protects it clears
    // it again.
    bool clear_password_read = false;

private:
    // Where the secret store keeps a password of the loaded Assistant's file.
    QString slot(const SettingsKey& k) const;

    Settings& settings_;
    Core& core_;
    Labels& labels_;
    SwitchReactions& reactions_;
    SecretStore& secrets_;
    const DialupEntries& dialup_;
    QString reading_file_;
};

} // namespace orv
