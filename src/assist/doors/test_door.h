// The "Test" panel's door: a CmdMsg decoded as the mail pass would, with nothing queued or sent.
#pragma once

#include "assist/doors/panel_door.h"

#include <QObject>
#include <QStringList>
#include <optional>

namespace orv {

class Decoder;
class Displays;
class MailEvents;
class SettingsEdit;

// What the test panel shows for one CmdMsg.
struct TryResult {
    QStringList reply;
    QString status;
    QString errors;
};

class TestDoor : public QObject, public PanelDoor {
    Q_OBJECT
public:
    // None while a pass runs (the owner is told): decoding loads the Assistant the text names
    // over the one the pass is serving, and commands may save settings. A decoding that failed
    // gives an empty result.
    virtual std::optional<TryResult> try_message(const QString& text) = 0;

signals:
    // A CmdMsg of the mail pass was decoded, with its problems.
    void pass_decoded(const QString& errors);
};

class EngineTestDoor final : public TestDoor {
public:
    EngineTestDoor(DoorCommon& common, Decoder& decoder, MailEvents& events,
                   const Displays& displays);
    void unhandled(const QString& message) override { common_.unhandled(message); }
    std::optional<TryResult> try_message(const QString& text) override;

private:
    DoorCommon& common_;
    Decoder& decoder_;
    const Displays& displays_;
};

} // namespace orv
