// What the steps of the mail engine share: the program's core and outbox, the two connections,
// the message object and the record of the last failure. Retrieval, the message pass, the send
// rules and delivery each own the rest of their state.
#pragma once

#include "core/core.h"
#include "core/outbox.h"
#include "mail/mail_connections.h"
#include "mail/message.h"

#include <QSet>
#include <QString>

namespace orv {

class MailContext {
public:
    MailContext(Core& core, Outbox& outbox) : core(core), outbox(outbox) {}

    Core& core;
    Outbox& outbox;
    MailConnections connections;
    // The message object: the mail just fetched, or the mail being built for sending.
    MailMessage msg;

    // The last coded failure of a visit or pass ("GM_e3", "SS2" ...), empty when none.
    QString last_code;
    // Why it failed, as the server log has it ("login refused: -ERR ..."); empty when not known.
    QString last_reason;
    // Messages ("mailbox id/uid") whose DELE the server refused: they are deleted at a later
    // visit, and a notice must not say they are gone.
    QSet<QString> undeleted_sources;

    // A handled failure: the owner's box, the warning and trace lines, the trace saved; `code`
    // and `reason` become the last failure. `reason` never holds a password.
    void fail(const QString& code, const QString& box, const QString& warning, const QString& trace,
              const QString& reason = {});
    // The owner's notice address: the forward address, else the mobile address.
    QString notice_address() const;
};

} // namespace orv
