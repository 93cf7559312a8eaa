/*
 * Keeps the counter, a letter part and a number part joined as in A-12, and resets it or the file
 * reference on request. GCV() raises the number, saves it and keeps the value in the work state,
 * so asking again for the same CmdMsg uses up no second number.
 */
#include "assist/counters.h"

#include <algorithm>
#include <stdexcept>

namespace orv {

QString Counters::counter_val() const {
    return core_.settings.counter_1 + u'-' + core_.settings.counter_2;
}

QString Counters::GCV(WorkState& ws) {
    const Settings& s = core_.settings;
    if (!s.counter_2.isEmpty() && !ws.counter_value.isEmpty()) return ws.counter_value;
    if (s.counter_2.isEmpty()) return QStringLiteral("unassigned");
    bool ok = false;
    const int n = s.counter_2.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("'%1' is not a valid integer value").arg(s.counter_2).toStdString());
    // The number is raised before the value is built, so the settings hold the number last given
    // out: from 7 the settings go to 8 and the value ends in 8.
    core_.store.change([n](Settings& changed) { changed.counter_2 = QString::number(n + 1); });
    ws.counter_value = counter_val();
    core_.save_settings(QStringLiteral("GCV"));
    return ws.counter_value;
}

bool Counters::counter_reset() {
    if (!core_.ui->ask_yes_no(
            QStringLiteral("Warning - Resetting the counter my cause archived files to be "
                           "overwritten. Do you you want to continue?")))
        return false;
    core_.store.change([](Settings& s) {
        s.counter_1 = QStringLiteral("A");
        s.counter_2 = QStringLiteral("0");
    });
    letter_editable = true;
    arrows_position = 1;
    core_.save_settings(QStringLiteral("CRST"));
    core_.trace(QStringLiteral("CRST --> RCFG"));
    core_.store.RCFG();
    core_.trace(QStringLiteral("CRST <-- RCFG"));
    arrows_enabled = true;
    return true;
}

bool Counters::fileref_reset() {
    if (!core_.ui->ask_yes_no(
            QStringLiteral("Warning - Resetting the file reference my cause archived files "
                           "to be overwritten. Do you you want to continue?")))
        return false;
    core_.store.change([](Settings& s) { s.file_val = QStringLiteral("1"); });
    core_.save_settings(QStringLiteral("FREF"));
    return true;
}

void Counters::arrows_click(bool up) {
    if (!arrows_enabled) return;
    // The position is stored first and moved after. Following a reset it is 1, so a click up
    // stores 1 and moves to 11; the limits of 10 and 10000 apply to the moved position.
    core_.store.change([this](Settings& s) { s.counter_2 = QString::number(arrows_position); });
    arrows_position = std::clamp(arrows_position + (up ? 10 : -10), 10, 10000);
}

} // namespace orv
