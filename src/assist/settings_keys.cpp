/*
 * Turns the settings into ini entries and back, one key at a time. One table ties each section and
 * key to a Settings member and an encoding; read_section runs read_key over a section's rows in
 * table order, and write_key makes the entry for one row. Order matters on reading, because some
 * values fall back on others loaded earlier: a security choice on its port, altURL on the home
 * page. Unusable values go through bad_value to the warnings and the trace, and passwords go
 * through the SecretStore under the name that slot() builds.
 */
#include "assist/settings_keys.h"

#include "assist/data_file_names.h"

#include <QHash>
#include <cstring>

namespace orv {

const QString kBuiltinBlankURL = QStringLiteral(
    "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

namespace {

using Key = SettingsKey;
using Enc = SettingsKey::Enc;
using Special = SettingsKey::Special;
using React = void (SwitchReactions::*)(Settings&, bool);

// Accepts whole decimal numbers that fit an int: "12" and "-3" pass, while "1.5", empty text and
// "9999999999" do not.
bool is_number(const QString& v) {
    bool ok = false;
    v.toInt(&ok);
    return ok;
}

// A text row has no flag, no reaction and no special kind, so it takes the general path at the end
// of read_key and write_key. `missing` stands in for an absent or empty value, and for a Number
// row also for text that is no number.
Key T(const char* s, const char* k, Enc e, QString Settings::*m, const char* missing = "") {
    return Key{s, k, e, m, nullptr, nullptr, Special::None, missing};
}
// With a reaction given, read_key calls it and does not write the flag itself. write_key still
// saves the flag, so `m` must be the member that the reaction keeps up to date.
Key B(const char* s, const char* k, bool Settings::*m, React r = nullptr) {
    return Key{s, k, Enc::Switch, nullptr, m, r, Special::None, ""};
}
// `m` may stay null only for kinds whose code names its own member, such as Interval or Cset. Pos,
// Password and Security go through the pointer and need it.
Key X(const char* s, const char* k, Special sp, QString Settings::*m = nullptr) {
    return Key{s, k, Enc::Text, m, nullptr, nullptr, sp, ""};
}
} // namespace

// A list as one comma text: entries with blanks, commas or quotes are quoted.
QString comma_text(const QStringList& l) {
    QStringList out;
    for (QString e : l) {
        // An empty entry is quoted as well, so a list of one empty entry becomes a pair of quotes
        // while an empty list becomes no text; from_comma_text can then tell them apart. Quotes
        // inside an entry are doubled: x"y is stored as "x""y".
        if (e.contains(u' ') || e.contains(u',') || e.contains(u'"') || e.isEmpty()) {
            e.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            e = u'"' + e + u'"';
        }
        out << e;
    }
    return out.join(u',');
}

// Reads the text in one walk, and a comma splits entries only outside quotes. For example
// a,"b,c","x""y" gives the three entries a then b,c then x"y.
QStringList from_comma_text(const QString& text) {
    QStringList out;
    QString cur;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        any = true;
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or the first of the pair
            // would end the quoted part. The extra step of `i` skips the second quote.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cur += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cur += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    // No comma follows the last entry, so it is added here. Without `any`, empty text would give a
    // list of one empty entry instead of an empty list; the text a, still gives two entries, a and
    // an empty one.
    if (any) out << cur.trimmed();
    return out;
}

// Every key in the order a save writes it.
const std::vector<SettingsKey>& SettingsKey::table() {
    using S = Settings;
    using R = SwitchReactions;
    // Built once and never changed afterwards: read_key works out a row's index from its address,
    // and read_section keeps pointers to the rows. Within a section the row order is also the
    // reading order, so each port must stay ahead of the security row that falls back on it.
    static const std::vector<Key> keys = {
        T("USER_VARS", "mlag", Enc::Text, &S::mlag, "0"),
        X("NOTES", "auto_created", Special::AutoCreated),
        X("POS", "top", Special::Pos, &S::window_top),
        X("POS", "left", Special::Pos, &S::window_left),
        T("SYS", "agentname", Enc::Spaced, &S::agent_name, "Assistant"),
        T("SYS", "agentfwd", Enc::Compact, &S::agent_fwd),
        T("SYS", "fwdname", Enc::Compact, &S::me_fwd),
        T("SYS", "mymail", Enc::Compact, &S::me_email),
        T("SYS", "mymobile", Enc::Compact, &S::me_mobile),
        T("SYS", "mysms", Enc::Compact, &S::me_sms),
        T("SYS", "username", Enc::Spaced, &S::me_name),
        T("SYS", "nickname", Enc::Spaced, &S::me_nick),
        T("SYS", "homepage", Enc::Compact, &S::me_homepage),
        T("SYS", "infopage", Enc::Compact, &S::me_infopage),
        T("SYS", "agentmail", Enc::Compact, &S::agent_monitoremail),
        T("SYS", "agentcode", Enc::Spaced, &S::agent_code),
        B("SYS", "autoupdate", &S::set_autoupdate),
        T("IDF", "length", Enc::Number, &S::import_length),
        T("IDF", "header", Enc::Number, &S::import_header),
        T("IDF", "footer", Enc::Number, &S::import_footer),
        T("IDF", "itemidx", Enc::Number, &S::import_itemidx),
        T("IDF", "priceidx", Enc::Number, &S::import_priceidx),
        T("IDF", "URLidx", Enc::Number, &S::import_urlidx),
        T("IDF", "desidx", Enc::Number, &S::import_desidx),
        T("HTML", "blankURL", Enc::Text, &S::blankURL),
        B("CT", "MMP", &S::Ctrl_monitor, &R::set_monitor),
        B("CT", "Rt", &S::ctrl_agentmonitor),
        X("CT", "tm", Special::Interval),
        X("CT", "mpl", Special::Priority),
        B("CT", "wd", &S::Ctrl_workday),
        B("CT", "1d", &S::Ctrl_sun),
        B("CT", "2d", &S::Ctrl_mon),
        B("CT", "3d", &S::Ctrl_tues),
        B("CT", "4d", &S::Ctrl_wed),
        B("CT", "5d", &S::Ctrl_thurs),
        B("CT", "6d", &S::Ctrl_fri),
        B("CT", "7d", &S::Ctrl_sat),
        B("CT", "pr", &S::Ctrl_processonline, &R::set_processonline),
        B("CT", "pl", &S::Ctrl_noprocessing, &R::set_noprocessing),
        B("CT", "ph", &S::Ctrl_processhold, &R::set_processhold),
        B("CT", "MPR", &S::Ctrl_rules),
        B("CT", "pt", &S::ctrl_transcripts),
        B("CT", "lms", &S::Ctrl_logmsgs),
        B("CT", "rc", &S::Ctrl_copysent, &R::set_copysent),
        B("CT", "rs", &S::ctrl_sendstatusonly, &R::set_sendstatusonly),
        B("CT", "sms1", &S::Ctrl_sms),
        B("CT", "rf", &S::Ctrl_fwdignored, &R::set_fwdignored),
        B("CT", "ri", &S::ctrl_leaveonserver),
        B("CT", "re", &S::ctrl_errors),
        B("CT", "rh", &S::Ctrl_holderrormsgs),
        B("CT", "FCM", &S::Ctrl_fcmode, &R::set_fcmode),
        B("CT", "PlainText", &S::Ctrl_readplaintext),
        T("CT", "rcval", Enc::Number, &S::readcount, "0"),
        T("CT", "scval", Enc::Number, &S::sendcount, "0"),
        T("CT", "hcval", Enc::Number, &S::holdcount, "0"),
        T("CT", "icval", Enc::Number, &S::Ignorecount, "0"),
        T("CT", "tcval", Enc::Number, &S::transcount, "0"),
        T("CT", "smscval", Enc::Number, &S::SMScount, "0"),
        T("CT", "faxcval", Enc::Number, &S::faxcount, "0"),
        T("SP", "Connwait", Enc::Number, &S::support_waitforconnection, "1"),
        T("SP", "Disconnwait", Enc::Number, &S::support_waitfordisconn, "1"),
        B("SP", "Sliding", &S::support_slidingpnls),
        B("SP", "Popups", &S::support_popupmsgs),
        B("SP", "Docked", &S::support_docked),
        B("SP", "Autostart", &S::support_startup, &R::set_startup),
        B("SP", "RASsync", &S::support_rassync),
        T("SP", "Starttab", Enc::Number, &S::Starttab),
        T("SP", "SkeyID", Enc::Spaced, &S::support_spamkey),
        B("SP", "Skey", &S::enable_spamkey),
        T("SP", "FprintID", Enc::Spaced, &S::support_fingerprint),
        B("SP", "Fprint", &S::enable_fingerprint),
        T("SP", "Ctr1", Enc::Spaced, &S::counter_1),
        T("SP", "Ctr2", Enc::Spaced, &S::counter_2),
        B("SP", "Blanking", &S::support_blanking),
        B("SP", "Autocaps", &S::support_autocaps),
        B("SP", "Archive", &S::support_archive),
        B("SP", "SMS", &S::support_sms),
        T("SP", "SMSgateway", Enc::Text, &S::sms_gateway),
        T("SP", "SMSfmat", Enc::Text, &S::sms_format),
        T("SP", "SMSpin", Enc::Text, &S::sms_pin),
        T("SP", "SMSv1", Enc::Text, &S::sms_value1),
        T("SP", "SMSv2", Enc::Text, &S::sms_value2),
        T("SP", "SMSv3", Enc::Text, &S::sms_value3),
        T("SP", "SMSFile", Enc::Text, &S::support_smsfile),
        B("SP", "FAX", &S::support_fax),
        T("SP", "FAXgateway", Enc::Text, &S::Fax_gateway),
        T("SP", "FAXfmat", Enc::Text, &S::fax_format),
        T("SP", "FAXpin", Enc::Text, &S::fax_pin),
        B("SP", "FAXepin", &S::fax_emailaspin),
        T("SP", "FAXv1", Enc::Text, &S::fax_value1),
        T("SP", "FAXv2", Enc::Text, &S::fax_value2),
        T("SP", "FAXv3", Enc::Text, &S::fax_value3),
        T("SP", "Ctr3", Enc::Number, &S::file_val, "1"),
        T("SP", "GuideURL", Enc::Text, &S::support_guideurl),
        T("SP", "ETestMail", Enc::Compact, &S::support_etestmail),
        T("SP", "ETestName", Enc::Spaced, &S::support_etestname),
        T("SP", "ETestCode", Enc::Spaced, &S::support_etestcode),
        B("IT", "okURL", &S::item_usealturl),
        T("IT", "altURL", Enc::Text, &S::item_alturl),
        T("IT", "dftDel", Enc::Spaced, &S::item_del, "TBA"),
        X("FA", "ap1", Special::AttachPath),
        T("FA", "ap2", Enc::Text, &S::task_path),
        T("FA", "ap3", Enc::Text, &S::item_path),
        X("CMD", "cset", Special::Cset),
        T("WA", "wad1", Enc::Spaced, &S::watch_add1),
        T("WA", "wad2", Enc::Spaced, &S::watch_server),
        X("WA", "wad3", Special::Password, &S::watch_pass),
        B("WA", "adel1", &S::watch_del1),
        B("WA", "datt", &S::watch_attach),
        B("WA", "wadd", &S::watch_adds),
        B("WA", "wkey", &S::watch_keys),
        B("WA", "wenb", &S::watch_enabled),
        // After the port: without a stored choice the port decides.
        T("WA", "wport", Enc::Text, &S::watch_port, "110"),
        X("WA", "wsec", Special::Security, &S::watch_security),
        T("Pop3", "ServerName", Enc::Text, &S::POP_host),
        T("Pop3", "ServerPort", Enc::Text, &S::POP_port),
        T("Pop3", "ServerUser", Enc::Text, &S::POP_userID),
        X("Pop3", "ServerPassword", Special::Password, &S::pop_password),
        X("Pop3", "ServerSecurity", Special::Security, &S::POP_security),
        T("Pop3", "MaxMessageMB", Enc::Number, &S::POP_maxsize, "50"),
        T("Smtp", "SMTPName", Enc::Text, &S::SMTP_host),
        T("Smtp", "SMTPPort", Enc::Text, &S::SMTP_port),
        T("Smtp", "SMTPUser", Enc::Text, &S::SMTP_userID),
        X("Smtp", "SMTPPassword", Special::Password, &S::SMTP_password),
        X("Smtp", "SMTPtype", Special::AuthType),
        X("Smtp", "SMTPSecurity", Special::Security, &S::SMTP_security),
        T("Smtp", "RepliesPerConnection", Enc::Number, &S::SMTP_per_connection, "50"),
        X("Conn", "Connection", Special::Connection),
        B("Conn", "isDSL", &S::Server_DSL),
        B("Aset", "Enabled", &S::AgentEnabled),
        B("Aset", "Remote", &S::AgentRemote),
        B("Aset", "Clone", &S::AgentClone),
        T("Co", "Company", Enc::Spaced, &S::Co_name),
        T("Co", "Address1", Enc::Spaced, &S::co_address1),
        T("Co", "Address2", Enc::Spaced, &S::co_address2),
        T("Co", "City", Enc::Spaced, &S::co_city),
        T("Co", "State", Enc::Spaced, &S::co_state),
        T("Co", "Country", Enc::Spaced, &S::co_country),
        T("Co", "Zip", Enc::Spaced, &S::co_zip),
        T("Co", "Phone", Enc::Spaced, &S::co_phone),
        T("Co", "Fax", Enc::Spaced, &S::co_fax),
        T("Co", "Email", Enc::Spaced, &S::co_email),
        T("Co", "Website", Enc::Spaced, &S::co_web),
        T("Co", "urllogo", Enc::Spaced, &S::co_logo),
        T("Co", "urlblank", Enc::Spaced, &S::co_blank),
    };
    return keys;
}

SettingsKeyCodec::SettingsKeyCodec(Settings& settings, Core& core, Labels& labels,
                                   SwitchReactions& reactions, SecretStore& secrets,
                                   const DialupEntries& dialup)
    : settings_(settings), core_(core), labels_(labels), reactions_(reactions), secrets_(secrets),
      dialup_(dialup) {}

// Names one stored password by section, key, home path and data file, starting for example with
// Pop3/ServerPassword@. Reading and saving both build the name here, so protect and unprotect are
// given the same one only while the home path and the result of target_adf stay the same.
QString SettingsKeyCodec::slot(const Key& k) const {
    return QLatin1String(k.section) + u'/' + QLatin1String(k.key) + u'@' + core_.home.path() +
           target_adf(core_.settings);
}

// Only reports; the caller decides which value applies afterwards. All four parts go into one
// arg() call, so a %2 inside a bad value is not taken for a place marker.
void SettingsKeyCodec::bad_value(const Key& k, const QString& value) {
    const QString line =
        QStringLiteral("Warning: Bad value [%1] for [%2] %3 in [%4], default used [RCFG_e1]")
            .arg(value, QLatin1String(k.section), QLatin1String(k.key), reading_file_);
    core_.warn(line);
    core_.trace(line);
}

// `k` must be a row of table() itself, not a copy, because its address gives the index into `ids`.
// Switches are dealt with first, then the special kinds, which all return from their own case;
// plain text rows leave the switch and are finished at the end.
void SettingsKeyCodec::read_key(const IniFile& ini, const Key& k) {
    Settings& s = settings_;
    // Every CmdMsg reads the settings again: the lookup names are made once.
    static const std::vector<QString> ids = [] {
        // Filled in table order, so the id at index n belongs to row n.
        std::vector<QString> v;
        for (const Key& key : SettingsKey::table())
            v.push_back(IniFile::key_id(QLatin1String(key.section), QLatin1String(key.key)));
        return v;
    }();
    const std::optional<QString> raw = ini.get_id(ids[size_t(&k - SettingsKey::table().data())]);
    // An absent key and a key with an empty value both become empty text here, so the code below
    // treats them alike.
    const QString v = raw.value_or(QString());
    const QString key = QLatin1String(k.key);

    if (k.enc == Enc::Switch) {
        bool on;
        // The match is exact, so "True" or "1" counts as a bad value. An absent key turns the
        // switch off; it does not keep the earlier state.
        if (v == QLatin1String("true")) {
            on = true;
        } else if (v.isEmpty() || v == QLatin1String("false")) {
            on = false;
        } else {
            bad_value(k, v); // any other text leaves the switch as it was
            return;
        }
        // A row with a reaction leaves the flag to that reaction; the others are set directly.
        if (k.react)
            (reactions_.*k.react)(s, on);
        else
            s.*k.flag = on;
        return;
    }

    switch (k.special) {
    // write_key puts a fixed marker text under this key, so there is nothing to load.
    case Special::AutoCreated:
        return;
    case Special::Pos: {
        // An absent or unreadable position keeps the one already held, and "0" is used only when
        // there is none yet.
        QString& f = s.*k.text;
        if (!v.isEmpty()) {
            if (is_number(v))
                f = v;
            else
                bad_value(k, v);
        }
        if (f.isEmpty()) f = QStringLiteral("0");
        return;
    }
    case Special::Interval:
    case Special::Priority: {
        if (v.isEmpty()) return; // a missing key leaves the choice
        bool ok = false;
        const int n = v.toInt(&ok);
        // Highest index accepted: interval_table() has 21 entries, so its last index is 20, and
        // priorities run from 0 to 4. Anything outside is reported and the earlier choice stays.
        const int top = k.special == Special::Interval ? 20 : 4;
        if (!ok || n < 0 || n > top) {
            bad_value(k, v);
            return;
        }
        (k.special == Special::Interval ? s.Ctrl_combo : s.Ctrl_Priority) = n;
        return;
    }
    case Special::AuthType:
        // Empty text means type 0. Any value other than 0 or 1 is reported and leaves the type as
        // it was.
        if (v.isEmpty() || v == QLatin1String("0"))
            s.SMTP_AuthType = 0;
        else if (v == QLatin1String("1"))
            s.SMTP_AuthType = 1;
        else
            bad_value(k, v);
        return;
    case Special::Connection: {
        bool ok = false;
        int n = v.isEmpty() ? -1 : v.toInt(&ok);
        if (!v.isEmpty() && !ok) {
            bad_value(k, v);
            // A failed toInt() returns 0, which would select the first dial-up entry, so the value
            // is set to -1 by hand.
            n = -1;
        }
        // Valid choices are 0 up to one less than this count: with two entries, 0 and 1 are taken
        // over, while 2 changes nothing and is not reported.
        const int entries = int(dialup_.dialup_entries().size());
        // -1 means no dial-up entry, so the dial-up mode goes off together with the choice.
        if (n == -1) {
            s.Server_DSL = true;
            s.dialup_mode = false;
            s.Server_connect = -1;
        } else if (n >= 0 && n < entries) {
            s.Server_connect = n;
        }
        // Any other entry is not on this computer: the choice stays as it was.
        return;
    }
    case Special::Cset: {
        // Absent, unreadable and 0 all end up as 1; any other number is passed on as it stands.
        int n = 1;
        if (!v.isEmpty()) {
            bool ok = false;
            n = v.toInt(&ok);
            if (!ok) {
                bad_value(k, v);
                n = 1;
            } else if (n == 0) {
                n = 1;
            }
        }
        s.cset = n;
        core_.trace(QStringLiteral("RCFG --> SCS"));
        // Runs at every read of this key, even when the number has not changed.
        labels_.SCS(n);
        core_.trace(QStringLiteral("RCFG <-- SCS"));
        return;
    }
    case Special::AttachPath:
        // An absent key empties the list, so paths loaded earlier do not stay behind.
        s.attach_path = from_comma_text(v);
        return;
    case Special::Security: {
        // Without a stored choice the port decides: its usual secure form.
        if (v == QLatin1String("None") || v == QLatin1String("STARTTLS") ||
            v == QLatin1String("SSL/TLS")) {
            s.*k.text = v;
            return;
        }
        // An absent choice is normal and passes silently; unknown text is reported first and then
        // handled as if absent.
        if (!v.isEmpty()) bad_value(k, v);
        // The row's member pointer tells which server is meant, with SMTP as the remaining case.
        // The port must already hold the value from the file being read, which the table order
        // provides within a section.
        const QString& port = k.text == &Settings::POP_security     ? s.POP_port
                              : k.text == &Settings::watch_security ? s.watch_port
                                                                    : s.SMTP_port;
        // Ports 995 and 465 give SSL/TLS. Others, such as 110 or 587, give STARTTLS, and so does
        // an empty or unreadable port, which counts as 0 here.
        const int p = port.trimmed().toInt();
        s.*k.text = (p == 995 || p == 465) ? QStringLiteral("SSL/TLS") : QStringLiteral("STARTTLS");
        return;
    }
    case Special::Password: {
        QString error;
        const std::optional<QString> plain = secrets_.unprotect(v, slot(k), &error);
        if (!plain) {
            const QString line =
                QStringLiteral(
                    "Warning: Could not read the stored password [%1] %2 in [%3]: %4 - please "
                    "enter it again [RCFG_e3]")
                    .arg(QLatin1String(k.section), key, reading_file_, error);
            core_.warn(line);
            core_.trace(line);
            // Emptied on purpose: the password held from an earlier read may belong to another
            // Assistant and must not remain in use.
            s.*k.text = QString();
            return;
        }
        // Raised for a non-empty password that was stored in clear. Nothing in this function
        // lowers it again, so one such password marks the whole read.
        if (!v.isEmpty() && !SecretStore::is_protected(v)) clear_password_read = true;
        // A clear value of an older file of spaced text comes back with its blanks.
        QString p = *plain;
        // A protected value skips this step, so underscores in it stay underscores. The
        // string_view makes the comparison go by characters, not by address.
        if (k.section == std::string_view("WA") && !SecretStore::is_protected(v))
            p.replace(u'_', u' ');
        s.*k.text = p;
        return;
    }
    case Special::None:
        break;
    }

    QString value = v;
    // Fallbacks for an absent or empty value. altURL takes the home page as loaded so far, so the
    // SYS section has to be read before IT. The fallback texts skip the underscore conversion
    // below, so an underscore in the home page address survives.
    if (value.isEmpty()) {
        if (key == QLatin1String("altURL"))
            value = s.me_homepage;
        else if (key == QLatin1String("blankURL") || key == QLatin1String("urlblank"))
            value = kBuiltinBlankURL;
        else
            value = QLatin1String(k.missing);
    } else if (k.enc == Enc::Number && !is_number(value)) {
        // For example "12a" under MaxMessageMB is reported and becomes "50". Only the form is
        // checked, not the range, and a row without a `missing` text ends up empty.
        bad_value(k, value);
        value = QLatin1String(k.missing);
    } else if (k.enc == Enc::Spaced) {
        // Undoes the replacement write_key makes for these rows: New_York is loaded as New York.
        value.replace(u'_', u' ');
    }
    s.*k.text = value;
}

// Every row of the section goes through read_key, even when the file lacks the key, so absent keys
// still receive their defaults. A section name the table does not know is ignored.
void SettingsKeyCodec::read_section(const IniFile& ini, const char* section) {
    // The keys of each section in table order, gathered once.
    static const QHash<QByteArray, std::vector<const Key*>> by_section = [] {
        QHash<QByteArray, std::vector<const Key*>> m;
        // Storing pointers works because the table is static and is not changed after it is built.
        for (const Key& k : SettingsKey::table())
            m[QByteArray(k.section)].push_back(&k);
        return m;
    }();
    // fromRawData wraps the caller's text without copying it, which is enough since the key is
    // needed only for this lookup.
    const auto it =
        by_section.constFind(QByteArray::fromRawData(section, qsizetype(strlen(section))));
    if (it == by_section.constEnd()) return;
    for (const Key* k : *it)
        read_key(ini, *k);
}

// Appends at most one entry for the row. A password that cannot be protected adds none.
void SettingsKeyCodec::write_key(QList<IniFile::Entry>& out, const Key& k) {
    const Settings& s = core_.settings;
    const QString sec = QLatin1String(k.section), key = QLatin1String(k.key);
    auto put = [&](const QString& v) { out.append(IniFile::Entry{sec, key, v}); };
    if (k.enc == Enc::Switch) {
        // Writes the exact words that read_key accepts for a switch.
        put(s.*k.flag ? QStringLiteral("true") : QStringLiteral("false"));
        return;
    }
    switch (k.special) {
    case Special::AutoCreated:
        put(QStringLiteral("!!Do_not_edit!!"));
        return;
    case Special::Interval:
        put(QString::number(s.Ctrl_combo));
        return;
    case Special::Priority:
        put(QString::number(s.Ctrl_Priority));
        return;
    case Special::AuthType:
        put(QString::number(s.SMTP_AuthType));
        return;
    case Special::Connection: {
        // A local copy, so the correction below changes only what is saved, not the setting. It
        // matters because a stored -1 switches the dial-up mode off at the next read.
        int n = s.Server_connect;
        // -1 is written only on a computer without dial-up entries.
        if (n == -1 && !dialup_.dialup_entries().isEmpty()) n = 0;
        put(QString::number(n));
        return;
    }
    case Special::Cset:
        // Taken from the labels, not from s.cset, so the file gets the number they report at the
        // time of saving.
        put(QString::number(labels_.actionlist_number()));
        return;
    case Special::AttachPath:
        put(comma_text(s.attach_path));
        return;
    case Special::Password: {
        QString error;
        // slot() looks at core_.settings, so these must already be the settings of the data file
        // being written; otherwise the password is protected under another file's name.
        const std::optional<QString> stored = secrets_.protect(s.*k.text, slot(k), &error);
        if (stored) {
            put(*stored);
        } else {
            // Never in clear: the file keeps whatever it held.
            const QString line =
                QStringLiteral("Error: Could not protect the password [%1] %2: %3 [SCFG_e2]")
                    .arg(sec, key, error);
            core_.warn(line);
            core_.trace(line);
        }
        return;
    }
    // These kinds need special care only on reading and are saved as ordinary text below.
    case Special::Pos:
    case Special::Security:
    case Special::None:
        break;
    }
    QString v = s.*k.text;
    // Spaced rows keep their blanks as underscores, so New York is saved as New_York. Compact rows
    // lose them for good: "a b" is saved and later loaded as "ab". Text and Number rows are saved
    // unchanged.
    if (k.enc == Enc::Spaced)
        v.replace(u' ', u'_');
    else if (k.enc == Enc::Compact)
        v.remove(u' ');
    put(v);
}

} // namespace orv
