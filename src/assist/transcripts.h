// Transcripts of the e-mails sent for OutMsgs that asked for one (the print command): laid out by
// the mail layer, written as PDF here, and handed to the printer through an interface whose
// QPrinter side is the window's. Not built yet: nothing is printed.
#pragma once

#include "mail/mail_ports.h"

namespace orv {

class Transcripts final : public TranscriptPrinter {
public:
    void print_transcript(const OutMsg&, const OutgoingMessage&, MailSender&) override {}
};

} // namespace orv
