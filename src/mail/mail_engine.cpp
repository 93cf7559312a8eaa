#include "mail/mail_engine.h"

namespace orv {

MailEngine::MailEngine(Core& core, Outbox& outbox, Decoder& decoder, MailPorts ports)
    : context_(core, outbox), delivery_(context_, events),
      rules_(context_, delivery_, ports.counter, ports.printer, ports.wizard),
      pass_(context_, decoder, events, rules_, ports.wizard),
      retrieval_(context_, pass_, ports.watch, ports.self_test), gateways(delivery_.gateways),
      watch_ready(retrieval_.watch_ready), watch_all(retrieval_.watch_all),
      last_code(context_.last_code), last_reason(context_.last_reason) {}

} // namespace orv
