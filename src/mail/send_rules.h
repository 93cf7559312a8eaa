// The send step ("sendmail"): the owner's rules decide what becomes of one outbox entry; the
// notices to the owner replace a message that needs the owner's word; then delivery, printing,
// counting and the cleanup of the outbox.
#pragma once

#include "core/core.h"
#include "core/outbox.h"
#include "mail/delivery.h"
#include "mail/mail_context.h"
#include "mail/mail_ports.h"
#include "mail/outgoing_message.h"

#include <QString>
#include <QStringList>

namespace orv {

class SendRules {
public:
    SendRules(Core& core, Outbox& outbox, MailContext& context, Delivery& delivery,
              SendCounter& counter, TranscriptPrinter& printer, WizardState& wizard)
        : core_(core), outbox_(outbox), ctx_(context), delivery_(delivery), counter_(counter),
          printer_(printer), wizard_(wizard) {}

    // The send rules (traced sendmail).
    // The send step for the outbox entry `id`; an entry no longer in the outbox does nothing.
    // What the entry becomes (sent and removed, held, kept for a retry) is in its status;
    // failures are reported by delivery. A port that is not a number throws
    // std::invalid_argument.
    void send_rules(OutboxId id);
    // The send phase is over: the SMTP session that carried its replies ends.
    void end_sending() { delivery_.end_session(); }

private:
    // The working data of one send step, made afresh for each.
    struct Step {
        QStringList body;
        // What the entry becomes once sent; None while the step has not chosen.
        OutStatus after_send = OutStatus::None;
        bool header_saved = false;
        QString saved_msgto, saved_cc, saved_msgfrom, saved_subj;
        bool status_differs = false;
        // The mail is the program's own (a notice, a system command's answer): Auto-Submitted.
        bool automatic = false;
        // One of the notices was built in this step.
        bool built_notice = false;
        // The program's own mail goes to the owner (all but the note to a stranger whose mail
        // could not be read).
        bool for_owner = true;
        // The attachment step attached the entry's files.
        bool attached = false;
    };

    void apply_rules(OutMsg& m);
    void notice_no_recipient(Step& st, OutMsg& m);
    void notice_ignored(Step& st, OutMsg& m);
    void notice_security(Step& st, OutMsg& m);
    void notice_problems(Step& st, OutMsg& m);
    void notice_approval(Step& st, OutMsg& m);
    void notice_status(Step& st, OutMsg& m);
    // Keeps the header fields a notice replaces, to be put back once it is sent.
    void save_header(Step& st, const OutMsg& m);
    // Puts the kept header fields back on `m`; the step holds none after.
    void restore_header(Step& st, OutMsg& m);
    // The entry's attachments into the e-mail; a file that cannot be read is reported [SS3] and
    // left out.
    void attach_files(Step& st, OutMsg& m, OutgoingMessage& mail);
    // `sent`: the entry's SMTP send succeeded in this step.
    void cleanup(OutboxId id, bool sent);
    // After a send that did not go (or can never go, `held`): what the entry becomes so that
    // nothing of it is lost and what goes later is what would have gone now. A notice built in
    // this step is kept as written (beside the message it is about, when it has one); anything
    // else goes again as `retry`.
    void keep_unsent_notice(Step& st, OutMsg& m, bool held, OutStatus retry);
    QString sms_route(const QString& address) const;
    QString owner_first_name() const;

    Core& core_;
    Outbox& outbox_;
    MailContext& ctx_;
    Delivery& delivery_;
    SendCounter& counter_;
    TranscriptPrinter& printer_;
    WizardState& wizard_;
};

} // namespace orv
