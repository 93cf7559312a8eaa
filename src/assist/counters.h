// The counter value "[counter]" takes, and the file reference number message IDs come from.
#pragma once

#include "core/core.h"
#include "core/work_state.h"

namespace orv {

class Counters {
public:
    explicit Counters(Core& core) : core_(core) {}

    // The counter value of the CmdMsg whose work state this is: taken once per CmdMsg and saved
    // at once. Throws std::invalid_argument when the number part is not a whole number.
    QString GCV(WorkState& ws);
    // The counter reset (traced CRST) and the file reference reset (traced FREF). Both ask
    // first; false when the owner said No.
    bool counter_reset();
    bool fileref_reset();
    // The up-down arrows: the number part takes the arrows' position before it moves.
    void arrows_click(bool up);

    QString counter_val() const;

    int arrows_position = 10;
    bool arrows_enabled = false;
    bool letter_editable = false;

private:
    Core& core_;
};

} // namespace orv
