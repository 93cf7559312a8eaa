// What the steps of the mail engine share: the two connections and the record of failures. No
// message is kept here: each step is handed the one it works on. Retrieval, the message pass,
// the send rules and delivery each own the rest of their state.
#pragma once

#include "core/core.h"
#include "mail/mail_connections.h"

#include <QSet>
#include <QString>

namespace orv {

// What went wrong, for the caller of a visit or pass and for the steps after it.
struct FailureRecord {
    // The last coded failure of a visit or pass ("GM_e3", "SS2" ...), empty when none.
    QString last_code;
    // Why it failed, as the server log has it ("login refused: -ERR ..."); empty when not known.
    QString last_reason;
    // Messages ("mailbox id/uid") whose DELE the server refused: they are deleted at a later
    // visit, and a notice must not say they are gone.
    QSet<QString> undeleted_sources;
};

class MailContext {
public:
    MailConnections connections;
    FailureRecord failures;

    // A handled failure: the owner's box, the warning and trace lines, the trace saved; `code`
    // and `reason` become the last failure. `reason` never holds a password.
    void fail(Core& core, const QString& code, const QString& box, const QString& warning,
              const QString& trace, const QString& reason = {});
};

} // namespace orv
