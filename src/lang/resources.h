// Where the task, item and variables files are: the configured (possibly shared) directories,
// with their local defaults, and whether a directory is locked by its "OV_secure.txt" marker.
#pragma once

#include "core/core.h"

namespace orv {

struct Resource {
    QString path;
    bool found = false;
    bool locked = false;
};

// `kind` is "task", "usertask", "item" or "var"; `name` is the file name for the task kinds and
// must be a plain file name (anything else is refused as not found). A directory setting that is
// empty stands for its local default; the setting itself is left empty, so no absolute path of
// this data home is ever saved with the settings.
Resource locate_resource(Core& core, const QString& kind, const QString& name = {});

// The directory a kind lives in, ending in "/": the setting, else the local default.
QString resource_directory(const Core& core, const QString& kind);

extern const QString kLockMarker; // "OV_secure.txt"

} // namespace orv
