/*
 * Records a failure's code and reason for later steps, then passes the texts to Core.
 */
#include "mail/mail_context.h"

namespace orv {

void MailContext::fail(Core& core, const QString& code, const QString& box, const QString& warning,
                       const QString& trace, const QString& reason) {
    failures.last_code = code;
    failures.last_reason = reason;
    core.handled_failure(box, warning, trace);
}

} // namespace orv
