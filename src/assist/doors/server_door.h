// The "Server" panel's door: the mail accounts and the connection, and the dial information
// window beside them.
#pragma once

#include "assist/connectivity.h"
#include "assist/doors/panel_door.h"
#include "core/settings.h"

#include <optional>

namespace orv {

class LogList;
class StreamFactory;
struct RosterState;

class ServerDoor : public PanelDoor {
public:
    virtual const Settings& settings() const = 0;
    // A clone reads through the main Assistant's account: nothing to edit then.
    virtual bool account_editable() const = 0;
    // The phone book's entries, as the connectivity last read them.
    virtual QStringList dialup_entries() const = 0;
    // Traced SS; false when a pass runs.
    virtual bool save(const Settings& edited) = 0;

    // The dial information: the chosen entry and its state, none when no entry is chosen.
    virtual std::optional<Connectivity::DialInfo> dial_info() = 0;
    virtual void dial() = 0;
    virtual void hang_up() = 0;
    virtual const LogList& server_log() const = 0;
    // The streams a "Test connection" talks over, as a mail pass's would.
    virtual StreamFactory& streams() = 0;
};

class EngineServerDoor final : public ServerDoor {
public:
    EngineServerDoor(DoorCommon& common, const RosterState& roster, Connectivity& connectivity,
                     StreamFactory& streams)
        : common_(common), roster_(roster), connectivity_(connectivity), streams_(streams) {}
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    bool account_editable() const override;
    QStringList dialup_entries() const override;
    bool save(const Settings& edited) override;
    std::optional<Connectivity::DialInfo> dial_info() override;
    void dial() override;
    void hang_up() override;
    const LogList& server_log() const override;
    StreamFactory& streams() override { return streams_; }

private:
    DoorCommon& common_;
    const RosterState& roster_;
    Connectivity& connectivity_;
    StreamFactory& streams_;
};

} // namespace orv
