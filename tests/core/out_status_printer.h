// OutMsg statuses print as their words in failure output.
#pragma once

#include "core/work_state.h"

#include <ostream>

namespace orv {
inline void PrintTo(OutStatus s, std::ostream* os) {
    *os << (s == OutStatus::None ? std::string("(none)") : out_status_word(s).toStdString());
}
} // namespace orv
