// The loaded Assistant's settings read and changed by their names in the data file
// ("Pop3.ServerPort"), each value checked as the panel that shows it checks it. It is how the
// program is set up without a window.
#pragma once

#include "assist/settings_keys.h"
#include "assist/switch_reactions.h"
#include "core/core.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

// One change asked for: a key of the data file and the value as the owner would type it.
struct SettingChange {
    const SettingsKey* key = nullptr;
    QString value;
};

class SettingsByName {
public:
    // `dialup_entries`: the computer's phone book, which a connection choice counts in.
    SettingsByName(Core& core, SwitchReactions& reactions, QStringList dialup_entries);

    // "SECTION.KEY" without regard to case. Nullptr, with `error` saying which names there are,
    // for a section or key the data file does not have.
    static const SettingsKey* find(const QString& name, QString* error);
    // How the program names a key: "Pop3.ServerPort".
    static QString name_of(const SettingsKey& key);
    static bool is_password(const SettingsKey& key);

    // The setting as it is in force, in the form a change takes. A password that is set shows
    // as ********, never in clear.
    QString value(const SettingsKey& key) const;

    // Checks every change in order against the settings as the earlier ones leave them, and
    // makes them as the panels do (a switch with its reaction). All or nothing: when any is
    // refused, the settings are as they were and each refusal is one line naming the setting.
    // Saving is the caller's.
    QStringList apply(const QList<SettingChange>& changes);

private:
    // Why the value is refused, empty when it is good.
    QString refusal(const SettingsKey& key, const QString& value);
    void assign(Settings& s, const SettingsKey& key, const QString& value);

    Core& core_;
    SwitchReactions& reactions_;
    QStringList dialup_entries_;
};

} // namespace orv
