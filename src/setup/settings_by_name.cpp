/*
 * Lets settings be looked up, shown, checked and changed by a SECTION.KEY name. A name is resolved
 * to an entry of the key table, and that entry's flag, special kind or text member decides how its
 * value is read and written. Checking and writing are separate: refusal() gives the reason a value
 * is not acceptable, and assign() relies on that check having passed, since it unwraps the parsed
 * values untested. apply() joins the two for a list of changes and keeps either all of them or
 * none.
 */
#include "setup/settings_by_name.h"

#include "assist/schedule.h"
#include "lang/names.h"
#include "mail/security.h"

#include <QFile>
#include <QRegularExpression>

#include <optional>

namespace orv {
namespace {

using Special = SettingsKey::Special;

// The position is the number stored in the settings: "High" is 1. Reordering would change what
// stored numbers mean.
const QStringList& priority_names() {
    static const QStringList names{"Highest", "High", "Normal", "Low", "Lowest"};
    return names;
}
// Position 1 is what ServerCheck::smtp() takes as a login.
const QStringList& auth_names() {
    static const QStringList names{"None", "Simple Login"};
    return names;
}

// Lower case throughout, so "Pop3.ServerPort" becomes "pop3.serverport"; the ids compared against
// it below must be written in lower case too.
QString id_of(const SettingsKey& k) {
    return (QLatin1String(k.section) + u'.' + QLatin1String(k.key)).toLower();
}

// An empty result means the word is no switch at all, which is different from false.
std::optional<bool> switch_word(const QString& v) {
    const QString w = v.trimmed().toLower();
    if (w == QLatin1String("true") || w == QLatin1String("on") || w == QLatin1String("yes") ||
        w == QLatin1String("1"))
        return true;
    if (w == QLatin1String("false") || w == QLatin1String("off") || w == QLatin1String("no") ||
        w == QLatin1String("0"))
        return false;
    return std::nullopt;
}

std::optional<qint64> whole_number(const QString& v, qint64 low, qint64 high) {
    // At most ten digits, so the conversion to 64 bits cannot overflow. "+5", "1.5" and an empty
    // text do not match.
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,10}$"));
    const QString t = v.trimmed();
    if (!digits.match(t).hasMatch()) return std::nullopt;
    const qint64 n = t.toLongLong();
    if (n < low || n > high) return std::nullopt;
    return n;
}

// A choice given by its number in the list or by its text.
std::optional<int> choice(const QString& v, const QStringList& texts) {
    // The number is tried first. For the priorities both "2" and "normal" give 2; "5" is out of
    // range, matches no text and gives nothing.
    if (const auto n = whole_number(v, 0, texts.size() - 1)) return int(*n);
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].compare(v.trimmed(), Qt::CaseInsensitive) == 0) return int(i);
    return std::nullopt;
}

// The position in interval_table() is the number kept in Ctrl_combo.
QStringList interval_names() {
    QStringList out;
    for (const Interval& i : interval_table())
        out << QLatin1String(i.shown);
    return out;
}

// Numbers each text as choice() accepts it, for example: 0 "None", 1 "Simple Login".
QString listed(const QStringList& texts) {
    QStringList out;
    for (qsizetype i = 0; i < texts.size(); ++i)
        out << QStringLiteral("%1 \"%2\"").arg(i).arg(texts[i]);
    return out.join(QStringLiteral(", "));
}

// refusal() fills %1 and %2 of "what" with low and high, so a changed limit also changes the
// message.
struct Range {
    const char* id;
    qint64 low, high;
    const char* what;
};
// The numbers the panels take, by key.
const Range* range_of(const QString& id) {
    static const Range ranges[] = {
        {"pop3.serverport", 1, 65535, "a port is a number from %1 to %2 (110, or 995 for SSL/TLS)"},
        {"smtp.smtpport", 1, 65535,
         "a port is a number from %1 to %2 (587 or 25, or 465 for SSL/TLS)"},
        {"pop3.maxmessagemb", 1, 2000, "the largest message is a number of MB from %1 to %2"},
        {"sp.connwait", 0, 99, "the wait is a number of minutes from %1 to %2"},
        {"sp.disconnwait", 0, 99, "the wait is a number of minutes from %1 to %2"},
        {"sp.starttab", 0, 11, "the panel is a number from %1 to %2"},
        {"sp.ctr3", 1, 2147483647, "the file reference is a number from %1 to %2"},
    };
    // Null means that the key has no range of its own, and refusal() goes on to its other checks.
    for (const Range& r : ranges)
        if (id == QLatin1String(r.id)) return &r;
    return nullptr;
}

bool is_host_key(const QString& id) {
    return id == QLatin1String("pop3.servername") || id == QLatin1String("smtp.smtpname") ||
           id == QLatin1String("wa.wad2");
}

bool is_address_key(const QString& id) {
    for (const char* k : {"sys.mymail", "sys.mymobile", "sys.fwdname", "sys.agentmail",
                          "sys.agentfwd", "sp.etestmail"})
        if (id == QLatin1String(k)) return true;
    return false;
}

// Looks for the characters below 0x20, which include tab and line breaks, and for 0x7f.
bool has_control(const QString& v) {
    for (const QChar c : v)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return true;
    return false;
}

} // namespace

SettingsByName::SettingsByName(Core& core, SwitchReactions& reactions, QStringList dialup_entries)
    : core_(core), reactions_(reactions), dialup_entries_(std::move(dialup_entries)) {}

QString SettingsByName::name_of(const SettingsKey& key) {
    return QLatin1String(key.section) + u'.' + QLatin1String(key.key);
}

bool SettingsByName::is_password(const SettingsKey& key) {
    return key.special == Special::Password;
}

const SettingsKey* SettingsByName::find(const QString& name, QString* error) {
    // Splits at the first dot. Without a dot both parts stay empty, which the error below reports
    // separately.
    const qsizetype dot = name.indexOf(u'.');
    const QString section = dot < 0 ? QString() : name.left(dot).trimmed();
    const QString key = dot < 0 ? QString() : name.mid(dot + 1).trimmed();
    QStringList sections, keys;
    for (const SettingsKey& k : SettingsKey::table()) {
        const QString sec = QLatin1String(k.section);
        if (!sections.contains(sec)) sections << sec;
        if (sec.compare(section, Qt::CaseInsensitive) != 0) continue;
        if (key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0) return &k;
        // Only keys of the named section are gathered, so an empty list after the loop means that
        // the section itself is unknown. The error is left untouched when the key is found.
        keys << QLatin1String(k.key);
    }
    if (error) {
        if (dot < 0)
            *error = QStringLiteral("%1 is not a setting: name it as SECTION.KEY, for example "
                                    "Pop3.ServerName")
                         .arg(name);
        else if (keys.isEmpty())
            *error = QStringLiteral("unknown setting %1: the data file has no section [%2]; its "
                                    "sections are %3")
                         .arg(name, section, sections.join(QStringLiteral(", ")));
        else
            *error = QStringLiteral("unknown setting %1: the keys of [%2] are %3")
                         .arg(name, section, keys.join(QStringLiteral(", ")));
    }
    return nullptr;
}

// Choices are given as their numbers, which refusal() and assign() accept back.
QString SettingsByName::value(const SettingsKey& k) const {
    const Settings& s = core_.settings;
    switch (k.special) {
    case Special::AutoCreated:
        return QStringLiteral("!!Do_not_edit!!");
    case Special::Interval:
        return QString::number(s.Ctrl_combo);
    case Special::Priority:
        return QString::number(s.Ctrl_Priority);
    case Special::AuthType:
        return QString::number(s.SMTP_AuthType);
    case Special::Connection:
        return QString::number(s.Server_connect);
    case Special::Cset:
        return QString::number(s.cset);
    case Special::AttachPath:
        return comma_text(s.attach_path);
    case Special::Password:
        // The mask has a fixed length, so it tells that a password is set but not how long it is.
        return (s.*k.text).isEmpty() ? QString() : QStringLiteral("********");
    // These kinds are held in the key's plain flag or text member, read below.
    case Special::Pos:
    case Special::Security:
    case Special::None:
        break;
    }
    if (k.flag) return s.*k.flag ? QStringLiteral("true") : QStringLiteral("false");
    return s.*k.text;
}

// An empty result means the value may be assigned. The order matters: keys that cannot be set by
// name are turned away before their value is looked at.
QString SettingsByName::refusal(const SettingsKey& k, const QString& value) {
    const QString id = id_of(k);
    const QString v = value.trimmed();
    // Tests the value as given, because trimming would hide a line break at its end, and a
    // password is stored untrimmed.
    if (has_control(value)) return QStringLiteral("a value cannot hold a line break or tab");
    if (k.special == Special::AutoCreated || id == QLatin1String("sp.fprintid"))
        return QStringLiteral("the program writes this key itself");
    if (QLatin1String(k.section) == QLatin1String("Aset"))
        return QStringLiteral("only a sub-assistant's data file has this key; change it on the "
                              "Assistant panel");
    if (k.special == Special::Cset)
        return QStringLiteral("a label set is chosen on the Cmds panel, which asks before it "
                              "replaces the labels you made");

    if (k.flag) {
        if (!switch_word(v)) return QStringLiteral("a switch is true or false");
        return {};
    }
    switch (k.special) {
    case Special::Pos:
        if (!whole_number(v, -100000, 100000)) return QStringLiteral("give a whole number");
        return {};
    case Special::Interval:
        if (!choice(v, interval_names()))
            return QStringLiteral("the checking interval is one of %1")
                .arg(listed(interval_names()));
        return {};
    case Special::Priority:
        if (!choice(v, priority_names()))
            return QStringLiteral("the priority is one of %1").arg(listed(priority_names()));
        return {};
    case Special::AuthType:
        if (!choice(v, auth_names()))
            return QStringLiteral("the authentication is one of %1").arg(listed(auth_names()));
        return {};
    case Special::Connection:
        // The upper limit follows the list: three entries allow -1 to 2, and an empty list leaves
        // -1 alone.
        if (!whole_number(v, -1, dialup_entries_.size() - 1))
            return dialup_entries_.isEmpty()
                       ? QStringLiteral("this computer has no dial-up entry: only -1 (none)")
                       : QStringLiteral("-1 (none) or the number of a dial-up entry: %1")
                             .arg(listed(dialup_entries_));
        return {};
    case Special::Security:
        if (!security_from_name(v))
            return QStringLiteral("the security is None, STARTTLS or SSL/TLS");
        return {};
    case Special::Password:
    case Special::AttachPath:
    case Special::AutoCreated:
    case Special::Cset:
    case Special::None:
        break;
    }
    // An empty text is not a number, so a key with a range cannot be cleared.
    if (const Range* r = range_of(id)) {
        if (!whole_number(v, r->low, r->high))
            return QString::fromLatin1(r->what).arg(r->low).arg(r->high);
        return {};
    }
    // Number keys without a range may be emptied.
    if (k.enc == SettingsKey::Enc::Number && !v.isEmpty() && !whole_number(v, 0, 2147483647))
        return QStringLiteral("give a number of 0 or more");
    if (is_host_key(id) && !v.isEmpty()) {
        // The second form is an IPv6 address in square brackets, such as [::1].
        static const QRegularExpression host(
            QStringLiteral("^[A-Za-z0-9._-]+$|^\\[[0-9A-Fa-f:.]+\\]$"));
        // Catches "pop.example.com:995" before the general pattern does, to say where the port
        // belongs.
        if (v.contains(u':') && !v.startsWith(u'['))
            return QStringLiteral("give the host name alone and the port in its own key");
        if (!host.match(v).hasMatch())
            return QStringLiteral("a host name holds letters, digits, dots and dashes only, such "
                                  "as pop.example.com");
        return {};
    }
    if (is_address_key(id) && !v.isEmpty()) {
        static const QRegularExpression address(QStringLiteral("^[^@\\s<>,;\"]+@[^@\\s<>,;\"]+$"));
        if (!address.match(v).hasMatch())
            return QStringLiteral("give one e-mail address, such as jane@example.com");
        return {};
    }
    if (id == QLatin1String("sys.username")) {
        // The signature check needs a real first and last name: the panel's own check and words.
        if (v.isEmpty()) return QStringLiteral("give the owner's first and last name");
        // Its boxes become the refusal's words rather than being shown.
        RecordingUi said;
        UiPort* const shown = core_.ui;
        core_.ui = &said;
        const bool good = NameCheck(core_, v);
        // The owner's interface must be back in place before "said" goes out of scope, or core_.ui
        // would point to a destroyed object.
        core_.ui = shown;
        if (good) return {};
        return said.boxes.isEmpty() ? QStringLiteral("give the owner's first and last name")
                                    : said.boxes.last();
    }
    if (id == QLatin1String("sp.smsfile") && !v.isEmpty()) {
        // Opened only to see whether it can be read; it closes when f goes out of scope.
        QFile f(v);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1: %2").arg(v, f.errorString());
        return {};
    }
    return {};
}

// Call it only with a value for which refusal() returned empty: the optionals are dereferenced
// without a test.
void SettingsByName::assign(Settings& s, const SettingsKey& k, const QString& value) {
    const QString v = value.trimmed();
    if (k.flag) {
        const bool on = *switch_word(v);
        // A key with a reaction hands the new state to it together with the settings; the flag is
        // not written here in that case.
        if (k.react)
            (reactions_.*k.react)(s, on);
        else
            s.*k.flag = on;
        return;
    }
    switch (k.special) {
    case Special::Interval:
        s.Ctrl_combo = *choice(v, interval_names());
        return;
    case Special::Priority:
        s.Ctrl_Priority = *choice(v, priority_names());
        return;
    case Special::AuthType:
        s.SMTP_AuthType = *choice(v, auth_names());
        return;
    case Special::Connection:
        s.Server_connect = int(*whole_number(v, -1, dialup_entries_.size() - 1));
        return;
    case Special::AttachPath:
        s.attach_path = from_comma_text(v);
        return;
    case Special::Security:
        // Stores the name as security_name() spells it rather than as typed.
        s.*k.text = security_name(*security_from_name(v));
        return;
    case Special::Password:
        // As typed: blanks at either end belong to a password.
        s.*k.text = value;
        return;
    case Special::Pos:
        // Going through the number normalises the text: "007" is stored as "7".
        s.*k.text = QString::number(*whole_number(v, -100000, 100000));
        return;
    // refusal() turns these down, so nothing is written.
    case Special::AutoCreated:
    case Special::Cset:
        return;
    case Special::None:
        break;
    }
    s.*k.text = v;
}

QStringList SettingsByName::apply(const QList<SettingChange>& changes) {
    QStringList refused;
    core_.store.change([&](Settings& s) {
        // Kept for the roll-back, since changes are written to s one by one as they pass.
        const Settings before = s;
        for (const SettingChange& c : changes) {
            // Checking goes on after a refusal, so the caller gets the reasons for all the bad
            // values at once.
            const QString why = refusal(*c.key, c.value);
            if (!why.isEmpty()) {
                // A refused password is named, never shown.
                refused << name_of(*c.key) + (is_password(*c.key) ? QString() : u'=' + c.value) +
                               QStringLiteral(": ") + why;
                continue;
            }
            assign(s, *c.key, c.value);
        }
        // One refusal undoes the whole list, including what reactions changed in s: of three
        // changes with the second refused, the first and third are not kept either.
        if (!refused.isEmpty()) s = before;
    });
    return refused;
}

} // namespace orv
