/*
 * Builds the mail steps in the order their members are declared, because each later step is handed
 * earlier ones by reference.
 */
#include "mail/mail_engine.h"

namespace orv {

MailEngine::MailEngine(Core& core, Outbox& outbox, Decoder& decoder, MailPorts ports)
    : delivery_(core, outbox, context_, events),
      rules_(core, outbox, context_, delivery_, ports.counter, ports.printer, ports.wizard),
      pass_(core, outbox, context_, decoder, events, rules_, ports.wizard),
      retrieval_(core, outbox, context_, pass_, delivery_, ports.watch, ports.self_test) {}

} // namespace orv
