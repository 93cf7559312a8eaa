// The names of an Assistant's data files in the data home: "0A5.adf" for the main Assistant,
// the Assistant's name with ".adf" for each sub-assistant.
#pragma once

#include "core/files.h"
#include "core/settings.h"

namespace orv {

extern const QString kMainAdf; // "0A5.adf"

// True while the main Assistant is loaded: its data file is unnamed or "0A5.adf".
bool is_main_adf(const Settings& s);
// "0A5.adf" for the main Assistant, else the name in lower case with ".adf": the file a save
// writes.
QString target_adf(const Settings& s);
// True when `name` can name a data file inside the data home.
bool name_is_safe(const QString& name);
// The file of that name in the data home, matched without regard to case as the names were
// made on a desktop whose file names ignore it; the name itself when there is none.
QString resolve_in_home(const DataHome& home, const QString& name);

} // namespace orv
