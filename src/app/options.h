// The command line of `orvane`.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

struct Options {
    QString home; // --home DIR
    bool headless = false;
    bool once = false;     // --once with --headless: one mail pass, then end
    bool try_mode = false; // --try FILE|-
    QString try_file;
    QStringList set; // --set SECTION.KEY=VALUE, in the order given
    QStringList get; // --get SECTION.KEY, in the order given
    bool check_servers = false;
    bool version = false;
    bool help = false;
    QString screenshots; // --screenshots DIR: save pictures of the window and end
    QString error;       // set when the line cannot be understood
};

Options parse_options(const QStringList& args);
// What --help prints: every option, the exit statuses, the data home and the environment.
QString usage_text();

} // namespace orv
