// Whether this copy of the program is an installed one: only an installed program may put itself
// into the desktop's start at logon.
#pragma once

#include <QString>

namespace orv {

// True when `program` does not lie inside `build_tree` (links resolved): a copy installed by
// `cmake --install`, a package, or one the owner placed on the PATH.
bool is_installed_program(const QString& program, const QString& build_tree);
// The same for the running program and the build tree it was built in.
bool running_installed_program();

} // namespace orv
