// The MIME content type of an attached file, by its extension.
#pragma once

#include <QString>

namespace orv {

// The content type for an extension ("." included, any case; untrusted: it comes from a file
// name in a CmdMsg); "application/octet-stream" for one not known.
QString content_type_for(const QString& extension);

} // namespace orv
