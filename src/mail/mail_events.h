// What the mail engine tells whoever listens (the window's panels): signals, so any number of
// listeners can come and go.
#pragma once

#include <QObject>
#include <QString>

namespace orv {

class MailEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A CmdMsg of the mail pass was decoded; `errors` is its problem text, empty when none.
    void cmdmsg_decoded(const QString& errors);
    // The gateway state labels (MailEngine::gateways) changed.
    void gateway_state_changed();
};

} // namespace orv
