// Outgoing delivery: the e-mail the send step built goes over SMTP to its recipients, to the fax
// and SMS gateways, and as the owner's status message. Also keeps the gateway state the support
// panel shows.
#pragma once

#include "core/core.h"
#include "core/outbox.h"
#include "mail/mail_context.h"
#include "mail/mail_events.h"
#include "mail/mail_ports.h"
#include "mail/outgoing_message.h"
#include "mail/refusal_notices.h"
#include "mail/smtp.h"

#include <QList>
#include <QString>

namespace orv {

// The two gateways of the support panel.
// What the gateway state labels and the "properly configured" icons show.
struct GatewayState {
    QString sms_status = QStringLiteral("Error");
    QString fax_status = QStringLiteral("Manual"); // until the first check
    bool sms_configured = false;
    bool fax_configured = false;
};

class Delivery final : public MailSender {
public:
    Delivery(Core& core, Outbox& outbox, MailContext& context, MailEvents& events)
        : core_(core), outbox_(outbox), ctx_(context), events_(events) {}

    const GatewayState& gateways() const { return gateways_; }

    // Whom the e-mail the send step built is for: a customer (a reply), or the owner (the
    // program's own notices and answers). Mail for the owner that can never go cannot be noticed
    // to the owner either.
    enum class Audience { Customer, Owner };

    // What became of the e-mail the send step built.
    enum class Sent {
        Yes,   // the server took it, for every recipient or for all it did not refuse for good
        Final, // a reply that can never go as it is: the entry is now Undelivered, or already
               // done with (the owner's notice went), or held; nothing to try again
        Held,  // mail for the owner that can never go: reported [SS6], to be held
        No,    // not sent now (no connection, a refusal for now, the sender refused): the
               // OutMsg goes again later
    };

    // An e-mail the send step builds, with the recipients it names that are no e-mail address
    // at all: deliver_smtp counts those as refused for good.
    struct Draft {
        OutgoingMessage mail;
        QList<RefusedRecipient> unusable;
    };
    // A new mail: subject, sender, recipients, copies (untrusted address texts), priority.
    Draft compose(const QString& subject, const QString& from, const QString& to,
                  const QString& cc = {}, const QString& bcc = {}) const;
    // SMTP send (traced SS).
    // Sends the draft for the outbox entry `id`. Failures are reported (SS1, SS2, SS4)
    // and give No; recipients refused for good are logged [SS5] and named to the owner in a
    // notice queued in the outbox. A reply that can never go (every recipient refused for good or
    // not an address, the message refused for good, larger than the server takes) is logged
    // [SS5, SS7] and becomes Undelivered, and the owner is told at once: see tell_owner(). A
    // port that is not a number throws std::invalid_argument.
    Sent deliver_smtp(OutboxId id, Draft& draft, Audience audience);
    // For an Undelivered entry: the owner's notice of why it never went, over the open
    // connection or a new one. Once the server takes it the entry is marked Delete; when the
    // owner cannot be told (no notice address, or it is refused for good too) it is held
    // [SS6]; when the notice is refused as every recipient of the reply was, the fault is the
    // sender's: it is reported [SS4] and the entry goes again as Send. Otherwise (no connection,
    // a refusal for now) it stays Undelivered for the next pass.
    void tell_owner(OutboxId id);
    // The three below only read the entry they are handed, and never change the outbox; `index`
    // is where it stands, as the logs count it.
    // Fax gateway delivery (traced SF).
    // Sends the e-mail just sent for the entry once more, to the fax gateway, over the open
    // connection. A failed send is reported [SF1]; a gateway format that cannot be filled sends
    // nothing.
    void deliver_fax(const OutMsg& entry, int index, OutgoingMessage sent);
    // Status message delivery (traced SStat).
    // The owner's status message for the entry; connection and send failures are reported
    // (SStat1, SStat2) and otherwise left: the reply itself went out.
    void send_status_message(const OutMsg& entry);
    // SMS gateway delivery (traced SMS).
    // The SMS of the entry to the SMS gateway; nothing for an entry with problems or a format
    // that cannot be filled. Failures are reported (SMS1, SMS2) and left.
    void deliver_sms(const OutMsg& entry, int index);
    // The subject for a gateway, or "error" when its format, PIN, address or the number is
    // missing; empty for the number "statustest". Updates the gateway state and tells so.
    QString expand_gateway_format(Gateway kind, const QString& data,
                                  const QString& number) override;
    // Over a connection of its own (traced by the caller): see MailSender.
    MailResult send_mail(OutgoingMessage& mail, const QString& note) override;
    // Start-up: both gateways tested with the number "statustest".
    void test_gateways();
    // A reply's step is done with the connection. It stays open for the next reply (which
    // begins with RSET) while the reply went through without a refusal and the session has
    // carried fewer replies than the setting allows; otherwise QUIT.
    void end_reply(bool clean);
    // QUIT and close, if a session is open: before mail that goes over a connection of its
    // own, and at the end of the send phase.
    void end_session();

private:
    // SMTP setup and connect; a failure leaves the connection closed and is in the server log.
    MailResult smtp_connect();
    // The addresses of an address text; the pieces that give none go to `unusable`.
    static QList<MailAddress> addresses(const QString& text, QList<RefusedRecipient>& unusable);
    // Sends the mail to its own recipients over the open SMTP connection.
    MailResult send_built(OutgoingMessage& mail);
    // A refusal of the sender, in words the owner can act on, reported [SS4].
    void report_sender_refused(const MailResult& r, const QString& from);
    // The owner's notice naming the recipients of the entry `sent` that were refused for good;
    // it joins the outbox, so `sent` is a copy.
    void notice_not_all(OutMsg sent, const QList<RefusedRecipient>& refused);
    // Entry `id` can never go and nobody can be told: held, reported [SS6].
    void hold(OutboxId id, const QString& why);
    void master_log(const QString& label, const QString& phrase, const QString& to,
                    const QString& subject);

    Core& core_;
    Outbox& outbox_;
    MailContext& ctx_;
    MailEvents& events_;
    GatewayState gateways_;
    // The session open now: the server and login it was made for, and the replies it carried.
    MailServer session_server_;
    SmtpAuth session_auth_ = SmtpAuth::None;
    int session_replies_ = 0;
    bool between_replies_ = false; // the next use begins with RSET
};

} // namespace orv
