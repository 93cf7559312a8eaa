#include "app/options.h"

namespace orv {

QString usage_text() {
    return QStringLiteral(
        "usage: orvane [--home DIR] [--headless [--once] | --try FILE|-] [--version]\n"
        "  (no option)     open the main window\n"
        "  --headless      run the engine and its checking schedule without a window; status\n"
        "                  changes go to standard error; SIGUSR1 reads now; SIGINT or SIGTERM end\n"
        "                  it once a mail pass in progress is done\n"
        "  --once          with --headless: one mail pass over every Assistant, then end; exit 0\n"
        "                  when it ran, 1 when it stopped on a failure (its code on standard "
        "error)\n"
        "  --try FILE      decode one CmdMsg as the test panel does and print the reply; - reads\n"
        "                  standard input; nothing is sent\n"
        "  --home DIR      the data home (default $ORVANE_HOME, else\n"
        "                  $XDG_DATA_HOME/orvane-assist)\n"
        "  --screenshots DIR  save pictures of the window, undocked and docked, and end\n"
        "  --version       print the version\n");
}

Options parse_options(const QStringList& args) {
    Options o;
    auto need_value = [&](qsizetype& i, QString& into) {
        if (i + 1 >= args.size()) {
            o.error = QStringLiteral("%1 needs a value").arg(args[i]);
            return false;
        }
        into = args[++i];
        return true;
    };
    for (qsizetype i = 1; i < args.size() && o.error.isEmpty(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--home")) {
            need_value(i, o.home);
        } else if (a.startsWith(QLatin1String("--home="))) {
            o.home = a.mid(7);
        } else if (a == QLatin1String("--headless")) {
            o.headless = true;
        } else if (a == QLatin1String("--once")) {
            o.once = true;
        } else if (a == QLatin1String("--try")) {
            o.try_mode = need_value(i, o.try_file);
        } else if (a == QLatin1String("--screenshots")) {
            need_value(i, o.screenshots);
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else {
            o.error = QStringLiteral("unknown option %1").arg(a);
        }
    }
    if (o.error.isEmpty() && o.headless && o.try_mode)
        o.error = QStringLiteral("--headless and --try cannot be used together");
    if (o.error.isEmpty() && o.once && !o.headless)
        o.error = QStringLiteral("--once needs --headless");
    if (o.error.isEmpty() && o.home.isEmpty() && args.contains(QStringLiteral("--home")))
        o.error = QStringLiteral("--home needs a folder");
    return o;
}

} // namespace orv
