/*
 * Decides whether a settings change may go ahead and tells the owner when it may not.
 */
#include "assist/settings_edit.h"

#include "assist/mail_cycle.h"

namespace orv {

bool SettingsEdit::pass_running() const {
    // Either sign alone is enough.
    return core_.flags.busy || cycle_.in_pass();
}

const QString& SettingsEdit::refusal_text() {
    static const QString text = QStringLiteral("Orvane is processing mail - your changes were not "
                                               "saved; try again when the pass has ended.");
    return text;
}

// Shows the message itself, so apply() just returns false.
bool SettingsEdit::allowed() const {
    if (!pass_running()) return true;
    core_.ui->show_message(UiPort::Box::Info, refusal_text());
    return false;
}

} // namespace orv
