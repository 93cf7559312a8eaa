// The cycle driver's end of a mailbox visit that the message pass did not end.
#include "mail/mail_engine.h"

namespace orv {

bool MailEngine::disconnect_pop() {
    if (!connections_.pop_made()) return true;
    return quit_pop();
}

} // namespace orv
