#include "assist/administration.h"

#include "assist/data_file_names.h"
#include "assist/settings_keys.h"
#include "assist/switch_reactions.h"
#include "core/files.h"
#include "core/text.h"
#include "mail/mail_engine.h"

namespace orv {

namespace {

// Keys whose value is a secret: the three passwords, the security codes of the Assistant and of the
// remote test Assistant, and the PINs the SMS and fax gateways are given.
bool is_secret(const QString& section, const QString& key) {
    static const std::pair<const char*, const char*> kSecrets[] = {
        {"SYS", "agentcode"}, {"SP", "SMSpin"}, {"SP", "FAXpin"}, {"SP", "ETestCode"}};
    for (const auto& [sec, k] : kSecrets)
        if (section.compare(QLatin1String(sec), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return true;
    for (const SettingsKey& k : SettingsKey::table())
        if (k.special == SettingsKey::Special::Password &&
            section.compare(QLatin1String(k.section), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

Administration::Administration(Core& core, SwitchReactions& reactions, MailEngine& mail)
    : core_(core), reactions_(reactions), mail_(mail) {}

QString Administration::settings_file_text() {
    const Settings& s = core_.settings;
    if (s.adf_file.isEmpty())
        core_.store.change([](Settings& changed) { changed.adf_file = kMainAdf; });
    QStringList lines;
    if (!read_lines(core_.home.file(resolve_in_home(core_.home, s.adf_file)), lines)) return {};
    QString section;
    for (QString& line : lines) {
        // Sections as the reader takes them, or a key it reads could go unmasked.
        if (const auto name = IniFile::section_of(line)) {
            section = *name;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || !is_secret(section, line.left(eq).trimmed())) continue;
        // A fixed length: the masked text tells nothing of the secret, not even its size.
        if (!line.mid(eq + 1).trimmed().isEmpty())
            line = line.left(eq + 1) + QStringLiteral("********");
    }
    return lines.join(QStringLiteral("\r\n"));
}

void Administration::select_processing(Processing mode) {
    core_.store.change([&](Settings& s) {
        if (mode == Processing::None)
            reactions_.set_noprocessing(s, true);
        else
            reactions_.set_processonline(s, true);
    });
}

void Administration::save_watch_addresses() {
    const Settings& s = core_.settings;
    QString file = QStringLiteral("wadds.ovc");
    if (!is_main_adf(s)) file = s.adf_file.left(s.adf_file.size() - 4) + QStringLiteral(".wad");
    write_lines(core_.home.file(resolve_in_home(core_.home, file)), s.watch_address);
}

void Administration::watch_all() {
    mail_.forward_all_watch_mail();
}

void Administration::enable_checking() {
    core_.store.change([this](Settings& s) { reactions_.set_monitor(s, true); });
}

} // namespace orv
