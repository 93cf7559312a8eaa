// libFuzzer target for the data file reader: any bytes as the main Assistant's 0A5.adf must read
// without a crash or a hang; a file read and saved must read back the same settings (apart from
// the blanks a compact text drops on saving, and the label set number, which is the action
// list's), a second save must write the same file, and the settings listing must show none of
// the secrets the read took.
//
//   cmake -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_data_file
//   build-fuzz/tests/assist/fuzz_data_file -timeout=10 -dict=tests/data/adf.dict fuzz-corpus \
//     tests/data/adf
#include "../core/fuzz_support.h"
#include "core/text.h"
#include "fake_connections.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>

using namespace orv;
using orv::fuzz::check;
using Key = SettingsKey;

namespace {

DataHome made_home(const QString& dir) {
    const DataHome home(dir);
    QString why;
    check(home.ensure(&why), "the data home is made");
    return home;
}

struct Installation {
    Installation()
        : home(fuzz::scratch().path() + QStringLiteral("/home")),
          engine(made_home(home), ui, no_dialup()) {
        ui.keep_record = false;
        engine.apply_system_changes = false;
        engine.labels.SDA();
        engine.first_run_files.AS();
    }
    static Connections no_dialup() {
        auto dialer = std::make_unique<test::FakeDialer>();
        dialer->names.clear();
        return Connections{std::move(dialer), std::make_unique<test::FakeWatcher>()};
    }

    QString home;
    RecordingUi ui;
    orv::test::TestEngine engine;
};

bool is_password(const QString& section, const QString& key) {
    for (const Key& k : Key::table())
        if (k.special == Key::Special::Password &&
            section.compare(QLatin1String(k.section), Qt::CaseInsensitive) == 0 &&
            key.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The file's lines with the stored passwords masked: each save protects them anew.
QStringList saved_lines(const QString& path) {
    IniFile ini;
    ini.load(path);
    QStringList lines = ini.lines();
    QString section;
    for (QString& line : lines) {
        const QString t = line.trimmed();
        if (t.startsWith(u'[') && t.contains(u']')) {
            section = t.mid(1, t.indexOf(u']') - 1).trimmed();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && is_password(section, line.left(eq).trimmed()))
            line = line.left(eq) + QStringLiteral("=<protected>");
    }
    return lines;
}

// What the reader takes for a secret (the security code, the passwords) is masked in the
// settings listing that "ov! config" mails to the owner.
void secrets_masked(orv::test::TestEngine& engine) {
    IniFile listing;
    listing.set_lines(split_lines(engine.admin.settings_file_text()));
    QList<std::pair<QString, QString>> secrets{
        {QStringLiteral("SYS"), QStringLiteral("agentcode")}};
    for (const Key& k : Key::table())
        if (k.special == Key::Special::Password)
            secrets.append({QLatin1String(k.section), QLatin1String(k.key)});
    for (const auto& [section, key] : secrets) {
        const QString shown = listing.value(section, key);
        check(shown.isEmpty() || shown == QLatin1String("********"),
              "the settings listing shows no secret");
    }
}

// The keys whose settings differ, for the report of a broken rule.
QString differences(const Settings& a, const Settings& b) {
    QStringList out;
    for (const Key& k : Key::table()) {
        const bool differ =
            (k.text && a.*k.text != b.*k.text) || (k.flag && a.*k.flag != b.*k.flag);
        if (differ)
            out << QStringLiteral("[%1] %2: \"%3\" / \"%4\"")
                       .arg(QLatin1String(k.section), QLatin1String(k.key),
                            k.text ? a.*k.text : QString::number(a.*k.flag),
                            k.text ? b.*k.text : QString::number(b.*k.flag));
    }
    if (a.attach_path != b.attach_path)
        out << QStringLiteral("attach_path: (%1) / (%2)")
                   .arg(a.attach_path.join(u'|'), b.attach_path.join(u'|'));
    for (const auto& [name, x, y] :
         {std::tuple{"Ctrl_combo", a.Ctrl_combo, b.Ctrl_combo},
          std::tuple{"Ctrl_Priority", a.Ctrl_Priority, b.Ctrl_Priority},
          std::tuple{"SMTP_AuthType", a.SMTP_AuthType, b.SMTP_AuthType},
          std::tuple{"Server_connect", a.Server_connect, b.Server_connect},
          std::tuple{"cset", a.cset, b.cset}})
        if (x != y) out << QStringLiteral("%1: %2 / %3").arg(QLatin1String(name)).arg(x).arg(y);
    if (out.isEmpty()) out << QStringLiteral("a setting without a key");
    return out.join(QStringLiteral("\n"));
}

void same(const Settings& a, const Settings& b, const char* rule) {
    if (a == b) return;
    std::fprintf(stderr, "%s\n", qPrintable(differences(a, b)));
    check(false, rule);
}

// What a save keeps of a read: a compact text is saved without its blanks, and the label set is
// the action list's (read, a number only chooses the set the label panel shows).
Settings as_saved(Settings s, const Labels& labels) {
    for (const Key& k : Key::table())
        if (k.enc == Key::Enc::Compact) (s.*k.text).remove(u' ');
    s.cset = labels.actionlist_number();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::start_process(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Installation in;
    static long edits = 0;
    orv::test::TestEngine& engine = in.engine;
    Settings& s = engine.settings;
    const QString path = in.home + QStringLiteral("/0A5.adf");
    fuzz::put_file(path, fuzz::bytes_of(data, size));
    // A time of its own, so no read takes this file for the one before.
    const timespec when[2] = {{++edits, 0}, {edits, 0}};
    utimensat(AT_FDCWD, QFile::encodeName(path).constData(), when, 0);

    s = DataFile::start_values();
    engine.data_file.RCFG();
    const Settings read = s;
    secrets_masked(engine);
    engine.data_file.SCFG();
    const Settings saved = s;
    const QStringList file = saved_lines(path);
    same(saved, as_saved(read, engine.labels),
         "a data file read and saved reads back the same settings");

    engine.data_file.SCFG();
    same(s, saved, "a saved file read and saved again reads back the same settings");
    check(saved_lines(path) == file, "a second save writes the same file");
    fuzz::forget_output(engine.core, in.ui);
    return 0;
}
