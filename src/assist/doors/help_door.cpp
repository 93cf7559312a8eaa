/*
 * Hands the help panels the variable labels straight from Variables.
 */
#include "assist/doors/help_door.h"

#include "lang/variables.h"

namespace orv {

QStringList EngineHelpDoor::variable_labels() const {
    return variables_.var_list();
}

} // namespace orv
