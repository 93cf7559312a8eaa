/*
 * Turns the command line into an Options value and holds the help text. The parser walks the
 * arguments once from left to right, fills in fields, stops at the first mistake, and then checks
 * that the chosen options fit together. It prints and runs nothing: a mistake comes back as text
 * in Options::error, which the caller has to test before using the other fields. The help text is
 * not derived from the parser, so a new option has to be added to both.
 */
#include "app/options.h"

namespace orv {

QString usage_text() {
    // Adjacent literals join into one string, so each line carries its own \n. The statuses repeat
    // numbers the run functions return, such as kExitAnotherCopy (3), and have to change together
    // with them.
    return QStringLiteral(
        "usage: orvane [--home DIR] [--headless [--once] | --try FILE|- | --check-servers |\n"
        "              --set SECTION.KEY=VALUE ... | --get SECTION.KEY ... | --screenshots DIR]\n"
        "       orvane --help | --version\n"
        "\n"
        "Orvane Assist reads its mailbox, answers the command messages (CmdMsgs) it finds there\n"
        "and delivers the replies. Without an option it opens the main window.\n"
        "\n"
        "Options:\n"
        "  --home DIR, --home=DIR\n"
        "                  the data home to use (with any other option)\n"
        "  --headless      run the checking schedule without a window; status changes go to\n"
        "                  standard error; SIGUSR1 reads the mail now; SIGINT or SIGTERM end it\n"
        "                  once a mail pass in progress is done\n"
        "  --once          with --headless: one mail pass over every Assistant, then end\n"
        "  --try FILE      decode one CmdMsg as the test panel does and print the reply, its\n"
        "                  status and its problems; - reads standard input; nothing is sent\n"
        "  --set SECTION.KEY=VALUE\n"
        "                  change a setting of the main Assistant's data file (0A5.adf), checked\n"
        "                  as the panels check it; may be given many times, and nothing is saved\n"
        "                  unless every value is good; a password given as - is read from\n"
        "                  standard input (typed without echo on a terminal)\n"
        "  --get SECTION.KEY\n"
        "                  print a setting as it is in force (a password shows as ********); may\n"
        "                  be given many times\n"
        "  --check-servers log in to the main Assistant's POP3 and SMTP servers, try the reply\n"
        "                  address as sender, send nothing, and print what was found\n"
        "  --screenshots DIR\n"
        "                  save pictures of the window (undocked, docked, the test panel and the\n"
        "                  install wizard's first page) into DIR and end\n"
        "  --version       print the version\n"
        "  -h, --help      print this help\n"
        "\n"
        "Exit status:\n"
        "  0  the run went as asked\n"
        "  1  --headless --once met a failure (its code on standard error), or --check-servers\n"
        "     found a server that does not work with these settings\n"
        "  2  the program could not start or do as asked: no display for the window, a data home\n"
        "     that cannot be created or written, an unreadable --try file, an unknown option,\n"
        "     setting or value\n"
        "  3  another copy is running on the same data home (--headless, --try, --set)\n"
        "\n"
        "Data home: --home DIR, else $ORVANE_HOME, else $XDG_DATA_HOME/orvane-assist, else\n"
        "~/.local/share/orvane-assist. It holds the settings (0A5.adf), the logs and the outbox.\n"
        "\n"
        "Environment:\n"
        "  ORVANE_HOME            the data home when --home is not given\n"
        "  XDG_DATA_HOME          where the default data home lies (~/.local/share)\n"
        "  XDG_CONFIG_HOME        where the password key file, the file passphrase and the\n"
        "                         start at logon entry lie (~/.config)\n"
        "  ORVANE_SECRET_SERVICE  \"off\" keeps passwords under the key file even where the\n"
        "                         desktop's secret store answers\n"
        "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM\n"
        "                         the desktop session the window opens on\n"
        "\n"
        "See orvane(1) for more.\n");
}

// args[0] is taken as the program's name and skipped. A repeated --home, --try or --screenshots
// keeps its last value, while --set and --get collect theirs.
Options parse_options(const QStringList& args) {
    Options o;
    // Takes the argument after the one at i as its value and moves i onto it, so that the loop's
    // own ++i passes it: with --try at 1 and - at 2, i becomes 2 and the next option is read at 3.
    // The value is taken as it stands, even with a leading dash, which lets - through as a file
    // name. At the end of the line it sets the error and leaves the target alone.
    auto need_value = [&](qsizetype& i, QString& into) {
        if (i + 1 >= args.size()) {
            o.error = QStringLiteral("%1 needs a value").arg(args[i]);
            return false;
        }
        into = args[++i];
        return true;
    };
    // Goes through a local string, so a missing value adds no empty entry to the list.
    auto add_value = [&](qsizetype& i, QStringList& into) {
        QString v;
        if (need_value(i, v)) into << v;
    };
    // The error test keeps a later mistake from replacing the first message. It is also why the
    // branches below may ignore what need_value returns.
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
        } else if (a == QLatin1String("--set")) {
            add_value(i, o.set);
        } else if (a.startsWith(QLatin1String("--set="))) {
            // Only the six characters of "--set=" are cut, so the = inside the setting stays:
            // --set=CT.Rt=true gives CT.Rt=true.
            o.set << a.mid(6);
        } else if (a == QLatin1String("--get")) {
            add_value(i, o.get);
        } else if (a.startsWith(QLatin1String("--get="))) {
            o.get << a.mid(6);
        } else if (a == QLatin1String("--check-servers")) {
            o.check_servers = true;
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
    if (!o.error.isEmpty()) return o;
    // One thing to do per run.
    QStringList modes;
    // The order here is fixed, whatever the order on the command line: --get X --headless is
    // reported as "--headless and --get". --version and --help are not listed, so they clash with
    // nothing.
    if (o.headless) modes << QStringLiteral("--headless");
    if (o.try_mode) modes << QStringLiteral("--try");
    if (!o.set.isEmpty()) modes << QStringLiteral("--set");
    if (!o.get.isEmpty()) modes << QStringLiteral("--get");
    if (o.check_servers) modes << QStringLiteral("--check-servers");
    if (!o.screenshots.isEmpty()) modes << QStringLiteral("--screenshots");
    // With three modes only the first two are named. The last test catches --home "" and --home=,
    // which leave the field empty just as no --home does; only the raw arguments tell these apart.
    if (modes.size() > 1)
        o.error = QStringLiteral("%1 and %2 cannot be used together").arg(modes[0], modes[1]);
    else if (o.once && !o.headless)
        o.error = QStringLiteral("--once needs --headless");
    else if (o.home.isEmpty() &&
             (args.contains(QStringLiteral("--home")) || args.contains(QStringLiteral("--home="))))
        o.error = QStringLiteral("--home needs a folder");
    return o;
}

} // namespace orv
