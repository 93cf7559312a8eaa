/*
 * Gives the current time, or a pinned one while it is set, and formats dates and times by the
 * default locale.
 */
#include "core/clock.h"

#include <QLocale>
#include <QRegularExpression>

namespace orv::clock {
namespace {
std::optional<QDateTime> g_fixed;
}

QDateTime now() {
    return g_fixed ? *g_fixed : QDateTime::currentDateTime();
}

void set_fixed(std::optional<QDateTime> when) {
    g_fixed = std::move(when);
}

QString short_date(const QDateTime& when) {
    return QLocale().toString(when.date(), QLocale::ShortFormat);
}

QString long_time(const QDateTime& when) {
    // Cuts the zone letters out with the blanks around them: "HH:mm:ss t" becomes "HH:mm:ss" once
    // trimmed.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    QString fmt = QLocale().timeFormat(QLocale::LongFormat);
    fmt.replace(zone, QStringLiteral(" "));
    return QLocale().toString(when.time(), fmt.trimmed());
}

} // namespace orv::clock
