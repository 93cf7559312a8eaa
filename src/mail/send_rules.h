// The send step ("sendmail"): the owner's rules decide what becomes of one outbox entry; the
// notices to the owner replace a message that needs the owner's word; then delivery, printing,
// counting and the cleanup of the outbox.
#pragma once

#include "mail/delivery.h"
#include "mail/mail_context.h"
#include "mail/mail_ports.h"

#include <QString>
#include <QStringList>

namespace orv {

class SendRules {
public:
    SendRules(MailContext& context, Delivery& delivery, SendCounter& counter,
              TranscriptPrinter& printer, WizardState& wizard)
        : ctx_(context), delivery_(delivery), counter_(counter), printer_(printer),
          wizard_(wizard) {}

    // The send rules (traced sendmail).
    // The send step for outbox entry `index`; an index outside the outbox does nothing. What the
    // entry becomes (sent and removed, held, kept for a retry) is in its status; failures are
    // reported by delivery. A port that is not a number throws std::invalid_argument.
    void send_rules(int index);

private:
    void apply_rules(OutMsg& m);
    void notice_no_recipient(OutMsg& m);
    void notice_ignored(OutMsg& m);
    void notice_security(OutMsg& m);
    void notice_problems(OutMsg& m);
    void notice_approval(OutMsg& m);
    void notice_status(OutMsg& m);
    // Keeps the header fields a notice replaces, to be put back once it is sent.
    void save_header(const OutMsg& m);
    // The entry's attachments into the message object; a file that cannot be read is reported
    // [SS3] and left out.
    void attach_files(OutMsg& m);
    void cleanup(int index);
    // After a send that did not go (or can never go, `held`): what the entry becomes so that
    // nothing of it is lost and what goes later is what would have gone now. A notice built in
    // this step is kept as written (beside the message it is about, when it has one); anything
    // else goes again as `retry`.
    void keep_unsent_notice(OutMsg& m, bool held, OutStatus retry);
    QString sms_route(const QString& address) const;
    QString owner_first_name() const;

    MailContext& ctx_;
    Delivery& delivery_;
    SendCounter& counter_;
    TranscriptPrinter& printer_;
    WizardState& wizard_;

    // Working data of one send step.
    QStringList body_;
    // What the entry becomes once sent; None while the step has not chosen.
    OutStatus after_send_ = OutStatus::None;
    bool header_saved_ = false;
    QString saved_msgto_, saved_cc_, saved_msgfrom_, saved_subj_;
    bool status_differs_ = false;
    // The mail is the program's own (a notice, a system command's answer): Auto-Submitted.
    bool automatic_ = false;
    // One of the notices was built in this step.
    bool built_notice_ = false;
    // The program's own mail goes to the owner (all but the note to a stranger whose mail
    // could not be read).
    bool for_owner_ = true;
    // The attachment step attached the entry's files.
    bool attached_ = false;
};

} // namespace orv
