// The door of the set-up runs without a window (--set, --get, --check-servers): the settings as
// the panels change them, and the streams a server check talks over.
#pragma once

#include <QStringList>

namespace orv {

class SocketStreams;
class SwitchReactions;
struct Core;

class SetupDoor {
public:
    virtual ~SetupDoor() = default;
    virtual Core& core() = 0;
    virtual SwitchReactions& reactions() = 0;
    // The computer's phone book, which a connection choice counts in.
    virtual QStringList dialup_entries() const = 0;
    virtual SocketStreams& streams() = 0;
};

class EngineSetupDoor final : public SetupDoor {
public:
    EngineSetupDoor(Core& core, SwitchReactions& reactions, const QStringList& entries,
                    SocketStreams& streams)
        : core_(core), reactions_(reactions), entries_(entries), streams_(streams) {}
    Core& core() override { return core_; }
    SwitchReactions& reactions() override { return reactions_; }
    QStringList dialup_entries() const override { return entries_; }
    SocketStreams& streams() override { return streams_; }

private:
    Core& core_;
    SwitchReactions& reactions_;
    const QStringList& entries_;
    SocketStreams& streams_;
};

} // namespace orv
