/*
 * Takes outbox entries to the SMTP server and turns its answers into a result, a new entry status,
 * log lines and reported failures. deliver_smtp and tell_owner get their connection from
 * smtp_connect, which keeps or replaces the session held in the mail context, and the session
 * fields record what that session was made for. deliver_fax opens nothing itself, so it has to run
 * while the reply's session is still open, before the status message or the SMS, which both end
 * it. end_reply comes last and decides whether the next reply may go on with the session. Entries
 * are passed by id and looked up again after a send.
 */
#include "mail/delivery.h"

#include "core/clock.h"
#include "core/mail_account.h"
#include "core/text.h"
#include "mail/mail_server.h"

#include <algorithm>
#include <optional>

namespace orv {

// Builds one line from its parts, and the phrase brings its own spaces. Label "A", phrase " Fax
// sent to: ", recipient "b" and subject "c" give "A : ", then date, "@" and time, then " Fax sent
// to: b Subject:c".
void Delivery::master_log(const QString& label, const QString& phrase, const QString& to,
                          const QString& subject) {
    core_.logs.Agent_log.add(label + QStringLiteral(" : ") + clock::date_now() + u'@' +
                             clock::time_now() + phrase + to + QStringLiteral(" Subject:") +
                             subject);
}

// SMTP setup and connect. A failure leaves the connection closed.
MailResult Delivery::smtp_connect() {
    const Settings& s = core_.settings;
    SmtpClient& smtp = ctx_.connections.smtp();
    const MailServer server = resolve_server(mail_account(s, AccountOf::Smtp));
    // A login is used for the value 1; any other number means a session without one.
    const SmtpAuth auth = s.SMTP_AuthType == 1 ? SmtpAuth::Login : SmtpAuth::None;
    // Server and login are compared with those recorded when the session was made, so a changed
    // setting takes effect at the next use. The RSET is tried only if they match, and a failed
    // RSET counts as having no session to go on with.
    if (smtp.connected()) {
        // The session goes on only for the same server and login, from a clean slate.
        const bool same = session_server_ == server && session_auth_ == auth;
        // Within one reply's step the session simply goes on.
        if (same && (!between_replies_ || smtp.reset().ok())) {
            // Cleared once the RSET is through. tell_owner, called from within deliver_smtp, then
            // finds the flag down and uses the session as it is.
            between_replies_ = false;
            return MailResult::success({});
        }
        // Reached when the settings changed or the RSET failed. The old session has to be gone
        // before connect() opens the new one.
        end_session();
    }
    const MailResult r = smtp.connect(server, auth);
    if (!r.ok()) {
        // The error text is logged here, so callers add their own report but need not log it
        // again.
        core_.logs.dial_text.add(r.error);
        return r;
    }
    // Recorded only after a successful connect, so these fields describe the open session. The
    // count starts again at 0 because the limit is per connection.
    session_server_ = server;
    session_auth_ = auth;
    session_replies_ = 0;
    between_replies_ = false;
    return r;
}

void Delivery::end_reply(bool clean) {
    // The setting is text. One that is empty or not a number reads as 0 and is raised to 1, which
    // ends the session after each reply.
    const int most = qMax(1, core_.settings.SMTP_per_connection.trimmed().toInt());
    // The count goes up only for a clean reply on a live session. With a limit of 3 the first two
    // replies give 1 and 2 and keep it open; the third gives 3, which is not below 3, so the
    // session ends.
    if (clean && ctx_.connections.smtp().connected() && ++session_replies_ < most) {
        between_replies_ = true;
        return;
    }
    end_session();
}

void Delivery::end_session() {
    SmtpClient& smtp = ctx_.connections.smtp();
    // QUIT needs a live connection, but close() runs either way, so a connection that dropped is
    // closed too. The recorded server and login may stay behind, as smtp_connect looks at them
    // only while connected.
    if (smtp.connected()) smtp.quit();
    smtp.close();
}

namespace {

// An address text split at the commas between its addresses, not those in quotes or brackets.
QStringList address_pieces(const QString& text) {
    QStringList pieces;
    QString piece;
    bool quoted = false;
    int angle = 0;
    // With the text "Sales, North" in quotes, then <a>, then a comma and b, the first comma is
    // inside quotes and stays. The second is outside quotes and brackets and splits, so two pieces
    // come out. A quote that is not closed keeps the rest of the text in one piece.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Inside quotes a backslash takes the next character with it, so an escaped quote does not
        // end the quoted part. The length check keeps a backslash at the very end from reading
        // past the text.
        if (c == u'\\' && quoted && i + 1 < text.size()) {
            piece += c;
            piece += text.at(++i);
            continue;
        }
        if (c == u'"') quoted = !quoted;
        if (!quoted && c == u'<') ++angle;
        // A stray ">" must not take the depth below 0, or no later comma would split until a "<"
        // made up for it.
        if (!quoted && c == u'>' && angle > 0) --angle;
        if (c == u',' && !quoted && angle == 0) {
            pieces << piece;
            piece.clear();
            continue;
        }
        piece += c;
    }
    // The last piece has no comma after it. An empty text therefore gives one empty piece, not an
    // empty list.
    pieces << piece;
    return pieces;
}

QString unreadable_because(const QString& piece) {
    // Only the numbers of brackets are compared: two "<" and one ">" get the first wording, while
    // one of each in the wrong order gets the general one.
    if (piece.count(u'<') != piece.count(u'>'))
        return QStringLiteral("not an e-mail address: its \"<\" and \">\" do not pair up");
    return QStringLiteral("not an e-mail address");
}

// A server reply on one line, for a log line or a sentence.
QString one_line_reply(const QString& reply) {
    // replace() works in place, so it is given a copy of the reply.
    return cut_foreign(QString(reply).replace(u'\n', u' ').simplified(), 1024);
}

} // namespace

// Parses twice: the whole text gives the result, and the single pieces show which part yielded
// nothing. One good address followed by the word "junk" returns the one address and adds "junk" to
// the unusable list.
QList<MailAddress> Delivery::addresses(const QString& text, QList<RefusedRecipient>& unusable) {
    const QList<MailAddress> got = parse_addresses(text);
    for (const QString& piece : address_pieces(text)) {
        // Blank pieces, as a trailing comma leaves them, are not worth reporting.
        if (piece.trimmed().isEmpty() || !parse_addresses(piece).isEmpty()) continue;
        const QString shown = piece.simplified();
        // compose() passes one list for To, Cc and Bcc, so the same bad text in two of them is
        // listed once. Code 0 marks an entry that no server has answered; same_refusal in
        // tell_owner relies on that.
        if (std::none_of(unusable.begin(), unusable.end(),
                         [&](const RefusedRecipient& x) { return x.address == shown; }))
            unusable.append({shown, 0, unreadable_because(piece)});
    }
    return got;
}

Delivery::Draft Delivery::compose(const QString& subject, const QString& from, const QString& to,
                                  const QString& cc, const QString& bcc) const {
    Draft d;
    OutgoingMessage& mail = d.mail;
    mail.set_subject(subject);
    const QList<MailAddress> sender = parse_addresses(from);
    // Only the first address of the text becomes the sender. A text without one leaves the sender
    // as a new message has it.
    if (!sender.isEmpty()) mail.set_from(sender.first());
    mail.set_to(addresses(to, d.unusable));
    // Bounded before the cast, so the enum gets a value from 0 to 4; a setting of 9 gives 4.
    mail.set_priority(Priority(qBound(0, core_.settings.Ctrl_Priority, 4)));
    mail.set_receipt_recipient({}); // no receipt is ever asked for
    mail.set_cc(addresses(cc, d.unusable));
    mail.set_bcc(addresses(bcc, d.unusable));
    return d;
}

MailResult Delivery::send_built(OutgoingMessage& mail) {
    // This method does not connect. The check matters most to deliver_fax, which relies on the
    // session that is already there and gets NotConnected if it is gone.
    if (!ctx_.connections.smtp().connected())
        return {MailStatus::NotConnected, {}, QStringLiteral("no SMTP connection")};
    SmtpEnvelope env;
    // The envelope is taken from the message itself, so what deliver_fax changes in its copy also
    // changes where the mail goes.
    env.from = mail.from().address;
    env.to = mail.envelope_recipients();
    return ctx_.connections.smtp().send(env, mail.serialize());
}

// Also called by tell_owner with a recipient refusal that was traced back to the sender, so it
// goes by the reply text and not by the status.
void Delivery::report_sender_refused(const MailResult& r, const QString& from_address) {
    Core& c = core_;
    const Settings& s = c.settings;
    const QString user = s.SMTP_AuthType == 1 && !s.SMTP_userID.isEmpty()
                             ? s.SMTP_userID
                             : QStringLiteral("a client that has not logged in");
    // An empty sender is shown as "<>", so that the sentence still names something.
    const QString from = from_address.isEmpty() ? QStringLiteral("<>") : from_address;
    // A 4xx is the server's "not now", not a rule about who may send as whom.
    const QString why =
        r.reply.startsWith(u'5')
            ? QStringLiteral("the SMTP server does not let %1 send as %2: %3")
                  .arg(user, from, one_line_reply(r.reply))
            : QStringLiteral("the SMTP server does not take mail from %1 for now: %2")
                  .arg(from, one_line_reply(r.reply));
    c.logs.dial_text.add(why);
    emit c.window.status_text_changed(why);
    // Both wordings start with "the", so putting "T" in place of the first letter makes a sentence
    // of them. A new wording has to start with a "t" as well.
    ctx_.fail(core_, QStringLiteral("SS4"),
              u'T' + why.mid(1) +
                  QStringLiteral(". The SMTP account on the server panel must be allowed to "
                                 "send as the reply address."),
              QStringLiteral("Warning: ") + why + QStringLiteral(" [SS4]"),
              QStringLiteral("SS--> SMTP error4 (sender refused)[Exit] [SS4]"), why);
}

void Delivery::notice_not_all(OutMsg sent, const QList<RefusedRecipient>& refused) {
    Core& c = core_;
    const Settings& s = c.settings;
    const QString owner = notice_address(core_.settings);
    // Compared without regard to case, so the owner's address written in capitals is still
    // recognised.
    bool owner_refused = false;
    for (const RefusedRecipient& x : refused)
        owner_refused = owner_refused || x.address.compare(owner, Qt::CaseInsensitive) == 0;
    if (owner.isEmpty() || owner_refused) {
        // The notice would be refused as well (or go nowhere): the reply reached the others,
        // and the warning log keeps the record.
        c.logs.dial_text.add(QStringLiteral(
            "Note: the owner is not told: the notice address is empty or refused too"));
        return;
    }
    // The notice is queued and not sent here, so the session in use is left to the reply.
    OutMsg m;
    m.status = OutStatus::OwnerNotice;
    m.sendwhen = QStringLiteral("now");
    m.dated =
        clock::short_date(clock::now()) + QStringLiteral(" @ ") + clock::long_time(clock::now());
    m.msgto = owner;
    m.msgfrom = s.me_email;
    m.subj = not_all_subject(s.agent_name, sent);
    m.attach = QString(8, u',');
    m.body = not_all_body(s.agent_name, sent, refused).join(QStringLiteral("\r\n"));
    m.assistant = sent.assistant.isEmpty() ? s.agent_name : sent.assistant;
    outbox_.append(m);
}

void Delivery::hold(OutboxId id, const QString& why) {
    // The id must belong to an entry in the outbox, as the result of find() is used unchecked. The
    // new status is saved before the report goes out.
    OutMsg& m = *outbox_.find(id);
    m.status = OutStatus::Hold;
    outbox_.save_entry(id);
    // Message number 12 gives "message ID# 12 to"; a number of 0 or less leaves "message to".
    const QString number = m.msgID > 0 ? QStringLiteral(" ID# %1").arg(m.msgID) : QString();
    // The three texts go in with one arg() call, which replaces the markers in one pass. With
    // chained calls, a "%2" inside the foreign address text would be taken for a marker.
    const QString line = QStringLiteral("Warning: message%1 to %2 is held in the outbox: %3 [SS6]")
                             .arg(number, cut_foreign(m.msgto, 1024), why);
    core_.logs.dial_text.add(line);
    ctx_.fail(core_, QStringLiteral("SS6"),
              QStringLiteral("A message could not be delivered, and I could not tell you by mail "
                             "- it is held in the outbox; see the warning log."),
              line, QStringLiteral("SS--> SMTP error6 (undeliverable, held)[Exit] [SS6]"), line);
}

// Connects, sends, then sorts the outcome. A refused sender and a failure for now leave the entry
// as it is and give No. A refusal for good fills `never` and changes the entry. What is left was
// accepted, perhaps without some recipients.
Delivery::Sent Delivery::deliver_smtp(OutboxId id, Draft& draft, Audience audience) {
    Core& c = core_;
    // The position serves the log lines and the status note; the entry itself is reached through
    // its id.
    const int index = outbox_.index_of(id);
    c.trace(QStringLiteral("send_smtp --> set_smtp"));
    c.trace(QStringLiteral("set_smtp --> send_smtp"));
    c.trace(QStringLiteral("NOTE: attempting SMTP Connect"));
    if (const MailResult cr = smtp_connect(); !cr.ok()) {
        ctx_.fail(core_, QStringLiteral("SS1"),
                  QStringLiteral("An attempt to connect to SMTP server has failed - please check "
                                 "your server settings."),
                  QStringLiteral("Warning: Failed SMTP connection [SS1]"),
                  QStringLiteral("SS--> SMTP error1 (connect)[Exit] [SS1]"), cr.error);
        ctx_.connections.smtp().close();
        return Sent::No;
    }
    emit c.window.mail_icon_shown(MailIcon::Send);
    emit c.window.status_note_changed(QStringLiteral("sending reply ") + QString::number(index));
    c.trace(QStringLiteral("NOTE: attempting SMTP send"));
    // With nobody to send to, the server is not asked. A made-up RecipientRefused result then
    // takes the same path as a real refusal.
    const bool anyone = !draft.mail.envelope_recipients().isEmpty();
    if (!anyone && draft.unusable.isEmpty()) {
        // Not even an address that could be read: it can never go either.
        const QString to = outbox_.find(id)->msgto.simplified();
        draft.unusable.append({to.isEmpty() ? QStringLiteral("(no address)") : to, 0,
                               QStringLiteral("no e-mail address given")});
    }
    const MailResult r = anyone ? send_built(draft.mail)
                                : MailResult{MailStatus::RecipientRefused,
                                             {},
                                             QStringLiteral("no recipient address can be used")};
    // Starts with the addresses that could not be read. The client's own list is added only if
    // this draft was really sent, so that it speaks of this mail.
    QList<RefusedRecipient> refused = draft.unusable;
    if (anyone) refused += ctx_.connections.smtp().refused();
    // The check for an empty list is needed because all_of is true for no elements. A single
    // refusal for now among several makes this false, and the entry is tried again.
    const bool for_good =
        !refused.isEmpty() && std::all_of(refused.begin(), refused.end(),
                                          [](const RefusedRecipient& x) { return x.permanent(); });
    // Tested first because the fault lies with the account, not with this message: the entry keeps
    // its status and goes again once the account is put right.
    if (r.status == MailStatus::SenderRefused) {
        report_sender_refused(r, draft.mail.from().address);
        return Sent::No;
    }
    std::optional<Undeliverable> never;
    // A recipient refusal that is not wholly for good matches none of the first three branches. It
    // falls through to the last one, is reported as SS2 and gives No.
    if (r.status == MailStatus::RecipientRefused && for_good) {
        never = Undeliverable{Undeliverable::Kind::Recipients, refused, {}, 0, 0};
    } else if (r.status == MailStatus::MessageRefused) {
        never = Undeliverable{Undeliverable::Kind::Message, {}, r.reply, 0, 0};
    } else if (r.status == MailStatus::TooLarge) {
        never = Undeliverable{Undeliverable::Kind::Size,
                              {},
                              {},
                              ctx_.connections.smtp().last_message_bytes(),
                              ctx_.connections.smtp().size_limit()};
    } else if (!r.ok()) {
        c.logs.dial_text.add(r.error);
        ctx_.fail(core_, QStringLiteral("SS2"),
                  QStringLiteral("An attempt to send a message to SMTP server has failed - please "
                                 "check your server settings."),
                  QStringLiteral("Warning: Failed SMTP send [SS2]"),
                  QStringLiteral("SS--> SMTP error2 (send)[Exit] [SS2]"), r.error);
        return Sent::No;
    }

    if (never) {
        // Trying again would be refused again: the owner hears of it instead.
        OutMsg& m = *outbox_.find(id);
        if (!r.error.isEmpty()) c.logs.dial_text.add(r.error);
        for (const QString& line : never->warnings(m)) {
            c.warn(line);
            c.trace(line);
        }
        c.logs.dial_text.add(
            QStringLiteral("SMTP msg#: %1 can never go: %2").arg(index).arg(never->summary()));
        c.logs.save_debug_trace();
        // Mail to the owner is held straight away and does not pass through Undelivered, since
        // that status leads to tell_owner and so to another mail to the same owner.
        if (audience == Audience::Owner) {
            hold(id, QStringLiteral("it can never go as it is (%1), and it is the owner's own "
                                    "mail, so nobody can be told by mail")
                         .arg(never->summary()));
            return Sent::Held;
        }
        // The reason is stored with the entry because tell_owner decodes it from there, now or at
        // a later pass. It has to be saved before the call.
        m.status = OutStatus::Undelivered;
        m.undelivered = never->encode();
        outbox_.save_entry(id);
        tell_owner(id);
        // Refused as the notice was: the sender's fault, and the reply goes again.
        return outbox_.find(id)->status == OutStatus::Send ? Sent::No : Sent::Final;
    }

    // From here on the server has taken the mail, so the result is Yes whatever the list of
    // refused recipients holds.
    const QString to = addresses_text(draft.mail.to());
    master_log(outbox_.find(id)->assistant, QStringLiteral(" reply sent to: "), to,
               draft.mail.subject());
    c.logs.dial_text.add(QStringLiteral("SMTP msg#: ") + QString::number(index));
    c.logs.dial_text.add(QStringLiteral("To: ") + to);
    if (refused.isEmpty()) return Sent::Yes;
    // Refused for good: trying again would be refused again, so the owner hears of it instead.
    for (const RefusedRecipient& x : refused) {
        const QString line = QStringLiteral("Warning: SMTP recipient refused for good: %1 [SS5]")
                                 .arg(cut_foreign(x.address, 1024));
        c.logs.dial_text.add(QStringLiteral("SMTP msg#: %1 refused for good: %2 (%3)")
                                 .arg(index)
                                 .arg(cut_foreign(x.address, 1024), one_line_reply(x.reply)));
        c.warn(line);
        c.trace(line);
    }
    // Saved once, after the loop has added its trace lines.
    c.logs.save_debug_trace();
    notice_not_all(*outbox_.find(id), refused);
    return Sent::Yes;
}

// Ends in one of four ways: the entry is marked Delete, held, put back to Send, or left
// Undelivered. deliver_smtp reads the status afterwards to choose its own result.
void Delivery::tell_owner(OutboxId id) {
    Core& c = core_;
    const Settings& s = c.settings;
    // A copy, so that no reference into the outbox is kept across the sending; the entry to change
    // is looked up again by its id afterwards.
    const OutMsg reply = *outbox_.find(id);
    const int index = outbox_.index_of(id);
    // The stored text is the one source of the reason here, as a later pass no longer has the
    // draft or the server's answer.
    const std::optional<Undeliverable> why = Undeliverable::decode(reply.undelivered);
    if (!why) {
        hold(id, QStringLiteral("it was kept as undeliverable, but why cannot be read"));
        return;
    }
    const QString owner = notice_address(core_.settings);
    if (owner.isEmpty()) {
        hold(id, QStringLiteral("it can never go as it is (%1), and there is no address to tell "
                                "the owner at (the Forward or the Mobile address)")
                     .arg(why->summary()));
        return;
    }
    const auto is_owner = [&owner](const RefusedRecipient& x) {
        return x.address.compare(owner, Qt::CaseInsensitive) == 0;
    };
    // An owner address already refused for good would be refused again, so no notice is tried.
    // Refusals of the message or its size name no recipients and skip this test.
    if (why->kind == Undeliverable::Kind::Recipients &&
        std::any_of(why->recipients.begin(), why->recipients.end(), is_owner)) {
        hold(id, QStringLiteral("it can never go as it is (%1), and the owner's notice address "
                                "was among them")
                     .arg(why->summary()));
        return;
    }

    OutgoingMessage notice =
        compose(undelivered_subject(s.agent_name, reply), s.me_email, owner).mail;
    // The draft's unusable list was dropped above, so an owner address that cannot be read shows
    // up as a notice without recipients.
    if (notice.envelope_recipients().isEmpty()) {
        hold(id, QStringLiteral("it can never go as it is (%1), and the owner's notice address "
                                "\"%2\" is not an e-mail address")
                     .arg(why->summary(), cut_foreign(owner, 1024)));
        return;
    }
    notice.set_body(undelivered_body(s.agent_name, reply, *why));
    // Marks the notice as written by a program, so that responders which heed this header do not
    // answer it.
    notice.set_header("Auto-Submitted", QStringLiteral("auto-replied"));
    // When called from deliver_smtp the session is usually still open and is simply used on; at a
    // later pass this may open a new one.
    if (const MailResult cr = smtp_connect(); !cr.ok()) {
        ctx_.fail(core_, QStringLiteral("SS1"),
                  QStringLiteral("An attempt to connect to SMTP server has failed - please check "
                                 "your server settings."),
                  QStringLiteral("Warning: Failed SMTP connection [SS1]"),
                  QStringLiteral("SS--> SMTP error1 (connect)[Exit] [SS1]"), cr.error);
        ctx_.connections.smtp().close();
        return;
    }
    // The envelope is built here because its sender is needed again below, when a refusal is
    // reported.
    SmtpEnvelope env;
    env.from = notice.from().address;
    env.to = notice.envelope_recipients();
    const MailResult r = ctx_.connections.smtp().send(env, notice.serialize());
    OutMsg& m = *outbox_.find(id);
    if (r.ok()) {
        master_log(reply.assistant.isEmpty() ? s.agent_name : reply.assistant,
                   QStringLiteral(" notice sent to: "), owner, notice.subject());
        c.logs.dial_text.add(
            QStringLiteral("SMTP msg#: %1 the owner is told it never went").arg(index));
        c.logs.dial_text.add(QStringLiteral("To: ") + owner);
        m.status = OutStatus::Delete;
        outbox_.save_entry(id);
        return;
    }
    const QList<RefusedRecipient> refused = ctx_.connections.smtp().refused();
    // As in deliver_smtp, the list must not be empty, or all_of would call it refused for good.
    const bool refused_for_good =
        r.status == MailStatus::RecipientRefused && !refused.isEmpty() &&
        std::all_of(refused.begin(), refused.end(),
                    [](const RefusedRecipient& x) { return x.permanent(); });
    // Refused just as every recipient of the reply was: the server will take nothing from this
    // sender, whoever it goes to.
    const auto same_refusal = [&] {
        // Testing refused_for_good first also makes sure that first() below has an element to
        // return. An address that was unreadable has code 0 and no reply to compare, so one such
        // recipient makes the result false.
        if (why->kind != Undeliverable::Kind::Recipients || !refused_for_good) return false;
        const QString gist = refusal_gist(refused.first().reply, owner);
        return std::all_of(why->recipients.begin(), why->recipients.end(),
                           [&gist](const RefusedRecipient& x) {
                               return x.code != 0 && refusal_gist(x.reply, x.address) == gist;
                           });
    };
    if (r.status == MailStatus::SenderRefused || same_refusal()) {
        // The report words itself from the reply, so for a recipient refusal a result is made up
        // with the first refused recipient's reply in it.
        report_sender_refused(r.status == MailStatus::SenderRefused
                                  ? r
                                  : MailResult{r.status, refused.first().reply, {}},
                              env.from);
        // The old reason goes along with the status, so that a reply waiting to be sent carries
        // none. deliver_smtp sees Send and answers No, not Final.
        m.status = OutStatus::Send;
        m.undelivered.clear();
        outbox_.save_entry(id);
        return;
    }
    if (refused_for_good || r.status == MailStatus::MessageRefused ||
        r.status == MailStatus::TooLarge) {
        // A result without a server reply is described by its error text.
        hold(id, QStringLiteral("it can never go as it is (%1), and the owner's notice was "
                                "refused too: %2")
                     .arg(why->summary(), one_line_reply(r.reply.isEmpty() ? r.error : r.reply)));
        return;
    }
    // Not now: the reply waits as it is, and the notice is tried at the next pass.
    c.logs.dial_text.add(r.error);
    ctx_.fail(core_, QStringLiteral("SS2"),
              QStringLiteral("An attempt to send a message to SMTP server has failed - please "
                             "check your server settings."),
              QStringLiteral("Warning: Failed SMTP send [SS2]"),
              QStringLiteral("SS--> SMTP error2 (send)[Exit] [SS2]"), r.error);
}

// The message comes by value, so its new subject and recipients do not touch the caller's mail.
void Delivery::deliver_fax(const OutMsg& m, int index, OutgoingMessage sent) {
    Core& c = core_;
    const Settings& s = c.settings;
    c.trace(QStringLiteral("#--> SF [begin]"));
    QString to = s.Fax_gateway;
    // There are two ways to address a fax. Here the number goes into the address: number 123 and
    // gateway "@gw" give "123@gw", and the subject stays that of the reply. Otherwise the
    // gateway's address is used as it stands and the number goes into the subject through the
    // format.
    if (s.fax_emailaspin) {
        // The "@" is added to the stored setting, not just to this one address, so it is there for
        // later faxes as well.
        if (!s.Fax_gateway.startsWith(u'@'))
            c.store.change([](Settings& changed) { changed.Fax_gateway.prepend(u'@'); });
        to = m.fax_to + s.Fax_gateway;
    } else {
        const QString subject = expand_gateway_format(Gateway::Fax, m.subj, m.fax_to);
        if (subject == QLatin1String("error")) return;
        sent.set_subject(subject);
    }
    sent.set_to(parse_addresses(to));
    // The copy still has the reply's Cc and Bcc; left in, those people would get the mail a second
    // time.
    sent.set_cc({});
    sent.set_bcc({});
    // A closed session shows up here as a failed send and is reported as SF1.
    const MailResult r = send_built(sent);
    if (!r.ok()) {
        c.logs.dial_text.add(r.error);
        ctx_.fail(core_, QStringLiteral("SF1"),
                  QStringLiteral("An attempt to send a message to SMTP server has failed - please "
                                 "check your server settings."),
                  QStringLiteral("Warning: Failed SMTP connection [SF1]"),
                  QStringLiteral("SF--> SMTP error1 (send)[Exit][SF1]"));
        return;
    }
    master_log(s.agent_name, QStringLiteral(" Fax sent to: "), addresses_text(sent.to()),
               sent.subject());
    c.logs.dial_text.add(QStringLiteral("SMTP msg# (asFAX): ") + QString::number(index));
    c.logs.dial_text.add(QStringLiteral("To : ") + s.Fax_gateway);
    c.store.change([](Settings& changed) { count_up(changed.faxcount); });
    c.trace(s.fax_emailaspin ? QStringLiteral("#<-- SF [end] mode is (emailaspin)")
                             : QStringLiteral("#--> SF [end]"));
}

void Delivery::send_status_message(const OutMsg& m) {
    Core& c = core_;
    const Settings& s = c.settings;
    // The SMS address is used if it is switched on and filled in; otherwise the message goes to
    // the notice address.
    const QString to = s.Ctrl_sms && !s.me_sms.isEmpty() ? s.me_sms : notice_address(s);
    OutgoingMessage status =
        compose(u'<' + s.agent_name + QStringLiteral("> Message Sent to ") + m.msgto, m.msgfrom, to)
            .mail;
    status.set_header("Auto-Submitted", QStringLiteral("auto-replied"));
    // Ended first, so that smtp_connect cannot go on with the reply's session and has to open a
    // new one.
    end_session();
    if (!smtp_connect().ok()) {
        ctx_.fail(core_, QStringLiteral("SStat1"),
                  QStringLiteral("An attempt to connect to SMTP server has failed - please check "
                                 "your server settings."),
                  QStringLiteral("Warning: Failed SMTP connection [SStat1]"),
                  QStringLiteral("SStat--> SMTP error1 (connect)[SStat1]"));
        return;
    }
    emit c.window.mail_icon_shown(MailIcon::Send);
    emit c.window.status_note_changed(QStringLiteral("sending statmsg"));
    const MailResult r = send_built(status);
    if (r.ok()) {
        const QString list = addresses_text(status.to());
        master_log(s.agent_name, QStringLiteral(" StatusMsg sent to: "), list, status.subject());
        c.logs.dial_text.add(QStringLiteral("SMTP statmsg"));
        c.logs.dial_text.add(QStringLiteral("To: ") + list);
    } else {
        // Reported and left: the reply itself went out, and the pass must go on to commit it.
        c.logs.dial_text.add(r.error);
        ctx_.fail(core_, QStringLiteral("SStat2"),
                  QStringLiteral("An attempt to send a message to SMTP server has failed - please "
                                 "check your server settings."),
                  QStringLiteral("Warning: Failed SMTP send [SStat2]"),
                  QStringLiteral("SStat--> SMTP error2 (send)[SStat2]"));
    }
    // Runs after success and failure alike, so a later end_reply finds no connection and keeps
    // nothing open.
    end_session();
}

void Delivery::deliver_sms(const OutMsg& m, int index) {
    Core& c = core_;
    const Settings& s = c.settings;
    if (!m.errors.isEmpty()) return;
    // The SMS text travels in the subject, filled in through the format; no body is set.
    const QString subject = expand_gateway_format(Gateway::Sms, m.sms_text, m.sms_to);
    OutgoingMessage sms = compose(subject, m.msgfrom, s.sms_gateway).mail;
    // Tested before the session is ended, so that an SMS which cannot be built leaves the reply's
    // connection open for end_reply to judge.
    if (subject == QLatin1String("error")) return;
    end_session();
    if (!smtp_connect().ok()) {
        // Reported and left: the reply itself went out, and the pass must go on to commit it.
        ctx_.fail(core_, QStringLiteral("SMS1"),
                  QStringLiteral("An attempt to connect to SMTP server has failed - please check "
                                 "your server settings."),
                  QStringLiteral("Warning: Failed SMTP connection [SMS1]"),
                  QStringLiteral("SMS--> SMTP error1 (connect)[SMS1]"));
        return;
    }
    emit c.window.mail_icon_shown(MailIcon::Send);
    emit c.window.status_note_changed(QStringLiteral("sending SMS"));
    const MailResult r = send_built(sms);
    if (r.ok()) {
        master_log(s.agent_name, QStringLiteral(" SMS msg sent to: "), addresses_text(sms.to()),
                   subject);
        c.logs.dial_text.add(QStringLiteral("SMTP msg# (asSMS): ") + QString::number(index));
        c.logs.dial_text.add(QStringLiteral("To : ") + s.sms_gateway);
        // Counted only once the server has taken the mail.
        c.store.change([](Settings& changed) { count_up(changed.SMScount); });
    } else {
        c.logs.dial_text.add(r.error);
        ctx_.fail(core_, QStringLiteral("SMS2"),
                  QStringLiteral("An attempt to send a message to SMTP server has failed - please "
                                 "check your server settings."),
                  QStringLiteral("Warning: Failed SMTP send [SMS2]"),
                  QStringLiteral("SMS--> SMTP error2 (send)[SMS2]"));
    }
    end_session();
}

// Checks the settings, updates the gateway state, then fills in the format. For SMS, format
// "#_P_M" with number 123, PIN 99 and text "Hi" gives "123 99 Hi".
QString Delivery::expand_gateway_format(Gateway kind, const QString& data, const QString& number) {
    const Settings& s = core_.settings;
    const bool sms = kind == Gateway::Sms;
    // Faxes addressed by number need no format. The return comes before the state is touched, so
    // the start-up test leaves the fax state at "Manual" in this mode.
    if (!sms && s.fax_emailaspin) return {};
    // These references pick the SMS or the fax side once, so the rest of the method serves both.
    QString& status = sms ? gateways_.sms_status : gateways_.fax_status;
    bool& configured = sms ? gateways_.sms_configured : gateways_.fax_configured;
    const QString& format = sms ? s.sms_format : s.fax_format;
    const QString& pin = sms ? s.sms_pin : s.fax_pin;
    const QString& gateway = sms ? s.sms_gateway : s.Fax_gateway;
    configured = false;
    if (format.isEmpty() || pin.isEmpty() || gateway.isEmpty() || number.isEmpty()) {
        status = QStringLiteral("Error");
        emit events_.gateway_state_changed();
        return QStringLiteral("error");
    }
    status = QStringLiteral("On");
    configured = true;
    emit events_.gateway_state_changed();
    // Comes after the state update, which is what the test is for. The test number is not empty,
    // so it passes the check above and the settings alone decide.
    if (number == QLatin1String("statustest")) return {};
    // The message text is marked by "M" for SMS and "S" for fax. The other letter has no meaning
    // in that format and is copied as it is.
    const QChar data_letter = sms ? u'M' : u'S';
    const QString& v1 = sms ? s.sms_value1 : s.fax_value1;
    const QString& v2 = sms ? s.sms_value2 : s.fax_value2;
    const QString& v3 = sms ? s.sms_value3 : s.fax_value3;
    QString out;
    // Goes over the format once and does not look at what it inserts, so a "#" or "_" in the
    // message text stays as it is. The marks themselves cannot appear as plain characters: a "1"
    // in the format becomes the first value.
    for (const QChar ch : format) {
        if (ch == u'_')
            out += u' ';
        else if (ch == u'#')
            out += number;
        else if (ch == u'P')
            out += pin;
        else if (ch == data_letter)
            out += data;
        else if (ch == u'1')
            out += v1;
        else if (ch == u'2')
            out += v2;
        else if (ch == u'3')
            out += v3;
        else
            out += ch;
    }
    return out;
}

MailResult Delivery::send_mail(OutgoingMessage& mail, const QString& note) {
    MailResult r = smtp_connect();
    // smtp_connect has logged the error already. No failure is reported here or below; the caller
    // gets the result and decides.
    if (!r.ok()) return r;
    emit core_.window.mail_icon_shown(MailIcon::Send);
    emit core_.window.status_note_changed(note);
    r = send_built(mail);
    if (!r.ok()) core_.logs.dial_text.add(r.error);
    // Ended whether the mail went or not, so nothing is left open for later mail.
    end_session();
    return r;
}

// The returned texts are of no use here; the calls are made for the state they set and the signal
// they send.
void Delivery::test_gateways() {
    expand_gateway_format(Gateway::Sms, {}, QStringLiteral("statustest"));
    expand_gateway_format(Gateway::Fax, {}, QStringLiteral("statustest"));
}

} // namespace orv
