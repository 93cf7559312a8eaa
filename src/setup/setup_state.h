// What of the install wizard and its e-mail engine self-test is on screen, with the self-test's
// rows. Built before the engine and handed to it as its set-up ports: the mail pass asks whether
// the wizard is open, the schedule whether the self-test is shown, "ov! etest" moves the rows, and
// the visit to the Assistant's mailbox completes the test.
#pragma once

#include "assist/setup_ports.h"
#include "core/ui_port.h"
#include "setup/self_test_rows.h"

#include <QObject>

namespace orv {

class SetupState : public QObject, public SelfTestPort, public EngineSelfTest, public SetupScreens {
    Q_OBJECT
public:
    SetupState() = default;
    SetupPorts ports() { return {*this, *this, *this}; }

    // The wizard's panel is open, also while the owner works in another panel from it.
    bool wizard_open() const override { return wizard_open_; }
    bool wizard_on_screen() const override { return wizard_open_; }
    bool self_test_shown() const override { return group_shown_; }
    // "ov! etest" of the loop-back message.
    void loop_back_received() override;
    // The visit to the Assistant's mailbox ended normally: with the group shown, the test is
    // complete (finish_engine_test).
    void self_test_done() override;

    void set_wizard_open(bool open);
    void show_group(bool shown);
    // While the self-test is shown from the wizard, its next button waits for the test to end.
    bool next_held() const { return next_held_; }
    void hold_next(bool held);
    // What the test said when it completed; cleared when the group is shown again.
    const QString& completed_note() const { return completed_note_; }

    SelfTestRows rows;
    // The rows changed: the views repaint.
    void rows_changed() { emit changed(); }

    static const QString& completion_text();

signals:
    void changed();

private:
    bool wizard_open_ = false;
    bool group_shown_ = false;
    bool next_held_ = false;
    QString completed_note_;
};

} // namespace orv
