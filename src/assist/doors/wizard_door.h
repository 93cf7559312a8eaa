// The install wizard's door, beside the Me, Agent and Server doors its pages save through: reading
// the settings back after each page, the label set of the owner's device, the checking timer the
// wizard holds while it is open, and what it shows meanwhile.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"

class QTimer;

namespace orv {

class CloneMapping;
class Connectivity;
class Displays;
class Labels;

class WizardDoor : public PanelDoor {
public:
    virtual const Settings& settings() const = 0;
    // False while a pass runs (the owner is told): a page may not be saved or read back then.
    virtual bool may_change() = 0;
    // The data file read back into the settings, as every page does after its save.
    virtual void read_back() = 0;
    // The main Assistant's account becomes the copy its clones read through.
    virtual void take_main_account_copy() = 0;
    // Label set n (1..9) becomes the chosen set and the labels in force, and is saved, as the
    // owner's "Load set" and save on the Cmds panel would.
    virtual void use_label_set(int n) = 0;
    // The labels in force and the label set saved, as the Cmds panel's save does.
    virtual void save_labels() = 0;
    // "Read the plain text of HTML mail", saved.
    virtual void set_read_plain_text(bool on) = 0;
    virtual void save_task_files() = 0;
    // The settings saved and read back.
    virtual void save_and_read_back() = 0;
    // "Please Wait:" with a one-word activity, and its end.
    virtual void show_wait(const QString& activity) = 0;
    virtual void hide_wait() = 0;
    virtual void stop_checking_timer() = 0;
    virtual void start_checking_timer() = 0;
    // The scrolling status line.
    virtual void show_status(const QString& text) = 0;
    // Asks the connection watcher now.
    virtual bool online_now() = 0;
};

class EngineWizardDoor final : public WizardDoor {
public:
    EngineWizardDoor(DoorCommon& common, Labels& labels, CloneMapping& clones,
                     Connectivity& connectivity, Displays& displays, QTimer& task_timer)
        : common_(common), labels_(labels), clones_(clones), connectivity_(connectivity),
          displays_(displays), task_timer_(task_timer) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    bool may_change() override;
    void read_back() override;
    void take_main_account_copy() override;
    void use_label_set(int n) override;
    void save_labels() override;
    void set_read_plain_text(bool on) override;
    void save_task_files() override;
    void save_and_read_back() override;
    void show_wait(const QString& activity) override;
    void hide_wait() override;
    void stop_checking_timer() override;
    void start_checking_timer() override;
    void show_status(const QString& text) override;
    bool online_now() override;

private:
    DoorCommon& common_;
    Labels& labels_;
    CloneMapping& clones_;
    Connectivity& connectivity_;
    Displays& displays_;
    QTimer& task_timer_;
};

} // namespace orv
