// One visit to a POP3 mailbox, newest message first.
#include "mail/mail_engine.h"

#include "core/clock.h"

#include <stdexcept>

namespace orv {

MailEngine::MailEngine(Core& core, Outbox& outbox, Decoder& decoder)
    : core_(core), outbox_(outbox), decoder_(decoder) {}

MailEngine::~MailEngine() = default;

void MailEngine::set_stream_factory(StreamFactory factory) {
    close_connections();
    factory_ = std::move(factory);
    pop_.reset();
    pop_stream_.reset();
    smtp_.reset();
    smtp_stream_.reset();
}

void MailEngine::ensure_streams() {
    if (pop_ && smtp_) return;
    auto make = [this]() -> std::unique_ptr<ByteStream> {
        if (factory_) return factory_();
        auto s = std::make_unique<SocketStream>(timeouts);
        if (!trusted_certificates.isEmpty()) s->add_trusted_certificates(trusted_certificates);
        return s;
    };
    if (!pop_) {
        pop_stream_ = make();
        pop_ = std::make_unique<Pop3Client>(*pop_stream_);
    }
    if (!smtp_) {
        smtp_stream_ = make();
        smtp_ = std::make_unique<SmtpClient>(*smtp_stream_);
    }
}

bool MailEngine::pop_connected() const { return pop_ && pop_->connected(); }

void MailEngine::close_connections() {
    if (pop_) pop_->close();
    if (smtp_) smtp_->close();
}

MailServer MailEngine::server_for(const Account& a, quint16 port) const {
    MailServer s;
    s.host = a.host.trimmed();
    s.port = port;
    s.user = a.user;
    s.password = a.password;
    s.security = security_from_name(a.security).value_or(default_security_for_port(port));
    return s;
}

quint16 MailEngine::port_number(const QString& text) {
    bool ok = false;
    const uint n = text.trimmed().toUInt(&ok);
    if (!ok || n == 0 || n > 65535)
        throw std::invalid_argument("'" + text.toStdString() + "' is not a valid integer value");
    return quint16(n);
}

void MailEngine::proc(const QString& line) {
    if (core_.logs.sw.log_proc) core_.logs.comm_memo.add(line);
}

void MailEngine::after_step() {
    Logs& logs = core_.logs;
    if (logs.sw.log_raw) {
        logs.raw_memo.clear();
        for (const QString& l : pop_->sent_lines()) logs.raw_memo.add(l);
    } else {
        pop_->clear_sent_lines();
    }
    proc(QStringLiteral("Reply: ") + pop_->last_reply());
}

void MailEngine::turn_checking_off() { core_.settings.Ctrl_monitor = false; }

void MailEngine::fail(const QString& code, const QString& box, const QString& warning,
                      const QString& trace) {
    last_code = code;
    core_.handled_failure(box, warning, trace);
}

// Disconnects with QUIT. A connection that is already gone counts as closed.
bool MailEngine::quit_pop() {
    if (!pop_->connected()) {
        pop_->close();
        return true;
    }
    const MailResult r = pop_->quit();
    return r.ok() || r.status == MailStatus::NotConnected;
}

// The memory of mail left on the server; a failure to keep it is reported, and costs at most an
// answer given twice.
void MailEngine::save_left_mail() {
    try {
        left_mail_.save();
    } catch (const FileError& e) {
        const QString line = QStringLiteral("Error: Could not save [%1] [GM_e9]").arg(e.path());
        core_.warn(line);
        core_.trace(line);
    }
}

bool MailEngine::get_mail(const QString& account) {
    Core& c = core_;
    Logs& logs = c.logs;
    Settings& s = c.settings;
    const bool watch = account == QLatin1String("watch");
    ensure_streams();

    c.trace(QStringLiteral("GM [begin]"));
    if (logs.sw.use_oneshot) {
        pop_->clear_sent_lines();
        logs.comm_memo.clear();
        logs.raw_memo.clear();
    }
    const QString attempt = QStringLiteral("---POP3 Attempt @") + clock::time_now() + QStringLiteral("---");
    proc(attempt);
    if (logs.sw.log_raw) pop_->note_in_record(attempt);
    proc(QStringLiteral("Begin"));
    c.last_module = QStringLiteral("Get Mail");
    const bool result = true;

    Account a;
    if (watch) {
        if (!watch_ready) {
            logs.dial_text.add(QStringLiteral("Note: Watch disabled"));
            proc(QStringLiteral("End [**no watch defined**]"));
            c.trace(QStringLiteral("GM [exit] (no watch)"));
            return false;
        }
        a = {s.watch_server, s.watch_port, s.watch_add1, s.watch_pass, {}};
        if (a.host.isEmpty() || a.port.isEmpty() || a.user.isEmpty() || a.password.isEmpty()) {
            const QString line = QStringLiteral("Warning: missing Watch settings [GM_e1]");
            logs.dial_text.add(line);
            c.warn(line);
            c.trace(line);
            s.watch_enabled = false;
            watch_ready = false;
            last_code = QStringLiteral("GM_e1");
            return false;
        }
    } else {
        if (!s.ctrl_agentmonitor) return true;
        a = {s.POP_host, s.POP_port, s.POP_userID, s.pop_password, s.POP_security};
        if (a.host.isEmpty() || a.port.isEmpty() || a.user.isEmpty() || a.password.isEmpty()) {
            const QString line = QStringLiteral("Warning: Missing POP server settings [GM_e2]");
            logs.dial_text.add(line);
            c.warn(line);
            c.trace(line);
            turn_checking_off();
            c.ui->show_message(UiPort::Box::Warning,
                               QStringLiteral("Some or all of your POP server setup data has not been entered"));
            c.ui->open_panel(2);
            c.trace(QStringLiteral("GM [exit] (missing server settings)"));
            last_code = QStringLiteral("GM_e2");
            return false;
        }
    }

    c.ui->show_mail_icon(UiPort::MailIcon::Get);
    c.flags.busy = true;
    c.ui->set_status_note(QStringLiteral("downloading mail"));
    const quint16 port = port_number(a.port);
    const MailServer server = server_for(a, port);
    proc(QStringLiteral("Host: ") + a.host);
    proc(QStringLiteral("UserID: ") + a.user);
    proc(QStringLiteral("Port: ") + a.port);
    proc(watch ? QStringLiteral("Check: Watch Account") : QStringLiteral("Check: Assistant Account"));

    c.trace(QStringLiteral("GM [begin] (popconn)"));
    proc(QStringLiteral("Action: Connect"));
    c.trace(QStringLiteral("GM [do] (pop.connect)"));
    const MailResult connected = pop_->connect(server);
    after_step();
    if (!connected.ok()) {
        proc(QStringLiteral("Exception: pop.onconnect"));
        logs.dial_text.add(QStringLiteral("Warning: Failed POP connection [GM_e3]"));
        // The reason goes to the server log only: it never holds the password.
        logs.dial_text.add(connected.error);
        fail(QStringLiteral("GM_e3"),
             QStringLiteral("An attempt to create a POP connection has failed - please check your "
                            "assistant`s server settings."),
             QStringLiteral("Warning: Failed POP connection [GM_e3]"),
             QStringLiteral("GM [exception] POP error1 (Connect) [Exit] [GM_e3]"));
        turn_checking_off();
        proc(QStringLiteral("End [at connect exception]"));
        return true;
    }
    c.trace(QStringLiteral("GM [end] (popconn)"));

    c.trace(QStringLiteral("GM [begin] (stat)"));
    proc(QStringLiteral("Action: send STAT msg"));
    int count = -1;
    const MailResult stat = pop_->stat(count);
    after_step();
    if (!stat.ok()) {
        const bool empty_reply = stat.status == MailStatus::BadReply;
        if (empty_reply) {
            proc(QStringLiteral("Error: pop.checkMessages [invalid reply] [GM_e4]"));
            logs.dial_text.add(QStringLiteral("Error: Failed POP Check [invalid reply] [GM_e4]"));
            fail(QStringLiteral("GM_e4"),
                 QStringLiteral("An attempt to check for message has failed [invalid reply] - please "
                                "check your internet connection."),
                 QStringLiteral("Error: Failed POP Check [invalid reply] [GM_e4]"),
                 QStringLiteral("GM [error] checkmessages failed [Exit][GM_e4]"));
            turn_checking_off();
            proc(QStringLiteral("Action: Error pop.disconnect [GM_e4]"));
        } else {
            proc(QStringLiteral("Exception: pop.checkMessages"));
            logs.dial_text.add(QStringLiteral("Error: Failed POP Check [GM_e5]"));
            fail(QStringLiteral("GM_e5"),
                 QStringLiteral("An attempt to check for message has failed [exception]- please "
                                "check your internet connection."),
                 QStringLiteral("Error: Failed POP Check [GM_e5]"),
                 QStringLiteral("Error: GM exception checkmessages[Exit] [GM_e5]"));
            turn_checking_off();
            proc(QStringLiteral("Action: Exception pop.disconnect"));
        }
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

    // The ids of the messages, so mail left on the server is not answered at every visit. A
    // server without UIDL gets every message at every visit.
    QHash<int, QString> uid_of;
    const bool remember = count > 0 && !(watch && watch_all);
    if (count > 0) {
        left_mail_.open(c.home, a.host, a.port, a.user);
        QList<Pop3Uid> uids;
        if (pop_->uidl_all(uids).ok()) {
            QStringList listed;
            for (const Pop3Uid& u : uids) {
                uid_of.insert(u.number, u.uid);
                listed.append(u.uid);
            }
            left_mail_.keep_only(listed);
        }
    }

    for (int n = count; n >= 1; --n) {
        c.ui->process_events();
        msg.Clear();
        c.ui->show_mail_icon(UiPort::MailIcon::Get);
        c.ui->set_status_note(QStringLiteral("downloading mail"));
        const QString uid = uid_of.value(n);
        const LeftMail::Mark mark = remember ? left_mail_.mark(uid) : LeftMail::Mark::None;
        // Once the owner no longer keeps ignored mail, what was left is deleted unprocessed, as
        // a visit without the memory would delete it; unmatched watch mail always stays.
        if (mark == LeftMail::Mark::Left && (watch || s.ctrl_leaveonserver)) continue;
        bool del = true;
        QString state;
        if (mark == LeftMail::Mark::None) {
            proc(QStringLiteral("Action: Retrieve msg header [%1]").arg(n));
            QByteArray raw;
            MailResult r = pop_->top(n, raw);
            after_step();
            if (r.ok()) {
                proc(QStringLiteral("Action: Retrieve msg [%1]").arg(n));
                r = pop_->retrieve(n, raw);
                after_step();
            }
            if (!r.ok()) {
                logs.dial_text.add(r.error);
                proc(QStringLiteral("Exception: pop.Retrieve [GM_e6]"));
                fail(QStringLiteral("GM_e6"),
                     QStringLiteral("An attempt to retrieve a message has failed - please check your "
                                    "internet connections."),
                     QStringLiteral("Error: Failed POP Retrieve [GM_e6]"),
                     QStringLiteral("GM exception on POP retrieve [Exit] [GM_e6]"));
                turn_checking_off();
                proc(QStringLiteral("Action: Exception disconnect"));
                const bool closed = quit_pop();
                after_step();
                save_left_mail();
                if (closed) {
                    proc(QStringLiteral("End [at exception disconnect2]"));
                    return false;
                }
                proc(QStringLiteral("Exception: pop.disconnect failed [GM_e7]"));
                fail(QStringLiteral("GM_e7"),
                     QStringLiteral("An attempt to disconnect from POP server has failed - please "
                                    "check your internet connection."),
                     QStringLiteral("Error: Failed POP Disconnect [GM_e7]"),
                     QStringLiteral("GM exception POP disconnect [Exit] [GM_e7]"));
                pop_->close();
                proc(QStringLiteral("End [at exception disconnect1]"));
                return true;
            }
            msg.parse(raw);
            c.last_message.from = msg.from().text();
            c.ui->show_mail_icon(UiPort::MailIcon::Process);
            if (!watch) {
                c.last_module = QStringLiteral("Parlix Engine");
                c.ui->set_status_note(QStringLiteral("processing msg"));
                c.trace(QStringLiteral("GM --> PM"));
                state = parse_message();
                c.trace(QStringLiteral("GM <-- PM"));
                c.last_module = QStringLiteral("Parlix Engine [end]: state:") + state;
            } else {
                c.ui->set_status_note(QStringLiteral("scanning msg"));
                c.trace(QStringLiteral("GM --> DW"));
                const bool matched = hooks.watch_forwarder ? hooks.watch_forwarder(msg) : false;
                c.trace(QStringLiteral("GM <-- DW"));
                del = s.watch_del1 && matched;
            }
            if (state == QLatin1String("ignore") && s.ctrl_leaveonserver) del = false;
        }
        if (del) {
            proc(QStringLiteral("Action: Delete msg [%1]").arg(n));
            const MailResult r = pop_->remove(n);
            after_step();
            if (!r.ok()) {
                proc(QStringLiteral("Exception: pop.delete failed [GM_e8]"));
                c.warn(QStringLiteral("Error: Failed POP Msg Delete [GM_e8]"));
                c.trace(QStringLiteral("Error: exception POP msg delete [GM_e8]"));
                last_code = QStringLiteral("GM_e8");
                logs.save_debug_trace();
                if (remember) left_mail_.set(uid, LeftMail::Mark::DeletePending);
                if (!pop_->connected()) {
                    // The server went away: nothing further can be fetched or deleted.
                    save_left_mail();
                    break;
                }
            } else if (remember) {
                // Until the server no longer lists it: a QUIT that never comes must not make
                // the next visit answer it again.
                left_mail_.set(uid, LeftMail::Mark::DeletePending);
            }
        } else if (remember) {
            left_mail_.set(uid, LeftMail::Mark::Left);
        }
        if (mark == LeftMail::Mark::None)
            logs.dial_text.add(QStringLiteral("process msg#") + QString::number(n) + msg.sender().text() +
                               QStringLiteral(" : ") + msg.subject() + QStringLiteral(" : ") + state);
    }
    save_left_mail();

    c.trace(QStringLiteral("GM [end] (process)"));
    if (hooks.self_test_done) hooks.self_test_done();
    watch_all = false;
    c.trace(QStringLiteral("GM [end]"));
    c.last_module = QStringLiteral("Get Mail [end]");
    proc(QStringLiteral("End"));
    return result;
}

} // namespace orv
