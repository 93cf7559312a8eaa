// One visit to a POP3 mailbox ("GM"), newest message first: the Assistant's own mailbox, whose
// messages go to the message pass, or the watch mailbox, whose messages go to the watch
// forwarder. What is done with each message is remembered on disk (left_mail.h), so a visit
// cut short never answers a message twice.
#pragma once

#include "core/core.h"
#include "core/outbox.h"
#include "mail/incoming_message.h"
#include "mail/left_mail.h"
#include "mail/mail_context.h"
#include "mail/mail_ports.h"
#include "mail/mail_server.h"
#include "mail/message_pass.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace orv {

class Retrieval {
public:
    Retrieval(Core& core, Outbox& outbox, MailContext& context, MessagePass& pass,
              MailSender& sender, WatchForwarder& watch, EngineSelfTest& self_test)
        : core_(core), outbox_(outbox), ctx_(context), pass_(pass), sender_(sender), watch_(watch),
          self_test_(self_test) {}

    // The watch enable check keeps "Enable Orvane Watch" on only while the four watch settings
    // are filled: the switch is the watch-ready flag.
    bool watch_ready() const { return core_.settings.watch_enabled; }
    // The next watch visit forwards every message once; lowered at the end of each visit.
    void forward_all_watch_mail() { watch_all_ = true; }
    bool forwards_all_watch_mail() const { return watch_all_; }

    // Mailbox retrieval (traced GM).
    // One visit to the Assistant's own mailbox (account empty) or the watch mailbox ("watch").
    // Everything from the server is untrusted. False tells the cycle driver not to go on: the
    // watch is not ready or its settings are missing [GM_e1], the own settings are missing
    // [GM_e2], or the connection was lost for good while messages were fetched [GM_e6]. A failed
    // connect [GM_e3] or STAT [GM_e4, GM_e5] is reported and gives true with checking turned off.
    // A port that is not a number throws std::invalid_argument before anything is connected (the
    // global error handler's case).
    bool get_mail(const QString& account = {});
    // Ends the POP3 connection with QUIT, which commits the deletions; a connection already gone
    // counts as ended. False when the server did not take the QUIT.
    bool disconnect_pop();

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
    // notice naming it; `head` is what its header told, when anything.
    void broken_message(int n, qint64 size, const IncomingMessage& head, const MailResult& why,
                        bool notify);
    // The largest message fetched, in bytes.
    qint64 size_limit() const;
    // A line of the process log.
    void proc(const QString& line);
    // After each POP3 command: the raw record and the server's reply into the logs.
    void after_step();
    bool quit_pop(); // false when the disconnect itself failed
    void turn_checking_off();
    void save_left_mail();

    Core& core_;
    Outbox& outbox_;
    MailContext& ctx_;
    MessagePass& pass_;
    MailSender& sender_;
    WatchForwarder& watch_;
    EngineSelfTest& self_test_;
    LeftMail left_mail_;
    bool watch_all_ = false;
};

} // namespace orv
