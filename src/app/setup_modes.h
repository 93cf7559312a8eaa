// The runs that set up a data home without a window: --set, --get and --check-servers.
#pragma once

#include "app/options.h"

#include <QTextStream>

namespace orv {

// Changes the main Assistant's settings and saves them: 0, or 2 with one line for each refused
// change (nothing is then saved), or 3 when another copy runs on the home.
int run_set(const Options& o, QTextStream& out, QTextStream& err);
// Prints each setting asked for, one per line: 0, or 2 for an unknown name.
int run_get(const Options& o, QTextStream& out, QTextStream& err);
// Tries the main Assistant's servers and prints what it found: 0 when a mail pass would work,
// 1 when a step failed.
int run_check_servers(const Options& o, QTextStream& out, QTextStream& err);

} // namespace orv
