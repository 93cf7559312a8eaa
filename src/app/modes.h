// The runs without a window: --try and --headless.
#pragma once

#include "app/options.h"

#include <QTextStream>

namespace orv {

// Exit status of a headless or --try run that found another copy on its data home.
inline constexpr int kExitAnotherCopy = 3;

// Opens (creating when needed) the data home; prints a one-line error and returns false when it
// cannot be created or written.
bool open_home(const Options& o, QString& home_path);

int run_try(const Options& o, QTextStream& out, QTextStream& err);
int run_headless(const Options& o, int argc, char** argv);

// What --try prints for a reply, a status and an errors text.
QString try_output(const QStringList& reply, const QString& status, const QString& errors);

} // namespace orv
