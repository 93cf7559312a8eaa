// The panels of the window's main tab set. The values are the tab indexes, the number the
// `Starttab` setting stores; None is the empty panel area.
#pragma once

namespace orv {

enum class Panel {
    Me = 0,
    Agent = 1,
    Server = 2,
    Commands = 3,
    Tasks = 4,
    Item = 5,
    Controls = 6,
    Test = 7,
    Support = 8,
    None = 9,
    Watch = 10,
    Company = 11,
};

} // namespace orv
