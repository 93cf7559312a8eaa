/*
 * Lets the install wizard change settings, labels and the main account's copy, and steer the timer
 * and status line meanwhile. Changes to settings and labels run inside common_.edit.apply, but
 * these methods return nothing, so a refused change goes unreported to the caller. The wizard
 * should therefore ask may_change() first.
 */
#include "assist/doors/wizard_door.h"

#include "assist/clone_mapping.h"
#include "assist/connectivity.h"
#include "assist/data_file.h"
#include "assist/displays.h"
#include "assist/settings_edit.h"
#include "lang/labels.h"

#include <QTimer>

namespace orv {

namespace {

// The wizard edits no variable beside the labels.
struct NoVariableEdited : VariableEditor {
    // CLS takes a VariableEditor; this one answers that no variable is being edited, so the empty
    // save below has nothing to keep.
    bool editing_variable() override { return false; }
    void save_edited_variable() override {}
};

} // namespace

const Settings& EngineWizardDoor::settings() const {
    return common_.edit.settings();
}

bool EngineWizardDoor::may_change() {
    return common_.edit.allowed();
}

void EngineWizardDoor::read_back() {
    common_.edit.apply([&](Settings&) { common_.data_file.RCFG(); });
}

void EngineWizardDoor::take_main_account_copy() {
    common_.edit.apply([&](Settings&) { clones_.take_main_account_copy(); });
}

void EngineWizardDoor::use_label_set(int n) {
    // Sets run from 1 to 9: 0 or 10 returns here with nothing changed and no message.
    if (n < 1 || n > 9) return;
    common_.edit.apply([&](Settings&) {
        // The set itself, even when it is the one chosen already: the preview may show another.
        labels_.chosen_set = n;
        labels_.SCL(n);
        // Copied after SCL(n), since before it the preview may still hold another set's list.
        labels_.cmd_combo = labels_.preview_Actionlist;
        labels_.load_set(false);
        NoVariableEdited none;
        // Saving comes last, once the chosen set has been loaded.
        labels_.CLS(none);
    });
}

void EngineWizardDoor::save_labels() {
    common_.edit.apply([&](Settings&) {
        NoVariableEdited none;
        labels_.CLS(none);
    });
}

void EngineWizardDoor::set_read_plain_text(bool on) {
    common_.edit.apply([&](Settings& s) {
        s.Ctrl_readplaintext = on;
        common_.save_between(QStringLiteral("WZ --> SCFG"), QStringLiteral("WZ <-- SCFG"));
    });
}

void EngineWizardDoor::save_task_files() {
    common_.save_task_files();
}

void EngineWizardDoor::save_and_read_back() {
    common_.edit.apply([&](Settings&) {
        // Written first, then read: the other way round, the file's older values would replace
        // changes not yet saved.
        common_.data_file.SCFG();
        common_.data_file.RCFG();
    });
}

void EngineWizardDoor::show_wait(const QString& activity) {
    emit common_.core.window.wait_shown(activity);
}

void EngineWizardDoor::hide_wait() {
    emit common_.core.window.wait_hidden();
}

void EngineWizardDoor::stop_checking_timer() {
    task_timer_.stop();
}

void EngineWizardDoor::start_checking_timer() {
    // Without an argument the timer keeps its interval and counts it from the beginning, even if
    // it was already running.
    task_timer_.start();
}

void EngineWizardDoor::show_status(const QString& text) {
    // The text is stored as fixed before it is published, so the displays hold it too.
    displays_.set_status(Displays::Mode::Fixed, text);
    displays_.publish();
}

bool EngineWizardDoor::online_now() {
    return connectivity_.refresh_online();
}

} // namespace orv
