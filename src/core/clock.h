// The program's one source of "now", and the date and time formats every log line uses.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace orv::clock {

QDateTime now();
// Tests pin the clock; nullopt goes back to the system clock.
void set_fixed(std::optional<QDateTime> when);

// The locale's short date format.
QString short_date(const QDateTime& when);
// The locale's long time format without a time zone, as desktop clocks show it.
QString long_time(const QDateTime& when);

inline QString date_now() {
    return short_date(now());
}
inline QString time_now() {
    return long_time(now());
}

} // namespace orv::clock
