// The roster as the command language asks it. The layer that owns the Assistants implements it.
#pragma once

#include <QString>

namespace orv {

class RosterPort {
public:
    virtual ~RosterPort() = default;
    // True when a CmdMsg naming `name` with `code` is for an Assistant this pass serves; that
    // Assistant is loaded then (IVA). A task file that cannot be read while it loads is a
    // problem of the CmdMsg (`problems`).
    virtual bool IVA(const QString& name, const QString& code, QString& problems) = 0;
    // Rebuilds the roster lists from every data file (GAL).
    virtual void GAL() = 0;
};

} // namespace orv
