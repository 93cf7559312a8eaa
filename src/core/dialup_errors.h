// Readable texts for the error numbers a dial-up or VPN connection attempt can report, plus the
// run-time error numbers the connection scripts can raise below 600.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace orv {

// Text for a dial-up error number; empty when the number is not in the table.
QString dialup_error_text(int number);

// Every row, in ascending number order.
const std::vector<std::pair<int, const char*>>& dialup_error_table();

} // namespace orv
