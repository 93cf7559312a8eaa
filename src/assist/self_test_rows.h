// The status rows of the e-mail engine self-test that the install wizard shows, kept with the
// engine so a self-test answered by mail can move them while the wizard is open.
#pragma once

#include "core/settings.h"
#include "lang/admin_ports.h"

namespace orv {

class SwitchReactions;

class SelfTestRows : public SelfTestPort {
public:
    SelfTestRows(SwitchReactions& reactions, SettingsStore& store)
        : reactions_(reactions), store_(store) {}

    void set_labels(const QString& pop3, const QString& creating,
                    const QString& processing) override;
    bool wizard_on_screen() const override { return wizard_open; }
    void enable_checking() override;

    QString pop3_label, creating_label, processing_label;
    // Set by the install wizard while its self-test page is on screen.
    bool wizard_open = false;

private:
    SwitchReactions& reactions_;
    SettingsStore& store_;
};

} // namespace orv
