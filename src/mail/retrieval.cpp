/*
 * Carries a POP3 visit from connect to the last message and decides whether a message is fetched,
 * answered, forwarded, kept or deleted. get_mail() checks the account, connects, takes the count
 * from STAT and runs visit_messages(), again after a reconnect if the connection drops. The
 * outbox, the memory of left mail and the mailbox have to agree, so answers are written first, the
 * memory second, and the QUIT that commits deletions comes last, through disconnect_pop(). Message
 * numbers hold for one session; what must outlast it is keyed by UIDL text.
 */
#include "mail/retrieval.h"

#include "core/clock.h"
#include "core/mail_account.h"
#include "core/text.h"

#include <QSet>

#include <algorithm>

namespace orv {

void Retrieval::proc(const QString& line) {
    if (core_.logs.sw.log_proc) core_.logs.comm_memo.add(line);
}

// Call it right after a command and before the next one: it logs last_reply(), which a later
// command would replace.
void Retrieval::after_step() {
    Logs& logs = core_.logs;
    if (logs.sw.log_raw) {
        // The memo is rebuilt from the connection's whole record after each command, so lines
        // added to it directly do not last.
        logs.raw_memo.clear();
        for (const QString& l : ctx_.connections.pop().sent_lines())
            logs.raw_memo.add(l);
    } else {
        // With raw logging off nobody reads the record, so it is emptied here instead of growing
        // through the visit.
        ctx_.connections.pop().clear_sent_lines();
    }
    proc(QStringLiteral("Reply: ") + ctx_.connections.pop().last_reply());
}

void Retrieval::turn_checking_off() {
    core_.store.change([](Settings& s) { s.Ctrl_monitor = false; });
}

// Disconnects with QUIT. A connection that is already gone counts as closed.
bool Retrieval::quit_pop() {
    // No QUIT can be sent on a dead connection; closing our side is all that is left, and that
    // counts as success.
    if (!ctx_.connections.pop().connected()) {
        ctx_.connections.pop().close();
        return true;
    }
    const MailResult r = ctx_.connections.pop().quit();
    // A connection that goes away during the QUIT is reported as NotConnected, and this too counts
    // as closed.
    return r.ok() || r.status == MailStatus::NotConnected;
}

// The memory of mail left on the server; a failure to keep it is reported, and costs at most an
// answer given twice.
void Retrieval::save_left_mail() {
    // The memory may say "delete" only of messages whose answers are on disk.
    outbox_.flush();
    try {
        left_mail_.save();
    } catch (const FileError& e) {
        // The error stops here: the visit goes on with the marks it holds in memory.
        const QString line = QStringLiteral("Error: Could not save [%1] [GM_e9]").arg(e.path());
        core_.warn(line);
        core_.trace(line);
    }
}

// Ends the session get_mail() leaves open. When no connection was ever made it returns before
// pop() is touched.
bool Retrieval::disconnect_pop() {
    if (!ctx_.connections.pop_made()) return true;
    return quit_pop();
}

// Runs one visit in stages: settings, connect, STAT, then the messages. The result tells the
// caller whether to go on with the cycle, not whether mail was read: a failed connect or STAT also
// gives true.
bool Retrieval::get_mail(const QString& account) {
    Core& c = core_;
    Logs& logs = c.logs;
    const Settings& s = c.settings;
    const bool watch = account == QLatin1String("watch");

    c.trace(QStringLiteral("GM [begin]"));
    // In one-shot mode the logs hold a single visit, so the record of the last one is dropped
    // before anything new is written.
    if (logs.sw.use_oneshot) {
        ctx_.connections.pop().clear_sent_lines();
        logs.comm_memo.clear();
        logs.raw_memo.clear();
    }
    const QString attempt =
        QStringLiteral("---POP3 Attempt @") + clock::time_now() + QStringLiteral("---");
    proc(attempt);
    // The attempt line goes into the connection's own record because after_step() clears the raw
    // memo; written to the memo directly, it would be gone after the first command.
    if (logs.sw.log_raw) ctx_.connections.pop().note_in_record(attempt);
    proc(QStringLiteral("Begin"));
    c.last_module = QStringLiteral("Get Mail");
    const bool result = true;

    MailAccount a;
    if (watch) {
        if (!watch_ready()) {
            logs.dial_text.add(QStringLiteral("Note: Watch disabled"));
            proc(QStringLiteral("End [**no watch defined**]"));
            c.trace(QStringLiteral("GM [exit] (no watch)"));
            return false;
        }
        a = mail_account(s, AccountOf::Watch);
        if (a.incomplete()) {
            const QString line = QStringLiteral("Warning: missing Watch settings [GM_e1]");
            logs.dial_text.add(line);
            c.warn(line);
            c.trace(line);
            // Switching the watch off makes the next watch visit end at the watch_ready() test
            // above, with a note instead of this warning again.
            c.store.change([](Settings& changed) { changed.watch_enabled = false; });
            ctx_.failures.last_code = QStringLiteral("GM_e1");
            return false;
        }
    } else {
        // Checking that is switched off is no error, so the cycle may go on.
        if (!s.ctrl_agentmonitor) return true;
        a = mail_account(s, AccountOf::Pop);
        if (a.incomplete()) {
            const QString line = QStringLiteral("Warning: Missing POP server settings [GM_e2]");
            logs.dial_text.add(line);
            c.warn(line);
            c.trace(line);
            turn_checking_off();
            c.ui->show_message(
                UiPort::Box::Warning,
                QStringLiteral("Some or all of your POP server setup data has not been entered"));
            emit c.window.panel_requested(Panel::Server);
            c.trace(QStringLiteral("GM [exit] (missing server settings)"));
            ctx_.failures.last_code = QStringLiteral("GM_e2");
            return false;
        }
    }

    emit c.window.mail_icon_shown(MailIcon::Get);
    c.flags.busy = true;
    emit c.window.status_note_changed(QStringLiteral("downloading mail"));
    const MailServer server = resolve_server(a);
    proc(QStringLiteral("Host: ") + a.host);
    proc(QStringLiteral("UserID: ") + a.user);
    proc(QStringLiteral("Port: ") + a.port);
    proc(watch ? QStringLiteral("Check: Watch Account")
               : QStringLiteral("Check: Assistant Account"));

    c.trace(QStringLiteral("GM [begin] (popconn)"));
    proc(QStringLiteral("Action: Connect"));
    c.trace(QStringLiteral("GM [do] (pop.connect)"));
    const MailResult connected = ctx_.connections.pop().connect(server);
    after_step();
    // No session exists yet, so this path leaves without a QUIT, unlike the STAT failure below.
    if (!connected.ok()) {
        proc(QStringLiteral("Exception: pop.onconnect"));
        logs.dial_text.add(QStringLiteral("Warning: Failed POP connection [GM_e3]"));
        // The reason goes to the server log only: it never holds the password.
        logs.dial_text.add(connected.error);
        ctx_.fail(
            core_, QStringLiteral("GM_e3"),
            QStringLiteral("An attempt to create a POP connection has failed - please check your "
                           "assistant`s server settings."),
            QStringLiteral("Warning: Failed POP connection [GM_e3]"),
            QStringLiteral("GM [exception] POP error1 (Connect) [Exit] [GM_e3]"), connected.error);
        turn_checking_off();
        proc(QStringLiteral("End [at connect exception]"));
        return true;
    }
    c.trace(QStringLiteral("GM [end] (popconn)"));

    c.trace(QStringLiteral("GM [begin] (stat)"));
    proc(QStringLiteral("Action: send STAT msg"));
    int count = -1;
    const MailResult stat = ctx_.connections.pop().stat(count);
    after_step();
    if (!stat.ok()) {
        // A reply that came but made no sense gets GM_e4; any other failure, such as a lost
        // connection, gets GM_e5. Both switch checking off and end the session.
        const bool empty_reply = stat.status == MailStatus::BadReply;
        if (empty_reply) {
            proc(QStringLiteral("Error: pop.checkMessages [invalid reply] [GM_e4]"));
            logs.dial_text.add(QStringLiteral("Error: Failed POP Check [invalid reply] [GM_e4]"));
            ctx_.fail(core_, QStringLiteral("GM_e4"),
                      QStringLiteral(
                          "An attempt to check for message has failed [invalid reply] - please "
                          "check your internet connection."),
                      QStringLiteral("Error: Failed POP Check [invalid reply] [GM_e4]"),
                      QStringLiteral("GM [error] checkmessages failed [Exit][GM_e4]"), stat.error);
            turn_checking_off();
            proc(QStringLiteral("Action: Error pop.disconnect [GM_e4]"));
        } else {
            proc(QStringLiteral("Exception: pop.checkMessages"));
            logs.dial_text.add(QStringLiteral("Error: Failed POP Check [GM_e5]"));
            ctx_.fail(
                core_, QStringLiteral("GM_e5"),
                QStringLiteral("An attempt to check for message has failed [exception]- please "
                               "check your internet connection."),
                QStringLiteral("Error: Failed POP Check [GM_e5]"),
                QStringLiteral("Error: GM exception checkmessages[Exit] [GM_e5]"), stat.error);
            turn_checking_off();
            proc(QStringLiteral("Action: Exception pop.disconnect"));
        }
        // The session was opened, so it is ended properly; quit_pop() also copes with a connection
        // that STAT has just lost.
        quit_pop();
        after_step();
        proc(empty_reply ? QStringLiteral("End [at checkmessage error]")
                         : QStringLiteral("End [at checkmessage exception]"));
        return true;
    }
    c.trace(QStringLiteral("GM [end] (stat)"));

    logs.dial_text.add(watch ? QStringLiteral("POP access attempt (watch)")
                             : QStringLiteral("POP access attempt (server)"));
    logs.dial_text.add(QStringLiteral("host: ") + a.host);
    logs.dial_text.add(QStringLiteral("account: ") + a.user);
    logs.dial_text.add(QStringLiteral("message count: ") + QString::number(count));
    c.trace(QStringLiteral("GM [begin] (process)"));

    // The memory belongs to one mailbox, named by host, port and user, so it has to be opened
    // before visit_messages() asks for marks or builds a source from its id.
    if (count > 0) left_mail_.open(c.home, a.host, a.port, a.user);
    // The answers of this visit reach the disk together, before the memory of what may be
    // deleted is written and before the session can end.
    struct Batch {
        // The destructor ends the batch on every way out of get_mail(), the early return in the
        // loop below included.
        Outbox& box;
        explicit Batch(Outbox& b) : box(b) { box.begin_batch(); }
        ~Batch() { box.end_batch(); }
    } batch(outbox_);
    Visit v;
    v.watch = watch;
    v.server = server;
    v.count = count;
    // A server that drops the connection in the middle is visited again: the memory of what was
    // done keeps every message from being answered twice. Without UIDL there is no such memory.
    for (int reconnects = 0;;) {
        const Visit::Outcome o = visit_messages(v);
        if (o == Visit::Outcome::Done) break;
        // Saved before the reconnect is tried, so the marks made so far are on disk even if no new
        // connection comes about.
        save_left_mail();
        // The tests run in this order so that no connection is attempted when it may not be used.
        // With kMaxReconnects at 3, the first three losses each lead to a reconnect and the fourth
        // ends the visit; a reconnect that fails ends it at once, whatever tries are left.
        if (v.uid_of.isEmpty() || ++reconnects > kMaxReconnects || !reconnect_pop(v)) {
            c.trace(QStringLiteral("GM exception on POP retrieve [Exit] [GM_e6]"));
            turn_checking_off();
            ctx_.connections.pop().close();
            proc(QStringLiteral("End [at exception disconnect2]"));
            return false;
        }
    }
    save_left_mail();

    c.trace(QStringLiteral("GM [end] (process)"));
    // The watch mailbox is visited first: only the Assistant's own visit has read the loop-back
    // message.
    if (!watch) self_test_.self_test_done();
    // Reached only when the message loop ran to its end: after a failed connect, a failed STAT or
    // a connection lost for good, the request to forward everything still stands.
    watch_all_ = false;
    c.trace(QStringLiteral("GM [end]"));
    c.last_module = QStringLiteral("Get Mail [end]");
    proc(QStringLiteral("End"));
    // The session is still open here, and the server carries out the DELEs only at the QUIT that
    // disconnect_pop() sends.
    return result;
}

// Goes through the mailbox once over the present connection. After ConnectionLost it can be called
// again with the same Visit: the lists are fetched anew, and the marks set so far steer it past
// the messages already dealt with.
Retrieval::Visit::Outcome Retrieval::visit_messages(Visit& v) {
    Core& c = core_;
    Logs& logs = c.logs;
    const Settings& s = c.settings;
    const bool pipelined = v.count > 0 && ctx_.connections.pop().offers_pipelining();
    list_mailbox(v);
    // When false, marks are neither read nor written: without UIDL there is no key for them, and a
    // watch visit that forwards everything must not skip mail because of an old mark.
    const bool remember = !v.uid_of.isEmpty() && !(v.watch && watch_all_);
    // The messages whose answers wait in the outbox (from a run that ended before its QUIT).
    QSet<QString> answered;
    if (!v.watch)
        for (const OutMsg& m : outbox_.entries())
            if (!m.source.isEmpty() && m.status != OutStatus::None) answered.insert(m.source);
    const qint64 limit = size_limit();
    const bool keep_ignored = v.watch || s.ctrl_leaveonserver;
    // Where an answer names the message it came from; empty without UIDL.
    const auto source_of = [&](const QString& uid) {
        return uid.isEmpty() ? QString() : left_mail_.id() + u'/' + uid;
    };
    // Combines both memories. When an answer reached the outbox but the mark was not saved, the
    // outbox entry alone is enough to turn None into DeletePending, so the message is deleted and
    // not answered again.
    const auto mark_of = [&](int n) {
        const QString uid = v.uid_of.value(n);
        LeftMail::Mark mark = remember ? left_mail_.mark(uid) : LeftMail::Mark::None;
        if (mark == LeftMail::Mark::None && !uid.isEmpty() && answered.contains(source_of(uid)))
            mark = LeftMail::Mark::DeletePending;
        return mark;
    };
    // Once the owner no longer keeps ignored mail, what was left is deleted unprocessed, as a
    // visit without the memory would delete it; unmatched watch mail always stays.
    const auto passed_over = [&](LeftMail::Mark mark) {
        return (mark == LeftMail::Mark::Left || mark == LeftMail::Mark::Broken) && keep_ignored;
    };
    // Where the server takes commands in a row, the next message to be fetched has its TOP, and
    // its RETR when it will be read whole, sent with the command before it. A DELE never goes
    // ahead: a message is deleted only after it was dealt with.
    const auto fetch_ahead = [&](int n) {
        // Looks down from n for the next message the loop will really fetch. One marked for
        // deletion stops the search, since it needs a DELE and no TOP.
        if (!pipelined) return;
        for (; n >= 1 && passed_over(mark_of(n)); --n) {
        }
        if (n < 1 || mark_of(n) != LeftMail::Mark::None) return;
        // Without UIDL only the header tells whether an answer already waits.
        const bool known = !v.uid_of.value(n).isEmpty() || answered.isEmpty();
        // The size test has to match the one in the loop, which sends no RETR for a message above
        // the limit. A size LIST did not give is -1, which passes the test, so such a message is
        // fetched whole under the limit given to the connection.
        ctx_.connections.pop().fetch_ahead(n, known && v.size_of.value(n, -1) <= limit, limit);
    };

    // Counts down from the highest number, the newest message. The progress counts up instead:
    // with 5 messages, n = 5 is reported as 1 of 5 and n = 1 as 5 of 5.
    for (int n = v.count; n >= 1; --n) {
        c.ui->process_events();
        emit c.window.pass_progress(v.watch ? PassStep::Watching : PassStep::Reading,
                                    v.count - n + 1, v.count);
        emit c.window.mail_icon_shown(MailIcon::Get);
        emit c.window.status_note_changed(QStringLiteral("downloading mail"));
        const QString uid = v.uid_of.value(n);
        QString source = source_of(uid);
        const LeftMail::Mark mark = mark_of(n);
        if (passed_over(mark)) continue;
        // Deletion is the default, and the cases below that keep a message clear it. A message
        // that already has a mark and was not passed over skips the fetch and goes straight to the
        // DELE.
        bool del = true;
        bool broken = false;
        // A forward that did not go: the message is looked at again at the next visit.
        bool again = false;
        bool processed = false;
        PassOutcome outcome;
        // What could be read of it, for the log line at the end: the whole message, or its header.
        IncomingMessage msg;
        if (mark == LeftMail::Mark::None) {
            QByteArray header, raw;
            const qint64 size = v.size_of.value(n, -1);
            // Needed for the first message, and after one that left the loop early by `continue`:
            // in both cases no earlier turn has sent this fetch ahead.
            fetch_ahead(n);
            proc(QStringLiteral("Action: Retrieve msg header [%1]").arg(n));
            // TOP comes before RETR because the header alone can settle the matter: it can show an
            // answer already waiting, and it still names the message when the body cannot be
            // fetched.
            MailResult r = ctx_.connections.pop().top(n, header, limit);
            after_step();
            const IncomingMessage::Origin origin{left_mail_.id(), uid};
            if (r.ok() && uid.isEmpty()) {
                // Without UIDL the message id is the only way to know an answer already waits.
                const IncomingMessage head(header);
                if (!head.message_id().isEmpty())
                    source = left_mail_.id() + QStringLiteral("/mid:") + head.message_id();
            }
            const bool waiting = !source.isEmpty() && answered.contains(source);
            if (waiting) {
                // Answered by an earlier run; only its deletion is left to do.
            } else if (r.ok() && size > limit) {
                // A failure made up here, without asking the server, so that an oversized message
                // takes the same path as one that could not be fetched. The shift turns bytes back
                // into megabytes: 52428800 >> 20 is 50.
                r = {MailStatus::TooLarge,
                     {},
                     QStringLiteral(
                         "RETR %1: the message has %2 bytes, more than the limit of %3 MB")
                         .arg(n)
                         .arg(size)
                         .arg(limit >> 20)};
            } else if (r.ok()) {
                proc(QStringLiteral("Action: Retrieve msg [%1]").arg(n));
                r = ctx_.connections.pop().retrieve(n, raw, limit);
                after_step();
                if (r.ok()) msg = IncomingMessage(raw, origin);
                // Bytes that arrived but cannot be parsed count as a failed fetch, so the message
                // pass and the watch forwarder get parsed mail only.
                if (r.ok() && !msg.parsed())
                    r = {MailStatus::BadReply,
                         {},
                         QStringLiteral("RETR %1: the message cannot be read as mail").arg(n)};
            }
            if (waiting) {
                processed = false;
            } else if (!r.ok()) {
                broken = true;
                // Remembered, or deleted at once: either way it is dealt with once. A message lost
                // with the connection on a server without UIDL stays for the next visit.
                const bool dealt_with = remember || ctx_.connections.pop().connected();
                msg = header.isEmpty() ? IncomingMessage() : IncomingMessage(header, origin);
                // The owner gets no notice about watch mail, nor about a message that will be
                // tried again at the next visit.
                broken_message(n, size, msg, r, !v.watch && dealt_with);
                // A broken message stays only if mail is to be kept and a Broken mark can be
                // stored for it. Without the mark each visit would fetch it and report it again.
                del = !keep_ignored || !remember;
                if (!ctx_.connections.pop().connected()) {
                    // Set before leaving, or the next session would fetch the same message and
                    // might break on it again. With the mark it is passed over or, when ignored
                    // mail is not kept, deleted without a fetch.
                    if (remember) left_mail_.set(uid, LeftMail::Mark::Broken);
                    return Visit::Outcome::ConnectionLost;
                }
            } else {
                processed = true;
                c.last_message.from = msg.from().text();
                emit c.window.mail_icon_shown(MailIcon::Process);
                if (!v.watch) {
                    c.last_module = QStringLiteral("Parlix Engine");
                    emit c.window.status_note_changed(QStringLiteral("processing msg"));
                    // Entries from this index on are the ones this message adds, which lets
                    // drop_unsaved_from() below take back these and no earlier ones.
                    const int queued_before = outbox_.entries().size();
                    // Names the message that the answers queued during the pass belong to. It is
                    // cleared right after the pass, so that entries added later are not taken for
                    // answers to this message.
                    outbox_.set_source(source);
                    c.trace(QStringLiteral("GM --> PM"));
                    outcome = pass_.parse_message(msg);
                    c.trace(QStringLiteral("GM <-- PM"));
                    outbox_.set_source({});
                    c.last_module = QStringLiteral("Parlix Engine [end]: state:") + outcome.word();
                    if (outbox_.drop_unsaved_from(queued_before) > 0) {
                        // Its answer is not on disk: the CmdMsg stays where it is safe.
                        logs.dial_text.add(
                            QStringLiteral("Note: message %1 stays on the server: its reply could "
                                           "not be saved")
                                .arg(n));
                        // Skips both the DELE and the mark. With no mark and no entry in the
                        // outbox, the next visit processes the message afresh.
                        continue;
                    }
                } else {
                    emit c.window.mail_icon_shown(MailIcon::Find);
                    emit c.window.status_note_changed(QStringLiteral("scanning msg"));
                    c.trace(QStringLiteral("GM --> DW"));
                    const WatchOutcome o = watch_.forward_watch_message(msg, watch_all_, sender_);
                    c.trace(QStringLiteral("GM <-- DW"));
                    // Watch mail is deleted only if the owner chose so and the forward went out;
                    // unmatched or unsent mail stays.
                    del = s.watch_del1 && o == WatchOutcome::Forwarded;
                    again = o == WatchOutcome::NotSent;
                }
                // Mail the pass ignored stays on the server if the owner wants that, and gets the
                // mark Left below, so later visits pass it over.
                if (outcome.kind == PassOutcome::Kind::Ignored && s.ctrl_leaveonserver) del = false;
            }
        }
        // Stands before the DELE so that the next fetch can travel with it. After message 1 it is
        // called with 0 and does nothing.
        fetch_ahead(n - 1);
        if (del) {
            proc(QStringLiteral("Action: Delete msg [%1]").arg(n));
            const MailResult r = ctx_.connections.pop().remove(n);
            after_step();
            if (!r.ok()) {
                proc(QStringLiteral("Exception: pop.delete failed [GM_e8]"));
                c.warn(QStringLiteral("Error: Failed POP Msg Delete [GM_e8]"));
                c.trace(QStringLiteral("Error: exception POP msg delete [GM_e8]"));
                ctx_.failures.last_code = QStringLiteral("GM_e8");
                logs.save_debug_trace();
                // A refused DELE is noted under the message's source, and the entry goes away once
                // a later DELE succeeds.
                if (!source.isEmpty()) ctx_.failures.undeleted_sources.insert(source);
            } else {
                ctx_.failures.undeleted_sources.remove(source);
            }
            // Until the server no longer lists it: a QUIT that never comes must not make the
            // next visit answer it again.
            if (remember) left_mail_.set(uid, LeftMail::Mark::DeletePending);
            // A DELE refused on a live connection does not stop the visit; the next message
            // follows. Only a lost connection hands control back to get_mail() for a reconnect.
            if (!r.ok() && !ctx_.connections.pop().connected())
                return Visit::Outcome::ConnectionLost;
        } else if (remember) {
            // None makes the next visit fetch the message again, which is what an unsent forward
            // needs. Broken and Left both keep it from being fetched again.
            left_mail_.set(uid, again    ? LeftMail::Mark::None
                                : broken ? LeftMail::Mark::Broken
                                         : LeftMail::Mark::Left);
        }
        // Messages that were only deleted, because an answer or a mark was already there, were not
        // read in this visit and get no line.
        if (processed || broken)
            logs.dial_text.add(QStringLiteral("process msg#") + QString::number(n) +
                               cut_foreign(msg.sender().text()) + QStringLiteral(" : ") +
                               cut_foreign(msg.subject()) + QStringLiteral(" : ") +
                               (broken ? QStringLiteral("broken") : cut_foreign(outcome.word())));
    }
    return Visit::Outcome::Done;
}

void Retrieval::list_mailbox(Visit& v) {
    // Numbers from an earlier session may now stand for other messages, so the old lists go before
    // anything is asked.
    v.uid_of.clear();
    v.size_of.clear();
    if (v.count <= 0) return;
    QList<Pop3Uid> uids;
    // If UIDL fails, uid_of stays empty, and that switches off the marks in visit_messages() and
    // the reconnects in get_mail().
    if (ctx_.connections.pop().uidl_all(uids).ok()) {
        QStringList listed;
        for (const Pop3Uid& u : uids) {
            v.uid_of.insert(u.number, u.uid);
            listed.append(u.uid);
        }
        // Drops marks of messages the server no longer lists. It is done only after a successful
        // UIDL, since an empty list from a failed one would wipe the whole memory.
        left_mail_.keep_only(listed);
    }
    if (!ctx_.connections.pop().connected()) return;
    QList<Pop3Size> sizes;
    if (ctx_.connections.pop().list_all(sizes).ok())
        for (const Pop3Size& z : sizes)
            v.size_of.insert(z.number, z.bytes);
}

qint64 Retrieval::size_limit() const {
    bool ok = false;
    const qint64 mb = core_.settings.POP_maxsize.trimmed().toLongLong(&ok);
    // Text that is no number, zero and negative values give 50 MB, and larger values are cut to
    // 2000. So "10" gives 10485760 bytes, "0" gives 52428800 and "5000" gives 2097152000.
    return (ok && mb > 0 ? std::min<qint64>(mb, 2000) : 50) << 20;
}

// Opens a new session for the same visit. STAT is asked again because mail may have come or gone
// meanwhile; visit_messages() then renews the lists to fit the new count.
bool Retrieval::reconnect_pop(Visit& v) {
    Logs& logs = core_.logs;
    proc(QStringLiteral("Action: Reconnect"));
    ctx_.connections.pop().close();
    MailResult r = ctx_.connections.pop().connect(v.server);
    after_step();
    if (r.ok()) {
        r = ctx_.connections.pop().stat(v.count);
        after_step();
    }
    if (!r.ok()) {
        logs.dial_text.add(r.error);
        // Covers both failures: after a refused STAT the session is ended with QUIT, after a
        // failed connect it is just closed.
        quit_pop();
        return false;
    }
    logs.dial_text.add(QStringLiteral("message count: ") + QString::number(v.count));
    return true;
}

void Retrieval::broken_message(int n, qint64 size, const IncomingMessage& head,
                               const MailResult& why, bool notify) {
    Core& c = core_;
    const Settings& s = c.settings;
    c.logs.dial_text.add(why.error);
    // The size limit has its own code and text because the cure is a setting on the server panel,
    // not the internet connection.
    if (why.status == MailStatus::TooLarge) {
        proc(QStringLiteral("Error: message too large [GM_e10]"));
        ctx_.fail(core_, QStringLiteral("GM_e10"),
                  QStringLiteral("A message in the mailbox is larger than the size limit on the "
                                 "server panel and was "
                                 "not fetched - see the server log."),
                  QStringLiteral("Error: Message too large to fetch [GM_e10]"),
                  QStringLiteral("GM message too large [GM_e10]"), why.error);
    } else {
        proc(QStringLiteral("Exception: pop.Retrieve [GM_e6]"));
        ctx_.fail(core_, QStringLiteral("GM_e6"),
                  QStringLiteral("An attempt to retrieve a message has failed - please check your "
                                 "internet connections."),
                  QStringLiteral("Error: Failed POP Retrieve [GM_e6]"),
                  QStringLiteral("GM exception on POP retrieve [GM_e6]"), why.error);
    }
    // What can be read of it tells the owner which message it was.
    const QString size_text = size >= 0 ? QStringLiteral(" (%1 bytes)").arg(size) : QString();
    // The number is filled in first and the three texts in one call, so a "%3" inside a sender or
    // subject is not taken for a place to fill.
    c.logs.dial_text.add(
        QStringLiteral("broken msg#%1%2 : %3 : %4")
            .arg(n)
            .arg(size_text, cut_foreign(head.from().text()), cut_foreign(head.subject())));
    if (!notify) return;
    OutMsg m;
    m.status = OutStatus::OwnerNotice;
    m.sendwhen = QStringLiteral("now");
    m.dated =
        clock::short_date(clock::now()) + QStringLiteral(" @ ") + clock::long_time(clock::now());
    m.msgto = notice_address(core_.settings);
    m.msgfrom = s.me_email;
    m.subj = u'<' + s.agent_name + QStringLiteral("> Could not read a message");
    m.attach = QString(8, u',');
    QStringList body = {QStringLiteral("Hello,"),
                        QStringLiteral("I could not read a message in my mailbox%1: %2.")
                            .arg(size_text, why.error)};
    if (!head.from().empty()) body << QStringLiteral("From: ") + cut_foreign(head.from().text());
    if (!head.subject().isEmpty())
        body << QStringLiteral("Subject: ") + cut_foreign(head.subject());
    // Follows the same setting that makes visit_messages() keep or delete the broken mail it has
    // marks for.
    body << (s.ctrl_leaveonserver
                 ? QStringLiteral(
                       "The message has been left on the server; I will not try it again.")
                 : QStringLiteral("The message will be deleted from the server. Please ask its "
                                  "sender to send it again."))
         << QStringLiteral("Regards,") << s.agent_name;
    m.body = body.join(QStringLiteral("\r\n"));
    m.assistant = s.agent_name;
    // Runs while no source is set in the outbox, so the notice is not mistaken for an answer to
    // the broken message at the next visit.
    outbox_.append(m);
}

} // namespace orv
