// The commands by which the owner administers the Assistant by mail: ov!, fwd_on, fwd_off,
// msgsend, msgdel, the listings, the watch list, syssleep and syswakeup. Their replies go to the
// owner under a system subject and need no signature.
#pragma once

#include "core/core.h"
#include "lang/admin_ports.h"
#include "lang/stores.h"

namespace orv {

class Listings;
class Outbox;

class SystemCommands : public SystemCommandStore {
public:
    SystemCommands(Core& core, Outbox& outbox, Listings& listings, AdminPort& admin,
                   SelfTestPort& self_test);

    bool run_system_command(WorkState& ws, const QString& command, const QString& arg,
                            OutputMode mode, QString& text) override;

    // The guide the etest greeting names when no address is set.
    static const QString kNoGuideAddress;

private:
    QString ov(WorkState& ws, const QString& arg);
    QString etest_greeting(const WorkState& ws);
    void forward(WorkState& ws, const QString& command, const QString& arg);
    void release_or_delete(WorkState& ws, bool send, const QString& arg, OutputMode mode);
    void listing(WorkState& ws, const QString& command, const QString& arg, OutputMode mode,
                 QString& text);
    void watch(WorkState& ws, const QString& arg);
    void delwatch(WorkState& ws, const QString& arg);
    void processing(WorkState& ws, const QString& command, AdminPort::Processing mode);
    void save_watch_list(WorkState& ws);
    QString owner_address() const;

    Core& core_;
    Outbox& outbox_;
    Listings& listings_;
    AdminPort& admin_;
    SelfTestPort& self_test_;
};

} // namespace orv
