// The Assistant's data file, processing switches and watch mailbox as the system commands reach
// them.
#pragma once

#include "lang/admin_ports.h"

namespace orv {

struct Core;
class MailEngine;
class SwitchReactions;

class Administration : public AdminPort {
public:
    Administration(Core& core, SwitchReactions& reactions, MailEngine& mail);

    QString settings_file_text() override;
    void select_processing(Processing mode) override;
    void save_watch_addresses() override;
    void watch_all() override;
    void enable_checking() override;

private:
    Core& core_;
    SwitchReactions& reactions_;
    MailEngine& mail_;
};

} // namespace orv
