#include "setup/setup_state.h"

namespace orv {

const QString& SetupState::completion_text() {
    static const QString text = QStringLiteral(
        "The Orvane Email Engine test is now complete, please check your mobile and office email "
        "accounts for the test results");
    return text;
}

void SetupState::loop_back_received() {
    rows.loop_back_received();
    emit changed();
}

void SetupState::self_test_done() {
    if (!group_shown_) return;
    rows.complete();
    // Said on the wizard's page, not in a box: a box would hold the mail pass, and its open POP3
    // connection, until the owner answers it.
    completed_note_ = completion_text();
    group_shown_ = false;
    next_held_ = false;
    emit changed();
}

void SetupState::set_wizard_open(bool open) {
    if (wizard_open_ == open) return;
    wizard_open_ = open;
    emit changed();
}

void SetupState::show_group(bool shown) {
    if (shown) completed_note_.clear();
    group_shown_ = shown;
    emit changed();
}

void SetupState::hold_next(bool held) {
    next_held_ = held;
    emit changed();
}

} // namespace orv
