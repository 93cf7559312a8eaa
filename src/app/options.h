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
    bool version = false;
    bool help = false;
    QString screenshots; // --screenshots DIR: save pictures of the window and end
    QString error;       // set when the line cannot be understood
};

Options parse_options(const QStringList& args);
QString usage_text();

} // namespace orv
