// What a run without a window says when a switch keeps it from reading or answering any mail:
// the switch by its panel label and its key in the data file, and how to turn it on.
#pragma once

#include "app/options.h"
#include "core/settings.h"

#include <QStringList>

namespace orv {

// One line for each switch that stops the run's work; empty when none does. `once`: the run is
// one pass, for which "Enable Checking" does not matter.
QStringList idle_switch_notes(const Settings& settings, const Options& options);

} // namespace orv
