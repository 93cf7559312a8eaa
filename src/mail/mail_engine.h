// The mail engine: one visit to a POP3 mailbox, the message pass over the outbox, the send rules
// with the owner's notices, and delivery over SMTP and to the SMS and fax gateways. It works on
// the shared Core (settings, logs, work state) and the outbox, and never asks a person directly.
#pragma once

#include "core/core.h"
#include "core/outbox.h"
#include "lang/decoder.h"
#include "mail/left_mail.h"
#include "mail/mail_connections.h"
#include "mail/mail_events.h"
#include "mail/mail_ports.h"
#include "mail/message.h"
#include "mail/pop3.h"
#include "mail/smtp.h"
#include "mail/stream.h"

#include <QHash>
#include <QSet>

#include <memory>

namespace orv {

// The content type of an attachment by its extension ("." included, any case).
QString content_type_for(const QString& extension);

// The two gateways of the support panel.
enum class Gateway { Sms, Fax };

// What the gateway state labels and the "properly configured" icons show.
struct GatewayState {
    QString sms_status = QStringLiteral("Error");
    QString fax_status = QStringLiteral("Manual"); // until the first check
    bool sms_configured = false;
    bool fax_configured = false;
};

class MailEngine {
public:
    MailEngine(Core& core, Outbox& outbox, Decoder& decoder, MailPorts ports);
    ~MailEngine();

    // The signals of the mail pass.
    MailEvents events;
    // The message object: the mail just fetched, or the mail being built for sending.
    MailMessage msg;
    GatewayState gateways;
    // Set by the watch enable check: the watch switch is on and its four settings are filled.
    bool watch_ready = false;
    // Forward every watch message once; lowered at the end of each visit.
    bool watch_all = false;

    // Streams for the two connections: by default sockets with the time-outs and trusted
    // certificates of socket_streams(); tests give scripted streams.
    void set_stream_factory(std::unique_ptr<StreamFactory> factory);
    void use_socket_streams() { connections_.use_socket_streams(); }
    SocketStreams& socket_streams() { return connections_.sockets; }

    // One visit to the Assistant's own mailbox (account empty) or the watch mailbox ("watch").
    // False tells the cycle driver not to go on. A port that is not a number throws
    // std::invalid_argument before anything is connected (the global error handler's case).
    bool get_mail(const QString& account = {});
    // The message pass for the fetched message: its state for retrieval.
    QString parse_message();
    // Hands every OutMsg to the send rules, then ends the POP3 connection.
    void process_outbox();
    void do_lag(int index);

    // The send step for one outbox entry.
    void send_rules(int index);

    // What became of the e-mail the send step built.
    enum class Sent {
        Yes,     // the server took it, for every recipient or for all it did not refuse for good
        Refused, // every recipient refused for good: sent to nobody, and nothing to try again
        No,      // not sent now (no connection, a refusal for now ...): the OutMsg goes again later
    };
    // Delivery of the e-mail the send step built. Recipients refused for good are named to the
    // owner in a notice queued in the outbox.
    Sent deliver_smtp(int index);
    void deliver_fax(int index);
    void send_status_message(int index);
    void deliver_sms(int index);
    // The subject for a gateway, or "error"; updates the gateway state.
    QString expand_gateway_format(Gateway kind, const QString& data, const QString& number);
    // Start-up: both gateways tested with the number "statustest".
    void test_gateways();

    // The last coded failure of a visit or pass ("GM_e3", "SS2" ...), empty when none; the
    // headless single pass reports it.
    QString last_code;
    // Why it failed, as the server log has it ("login refused: -ERR ...", "cannot connect to
    // ...: Connection refused"); empty when not known.
    QString last_reason;
    void clear_last_code() {
        last_code.clear();
        last_reason.clear();
    }

    bool pop_connected() const;
    // Ends the POP3 connection with QUIT, which commits the deletions; a connection already gone
    // counts as ended. False when the server did not take the QUIT.
    bool disconnect_pop();
    // Closes both connections without QUIT (the program is ending).
    void close_connections();

    // The owner's notice address: the forward address, else the mobile address.
    QString notice_address() const;

private:
    // One visit's view of the mailbox, renewed when the visit has to connect again.
    struct Visit {
        enum class Outcome { Done, ConnectionLost };
        bool watch = false;
        MailServer server;
        int count = 0;
        QHash<int, QString> uid_of;
        QHash<int, qint64> size_of;
    };
    static constexpr int kMaxReconnects = 3;
    Visit::Outcome visit_messages(Visit& v);
    // UIDL and LIST of the session; either may be missing on a simple server.
    void list_mailbox(Visit& v);
    bool reconnect_pop(Visit& v);
    // A message that could not be fetched or read: logged, and with `notify` the owner gets a
    // notice naming it.
    void broken_message(int n, qint64 size, const QByteArray& header, const MailResult& why, bool notify);
    // The largest message fetched, in bytes.
    qint64 size_limit() const;
    // Empties the message object and starts a new mail: subject, sender, recipients, priority.
    void compose(const QString& subject, const QString& from, const QString& to);
    // Sends the message object to its own recipients over the open SMTP connection.
    MailResult send_built();
    // Keeps the header fields a notice replaces, to be put back once it is sent.
    void save_header(const OutMsg& m);
    void proc(const QString& line);
    void after_step();
    bool quit_pop(); // false when the disconnect itself failed
    void turn_checking_off();
    void save_left_mail();
    void fail(const QString& code, const QString& box, const QString& warning, const QString& trace,
              const QString& reason = {});
    // The owner's notice naming the recipients of entry index that the server refused for good.
    void notice_refused(int index, const QList<RefusedRecipient>& refused, bool nobody_got_it);
    // A MAIL FROM the server refused, in words the owner can act on.
    QString sender_refused_text(const MailResult& r) const;

    // send step pieces
    void apply_rules(OutMsg& m);
    void notice_no_recipient(OutMsg& m);
    void notice_ignored(OutMsg& m);
    void notice_security(OutMsg& m);
    void notice_problems(OutMsg& m);
    void notice_approval(OutMsg& m);
    void notice_status(OutMsg& m);
    void cleanup(int index);
    void attach_files(OutMsg& m);
    QString sms_route(const QString& address) const;
    QString owner_first_name() const;
    MailResult smtp_connect();
    void master_log(const QString& label, const QString& phrase, const QString& to,
                    const QString& subject);
    static void bump(QString& counter);

    Core& core_;
    Outbox& outbox_;
    Decoder& decoder_;
    MailPorts ports_;
    MailConnections connections_;
    LeftMail left_mail_;
    // Messages ("mailbox id/uid") whose DELE the server refused: they are deleted at a later
    // visit, and a notice must not say they are gone.
    QSet<QString> undeleted_sources_;

    // Working data of one send step.
    QStringList body_;
    QString after_send_;
    bool header_saved_ = false;
    QString saved_msgto_, saved_cc_, saved_msgfrom_, saved_subj_;
    bool status_differs_ = false;
    // The step turned the OutMsg into a notice: the mail is the program's own.
    bool automatic_ = false;
};

} // namespace orv
