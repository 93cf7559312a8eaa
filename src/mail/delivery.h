// Outgoing delivery: the e-mail the send step built goes over SMTP to its recipients, to the fax
// and SMS gateways, and as the owner's status message. Also keeps the gateway state the support
// panel shows.
#pragma once

#include "mail/mail_context.h"
#include "mail/mail_events.h"
#include "mail/smtp.h"

#include <QList>
#include <QString>

namespace orv {

// The two gateways of the support panel.
enum class Gateway { Sms, Fax };

// What the gateway state labels and the "properly configured" icons show.
struct GatewayState {
    QString sms_status = QStringLiteral("Error");
    QString fax_status = QStringLiteral("Manual"); // until the first check
    bool sms_configured = false;
    bool fax_configured = false;
};

class Delivery {
public:
    Delivery(MailContext& context, MailEvents& events) : ctx_(context), events_(events) {}

    GatewayState gateways;

    // What became of the e-mail the send step built.
    enum class Sent {
        Yes,     // the server took it, for every recipient or for all it did not refuse for good
        Refused, // every recipient refused for good: sent to nobody, and nothing to try again
        No,      // not sent now (no connection, a refusal for now ...): the OutMsg goes again later
    };

    // Empties the message object and starts a new mail: subject, sender, recipients (untrusted
    // address texts; what does not parse is left out), priority.
    void compose(const QString& subject, const QString& from, const QString& to);
    // SMTP send (traced SS).
    // Sends the message object for outbox entry `index`. Failures are reported (SS1, SS2, SS4)
    // and give No; recipients refused for good are logged [SS5] and named to the owner in a
    // notice queued in the outbox. A port that is not a number throws std::invalid_argument.
    Sent deliver_smtp(int index);
    // Fax gateway delivery (traced SF).
    // Sends the message object once more, to the fax gateway, over the open connection. A failed
    // send is reported [SF1]; a gateway format that cannot be filled sends nothing.
    void deliver_fax(int index);
    // Status message delivery (traced SStat).
    // The owner's status message for entry `index`; connection and send failures are reported
    // (SStat1, SStat2) and otherwise left: the reply itself went out.
    void send_status_message(int index);
    // SMS gateway delivery (traced SMS).
    // The SMS of entry `index` to the SMS gateway; nothing for an entry with problems or a
    // format that cannot be filled. Failures are reported (SMS1, SMS2) and left.
    void deliver_sms(int index);
    // The subject for a gateway, or "error" when its format, PIN, address or the number is
    // missing; empty for the number "statustest". Updates the gateway state and tells so.
    QString expand_gateway_format(Gateway kind, const QString& data, const QString& number);
    // Start-up: both gateways tested with the number "statustest".
    void test_gateways();

private:
    // SMTP setup and connect; a failure leaves the connection closed and is in the server log.
    MailResult smtp_connect();
    // Sends the message object to its own recipients over the open SMTP connection.
    MailResult send_built();
    // A MAIL FROM the server refused, in words the owner can act on.
    QString sender_refused_text(const MailResult& r) const;
    // The owner's notice naming the recipients of entry index that the server refused for good.
    void notice_refused(int index, const QList<RefusedRecipient>& refused, bool nobody_got_it);
    void master_log(const QString& label, const QString& phrase, const QString& to,
                    const QString& subject);
    static void bump(QString& counter);

    MailContext& ctx_;
    MailEvents& events_;
};

} // namespace orv
