#include "mail/mail_context.h"

namespace orv {

void MailContext::fail(const QString& code, const QString& box, const QString& warning,
                       const QString& trace, const QString& reason) {
    last_code = code;
    last_reason = reason;
    core.handled_failure(box, warning, trace);
}

QString MailContext::notice_address() const {
    const Settings& s = core.settings;
    return s.me_fwd.isEmpty() ? s.me_mobile : s.me_fwd;
}

} // namespace orv
