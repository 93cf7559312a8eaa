#include "mail/send_rules.h"

#include "core/mail_account.h"
#include "core/text.h"
#include "lang/names.h"
#include "mail/content_types.h"

#include <QFileInfo>

namespace orv {

namespace {

const QString kNoteDeleted = QStringLiteral(
    "Note: The original message has been deleted from the system, you will need to resend me above "
    "with a correct email address.");
const QString kDashes39 = QString(39, u'-');
const QString kDashes40 = QString(40, u'-');
const QString kNl = QStringLiteral("\n\r");
const QChar kQuote = u'"';

// msgto without its trailing blanks and punctuation, in lower case.
QString bare_lower(QString t) {
    while (!t.isEmpty() && (t.back().isSpace() || t.back().isPunct()))
        t.chop(1);
    return t.toLower();
}

// The sentence of the security warning that says what kind of mail the CmdMsg was.
QString kind_sentence(TextKind kind) {
    const char* what = nullptr;
    switch (kind) {
    case TextKind::Unknown:
        return {};
    case TextKind::PlainText:
        what = "a plain-text message";
        break;
    case TextKind::Html:
        what = "an HTML message";
        break;
    case TextKind::PlainPart:
        what = "a message whose text came from its plain-text part";
        break;
    }
    return QStringLiteral("This was ") + QLatin1String(what) +
           QStringLiteral("; what I read of it is quoted below.");
}

} // namespace

QString SendRules::sms_route(const QString& address) const {
    const Settings& s = core_.settings;
    return s.Ctrl_sms && !s.me_sms.isEmpty() ? s.me_sms : address;
}

QString SendRules::owner_first_name() const {
    // Between passes there is no CmdMsg whose recipient an empty owner's name could stand for.
    return NamePart(core_.settings, core_.settings.me_name, QStringLiteral("first"), {});
}

void SendRules::apply_rules(OutMsg& m) {
    const Settings& s = core_.settings;
    if (m.status == OutStatus::None) m.status = OutStatus::Delete;
    if (s.Ctrl_rules) {
        if (m.status == OutStatus::Release) {
            m.status = OutStatus::Send;
            return;
        }
        if (s.Ctrl_copysent) m.bcc = s.me_mobile;
        if (s.Ctrl_fwdignored && m.status == OutStatus::Ignored) m.msgto = s.me_mobile;
        if (m.status != OutStatus::Ignored && m.status != OutStatus::IgnoredSec &&
            !m.errors.isEmpty())
            m.status = s.Ctrl_holderrormsgs ? OutStatus::HoldNotice : OutStatus::NoticeDelete;
        if (s.ctrl_sendstatusonly)
            m.statusmsg = m.msgto + QStringLiteral(", about: ") + m.subj +
                          QStringLiteral(", status: ") + out_status_word(m.status);
    }
    if (s.Ctrl_fcmode && m.status == OutStatus::Send && m.msgto != s.me_mobile)
        m.status = OutStatus::HoldPreview;
    m.statusmsg = m.msgto + QStringLiteral(", about: ") + m.subj + QStringLiteral(", status: ") +
                  out_status_word(m.status);
}

void SendRules::notice_no_recipient(Step& st, OutMsg& m) {
    if (!m.msgto.isEmpty()) return;
    const Settings& s = core_.settings;
    const QString& a = s.agent_name;
    st.automatic = true;
    st.built_notice = true;
    // It quotes the CmdMsg, security code and all: for the owner's eyes only.
    m.cc.clear();
    if (!m.sms_to.isEmpty()) {
        m.msgto = s.me_email;
        if (s.sms_gateway.isEmpty() || s.sms_pin.isEmpty() || s.sms_format.isEmpty()) {
            m.msgto = sms_route(m.msgto);
            m.subj = u'<' + a + QStringLiteral("> Sorry - cannot send SMS message!");
            st.body = {QStringLiteral("Cause: Critical SMS gateway data missing!"),
                       QStringLiteral("Orignal message to me: \n\r") + cut_foreign(m.cmd_text),
                       kNoteDeleted, QStringLiteral("Regards,"), a};
        } else {
            m.subj = u'<' + a + QStringLiteral("> SMS message sent!");
            st.body = {QStringLiteral("SSM text message to phone number ") + m.sms_to +
                       QStringLiteral(" has been sent.")};
        }
    } else {
        m.msgto = sms_route(notice_address(core_.settings));
        m.subj =
            u'<' + a + QStringLiteral("> Sorry - cannot deliver, no recipient address provided! ");
        st.body = {QStringLiteral("Orignal message to me: \n\r") + cut_foreign(m.cmd_text),
                   kNoteDeleted, QStringLiteral("Regards,"), a};
    }
    st.after_send = OutStatus::Delete;
    m.status = OutStatus::Send;
}

void SendRules::notice_ignored(Step& st, OutMsg& m) {
    const Settings& s = core_.settings;
    const QString& a = s.agent_name;
    st.automatic = true;
    st.built_notice = true;
    m.cc.clear(); // as for the notice of no recipient
    m.msgto = notice_address(core_.settings);
    m.subj = u'<' + a + QStringLiteral("> Ignored mail forward ");
    if (!m.reject_addr.isEmpty()) {
        // To the stranger who wrote it, not to the owner.
        st.for_owner = false;
        m.msgto = m.reject_addr;
        m.msgfrom = s.me_email;
        m.subj = QStringLiteral("Sorry - Could not read your last message");
        static const QStringList kLines = {
            QStringLiteral("Hello,"),
            QStringLiteral("The message you sent me could not be read due to one or more of the "
                           "following problems:"),
            QStringLiteral("1) The message is in HTML or Richtext format which I could not read - "
                           "please resend the message in plain text(ASCII)."),
            QStringLiteral("2) My name and/or security code was misspelled - please check the "
                           "spelling and resend the message"),
            QString(),
            QStringLiteral("Parlix Quick Guide:"),
            QStringLiteral("Messages must be sent in plain (ASCII) text."),
            QStringLiteral(
                "Your Agent`s name and password must be the first two lines of the message."),
            QStringLiteral("Each Parlix command (and its assign data, if any) must be entered on "
                           "its own line."),
            QStringLiteral("Always enter an `end` command on the last line of the message."),
            QStringLiteral("Notes:"),
            QStringLiteral("Use the `cmds` command in a new message to have me send you a full "
                           "listing of availble Parlix commands."),
            QString(),
            QStringLiteral("Regards,"),
        };
        st.body.clear();
        for (const QString& l : kLines)
            st.body.append(l + kNl);
        st.body.append(a);
    } else {
        st.body = {QStringLiteral("Original message to me:"),
                   QStringLiteral("<Quote>"),
                   cut_foreign(m.cmd_text),
                   QStringLiteral("<End Quote>"),
                   QStringLiteral("Regards,"),
                   a};
    }
    st.body.append(
        s.ctrl_leaveonserver
            ? QStringLiteral("***Note: Original email message has been left on the server***")
        : ctx_.failures.undeleted_sources.contains(m.source)
            ? QStringLiteral("***Note: Original email message will be deleted from the server***")
            : QStringLiteral(
                  "***Note: Original email message has been deleted from the server***"));
    st.after_send = OutStatus::Delete;
    m.status = OutStatus::Send;
}

void SendRules::notice_security(Step& st, OutMsg& m) {
    const Settings& s = core_.settings;
    const QString& a = s.agent_name;
    st.automatic = true;
    st.built_notice = true;
    m.cc.clear(); // as for the notice of no recipient
    m.msgto = sms_route(s.me_mobile);
    m.subj = u'<' + a + QStringLiteral("> Orvane Security Warning");
    m.msgfrom = s.me_email;
    st.body = {
        QStringLiteral("Sorry - I cannot deliver the requested message.\n\rThe message you "
                       "requested could not be "
                       "delivered because it appears to be `unsigned` (does not contain your "
                       "name in the body of "
                       "the email). This security check has been enabled to prevent illegal "
                       "use of your Assistant "
                       "by someone other than you.\n\rPlease note that the requested message "
                       "content has NOT been "
                       "delivered and ") +
            (ctx_.failures.undeleted_sources.contains(m.source) ? QStringLiteral("will be")
                                                                : QStringLiteral("has been")) +
            QStringLiteral(" deleted from the server.\n\r"),
        QStringLiteral("Original message to me:"),
        QStringLiteral("<Quote>"),
        cut_foreign(m.cmd_text),
        QStringLiteral("<End Quote>"),
        QStringLiteral("Regards,"),
        a};
    // What was read, and from which part, is often the reason: HTML where plain text was meant.
    if (const QString kind = kind_sentence(m.text_kind); !kind.isEmpty()) st.body.insert(1, kind);
    st.after_send = OutStatus::Delete;
    m.status = OutStatus::Send;
}

void SendRules::save_header(Step& st, const OutMsg& m) {
    st.saved_msgto = m.msgto;
    st.saved_cc = m.cc;
    st.saved_msgfrom = m.msgfrom;
    st.saved_subj = m.subj;
    st.header_saved = true;
}

void SendRules::restore_header(Step& st, OutMsg& m) {
    st.header_saved = false;
    m.subj = st.saved_subj;
    m.cc = st.saved_cc;
    m.msgfrom = st.saved_msgfrom;
    m.msgto = st.saved_msgto;
}

void SendRules::notice_problems(Step& st, OutMsg& m) {
    const Settings& s = core_.settings;
    const QString& a = s.agent_name;
    st.automatic = true;
    st.built_notice = true;
    const OutStatus status = m.status;
    save_header(st, m);
    m.subj = u'<' + a + QStringLiteral("> Holding due to errors - Msg to: ") + m.msgto +
             QStringLiteral(", Subject: ") + m.subj + QStringLiteral(", to: ") + m.msgto;
    m.msgfrom = s.agent_monitoremail;
    m.cc.clear();
    m.msgto = notice_address(core_.settings);
    st.body = {QStringLiteral("Sorry ") + owner_first_name() + u',',
               QStringLiteral("I had problems processing your messsage."),
               QStringLiteral("Here`s a list of the resulting errors:"),
               m.errors,
               kDashes39,
               QStringLiteral("Here`s your original message to me:")};
    st.body.append(cut_foreign(m.cmd_text));
    st.body += {kDashes39,
                QStringLiteral("Here`s what I could process: \n\r"),
                QStringLiteral("To:  ") + st.saved_msgto + kNl,
                QStringLiteral("CC:  ") + st.saved_cc + kNl,
                QStringLiteral("BCC: ") + m.bcc + kNl,
                QStringLiteral("Subject: ") + st.saved_subj + kNl,
                QStringLiteral("Attachments: ") + m.attach + kNl,
                QStringLiteral("Body: ") + m.body + kNl,
                QStringLiteral("ID#: ") + QString::number(m.msgID) + kNl,
                QStringLiteral("Status: ") + out_status_word(status) + kNl,
                QString(),
                QStringLiteral("Let me know what you want to do - Options: use ") + kQuote +
                    QStringLiteral("MsgSend ") + QString::number(m.msgID) + kQuote +
                    QStringLiteral(" if okay, or ") + kQuote + QStringLiteral("MsgDel ") +
                    QString::number(m.msgID) + kQuote + QStringLiteral(" to delete this message"),
                QStringLiteral("Regards,"),
                a};
    st.after_send = status == OutStatus::HoldNotice ? OutStatus::Hold : OutStatus::Delete;
    if (s.Ctrl_sms) {
        // The short form keeps the full form's after-send status: a held message stays held.
        if (!s.me_sms.isEmpty()) m.msgto = s.me_sms;
        m.subj = QStringLiteral("Could not process due to errors - Msg to: ") + m.msgto +
                 QStringLiteral(", Subject: ") + m.subj + QStringLiteral(", to: ") + m.msgto;
        st.body = {m.subj};
    }
    m.status = OutStatus::Send;
}

void SendRules::notice_approval(Step& st, OutMsg& m) {
    const Settings& s = core_.settings;
    const QString& a = s.agent_name;
    st.automatic = true;
    st.built_notice = true;
    const OutStatus status = m.status;
    save_header(st, m);
    m.subj = u'<' + a + QStringLiteral("> This needs your approval - Msg to: ") + m.msgto +
             QStringLiteral(", Subject: ") + m.subj + u' ';
    m.cc.clear();
    m.msgfrom = s.agent_monitoremail;
    m.msgto = notice_address(core_.settings);
    const QString id = QString::number(m.msgID);
    st.body = {QStringLiteral("Hi ") + owner_first_name() + u',',
               m.errors.isEmpty()
                   ? QStringLiteral("Is this okay?")
                   : QStringLiteral("While creating this message I found some errors "
                                    "(see below), do you still want to send it?"),
               kDashes40,
               QStringLiteral("Header:"),
               QStringLiteral("To be sent to: ") + st.saved_msgto + kNl,
               QStringLiteral("Subject: ") + st.saved_subj + kNl,
               QStringLiteral("Message:\n\r"),
               m.body + kNl,
               QStringLiteral("Attachments: \n\r"),
               m.attach + kNl,
               QStringLiteral("Message Processing:"),
               QStringLiteral("Msg ID#: \n\r") + id + kNl,
               QStringLiteral("Errors: \n\r") + m.errors + kNl,
               QStringLiteral("Status: \n\r") + out_status_word(status) + kNl,
               kDashes40,
               QStringLiteral("Let me know what you want to do - Options: ") + kQuote +
                   QStringLiteral("MsgSend ") + id + kQuote + QStringLiteral(" if okay, or ") +
                   kQuote + QStringLiteral("MsgDel ") + id + kQuote,
               QStringLiteral("Regards,"),
               a};
    st.after_send = OutStatus::Hold;
    m.status = OutStatus::Send;
}

void SendRules::notice_status(Step& st, OutMsg& m) {
    st.automatic = true;
    st.built_notice = true;
    m.msgto = notice_address(core_.settings);
    m.body = m.statusmsg;
    st.after_send = OutStatus::Delete;
    m.status = OutStatus::Send;
}

void SendRules::attach_files(Step& st, OutMsg& m, OutgoingMessage& mail) {
    // A notice kept as written carries what it carried when it was built.
    if (m.status != OutStatus::Send && m.status != OutStatus::OwnerNotice) return;
    st.attached = true;
    m.statusmsg += QStringLiteral("Attachments:");
    const QStringList slot_list = m.attach.split(u',');
    for (int i = 0; i < slot_list.size() && i < 9; ++i) {
        QString path = slot_list[i];
        path.replace(u'^', u' ');
        if (path.isEmpty()) continue;
        emit core_.window.mail_icon_shown(MailIcon::Attach);
        const QString ext = QFileInfo(path).suffix();
        const QString type = content_type_for(ext.isEmpty() ? QString() : u'.' + ext);
        if (!mail.add_attachment_file(path, type)) {
            // The customer would get the mail without the file and nobody would know.
            const QString line = QStringLiteral("Warning: Could not attach [%1] [SS3]").arg(path);
            core_.warn(line);
            core_.trace(line);
        }
        m.statusmsg += path;
    }
}

void SendRules::cleanup(OutboxId id, bool sent) {
    // As the step left it: a deleted entry leaves the outbox here.
    const OutMsg* e = outbox_.find(id);
    const OutMsg done = e ? *e : OutMsg{};
    auto& entries = outbox_.entries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].status == OutStatus::Delete) outbox_.DRW(i);
    counter_.count_after_send(done, sent);
}

void SendRules::keep_unsent_notice(Step& st, OutMsg& m, bool held, OutStatus retry) {
    if (!st.built_notice) {
        // A reply, or a notice already kept as written.
        m.status = held ? OutStatus::Hold : retry;
        return;
    }
    // The notice as it would have gone now, so that it goes the same at a later pass, a
    // restart included; the transcript is printed already.
    OutMsg notice = m;
    notice.body = st.body.join(QStringLiteral("\r\n"));
    if (!st.attached) notice.attach = QString(8, u',');
    notice.print_flag = 0;
    notice.status = held ? OutStatus::Hold : OutStatus::OwnerNotice;
    if (!st.header_saved) {
        m = notice;
        return;
    }
    // The message the notice is about takes its own header back and is held or done with,
    // as if the notice had gone; the notice waits beside it.
    restore_header(st, m);
    m.status = held ? OutStatus::Hold : st.after_send;
    if (held) return; // nobody can be told: the message itself waits, held
    notice.journal_file.clear();
    notice.msgID = 0;
    outbox_.append(notice);
}

void SendRules::send_rules(OutboxId id) {
    Core& c = core_;
    const Settings& s = c.settings;
    c.last_module = QStringLiteral("Send mail");
    c.trace(QStringLiteral("--> sendmail"));
    const QString spam = s.enable_spamkey ? s.support_spamkey : QString();
    const bool wizard = wizard_.wizard_open();
    if (s.Ctrl_noprocessing && !wizard) {
        c.trace(QStringLiteral("--> exit (no processing set)"));
        return;
    }
    if (!outbox_.find(id)) return;
    // Where the entry stands, as the logs name it; no step moves it.
    const int index = outbox_.index_of(id);
    Step st;

    c.trace(QStringLiteral("sendmail --> do_rules"));
    {
        OutMsg& m = *outbox_.find(id);
        // The program's own notices to the owner go out as written, whatever the rules say, and
        // a reply that can never go only waits for the owner to be told.
        if (m.status != OutStatus::Hold && m.status != OutStatus::Delete &&
            m.status != OutStatus::OwnerNotice && m.status != OutStatus::Undelivered)
            apply_rules(m);
    }
    c.trace(QStringLiteral("do-rules --> sendmail"));
    counter_.count_after_rules(*outbox_.find(id));
    // The counters may have changed the outbox.
    if (!outbox_.find(id)) return;

    const OutStatus first_status = outbox_.find(id)->status;
    if (first_status == OutStatus::Hold) {
        counter_.count_after_send(*outbox_.find(id), false);
        c.trace(QStringLiteral("--> exit (msg status is hold)"));
        return;
    }
    if (first_status == OutStatus::Delete) {
        c.trace(QStringLiteral("sendmail --> do_replycleanup"));
        cleanup(id, false);
        c.trace(QStringLiteral("do_replycleanup --> sendmail"));
        c.trace(QStringLiteral("--> exit (msg status is delete)"));
        return;
    }
    if (first_status == OutStatus::Undelivered) {
        c.trace(QStringLiteral("sendmail --> tell_owner (") + QString::number(index) + u')');
        try {
            delivery_.tell_owner(id);
        } catch (...) {
            delivery_.end_session();
            throw;
        }
        delivery_.end_session();
        c.trace(QStringLiteral("tell_owner --> sendmail"));
        c.trace(QStringLiteral("sendmail --> do_replycleanup"));
        cleanup(id, false);
        c.trace(QStringLiteral("do_replycleanup --> sendmail"));
        c.last_module = QStringLiteral("Send mail [end]");
        c.trace(QStringLiteral("<-- sendmail"));
        return;
    }

    // Until delivery: nothing adds to the outbox before it.
    OutMsg& m = *outbox_.find(id);
    const QString idx = QString::number(index);
    const OutStatus retry_status =
        first_status == OutStatus::OwnerNotice ? first_status : OutStatus::Send;
    // A notice kept as written, or a system command's answer: the program's own mail.
    if (first_status == OutStatus::OwnerNotice || m.automatic) st.automatic = true;
    c.trace(QStringLiteral("sendmail --> check_content (") + idx + u')');
    if (m.subj.isEmpty()) m.subj = QStringLiteral("Message from ") + s.me_name;
    c.trace(QStringLiteral("check_content --> sendmail"));
    c.trace(QStringLiteral("sendmail --> check_dumpignore (") + idx + u')');
    if (m.status == OutStatus::Ignored && !s.Ctrl_fwdignored) m.status = OutStatus::Delete;
    c.trace(QStringLiteral("check_dumpignore --> sendmail"));
    c.trace(QStringLiteral("sendmail --> bgn: email conditions"));
    c.trace(QStringLiteral("sendmail --> ? set_defaultmsg"));
    if (m.status != OutStatus::IgnoredSec) notice_no_recipient(st, m);
    c.trace(QStringLiteral("sendmail --> ? set_fwdignore"));
    if (m.status == OutStatus::Ignored && s.Ctrl_fwdignored) notice_ignored(st, m);
    c.trace(QStringLiteral("sendmail --> ? set_fwdignore_sec"));
    if (m.status == OutStatus::IgnoredSec) {
        notice_security(st, m);
        m.status = OutStatus::Delete;
    }
    c.trace(QStringLiteral("sendmail --> ? set_notices"));
    if (m.status == OutStatus::HoldNotice || m.status == OutStatus::NoticeDelete)
        notice_problems(st, m);
    c.trace(QStringLiteral("sendmail --> ? set_holdpreview"));
    if (m.status == OutStatus::HoldPreview) notice_approval(st, m);
    c.trace(QStringLiteral("sendmail --> ? set_statusmsg"));
    if (m.status == OutStatus::Status) {
        notice_status(st, m);
        m.status = st.after_send;
        st.status_differs = bare_lower(m.msgto) != s.me_mobile.toLower();
    }
    c.trace(QStringLiteral("sendmail --> end: email conditions"));
    if (st.body.isEmpty()) st.body = QStringList{m.body};
    // A notice that replaced the message carries its own text from here on, kept with it.
    if (st.built_notice && !st.header_saved) m.body = st.body.join(QStringLiteral("\r\n"));

    Delivery::Draft draft = delivery_.compose(m.subj + spam, m.msgfrom, m.msgto, m.cc, m.bcc);
    draft.mail.set_body(st.body);
    if (st.automatic) draft.mail.set_header("Auto-Submitted", QStringLiteral("auto-replied"));

    c.trace(QStringLiteral("sendmail --> set_msgattachments"));
    attach_files(st, m, draft.mail);
    c.trace(QStringLiteral("set_msgattachments --> sendmail"));
    if (st.after_send == OutStatus::None) st.after_send = OutStatus::Delete;
    m.status = st.after_send;

    c.trace(QStringLiteral("sendmail --> send_smtp"));
    const Delivery::Audience audience =
        st.automatic && st.for_owner ? Delivery::Audience::Owner : Delivery::Audience::Customer;
    Delivery::Sent sent = Delivery::Sent::No;
    try {
        sent = delivery_.deliver_smtp(id, draft, audience);
        // A reply that can never go is settled by delivery: done, waiting to be told, or held.
        if (sent == Delivery::Sent::No || sent == Delivery::Sent::Held)
            keep_unsent_notice(st, *outbox_.find(id), sent == Delivery::Sent::Held, retry_status);
        // Only now: delivery and the kept notice may have added to the outbox.
        OutMsg& e = *outbox_.find(id);
        if (st.header_saved) restore_header(st, e);
        c.trace(QStringLiteral("send_smtp --> sendmail"));
        // A transcript is of mail that went; one that goes again later is printed then.
        if (e.print_flag && sent == Delivery::Sent::Yes)
            printer_.print_transcript(e, draft.mail, delivery_);
        if (!e.fax_to.isEmpty() && !s.Fax_gateway.isEmpty()) {
            // The gateways are recipients of their own: a reply that goes no further by mail
            // still goes to them, once.
            if (sent == Delivery::Sent::Yes || sent == Delivery::Sent::Final) {
                delivery_.deliver_fax(e, index, draft.mail);
            } else {
                // The whole step is tried again at the next pass; a fax sent now would go twice.
                ctx_.fail(c, QStringLiteral("SF1"),
                          QStringLiteral("An attempt to send a message to SMTP server has failed - "
                                         "please check your server settings."),
                          QStringLiteral("Warning: Failed SMTP connection [SF1]"),
                          QStringLiteral("SF--> SMTP error1 (send)[Exit][SF1]"));
            }
        }
    } catch (...) {
        delivery_.end_session();
        throw;
    }
    // After a refusal or a failure the next reply starts on a new connection.
    delivery_.end_reply(sent == Delivery::Sent::Yes && draft.unusable.isEmpty() &&
                        ctx_.connections.smtp().refused().isEmpty());

    c.trace(QStringLiteral("sendmail --> ? send_status"));
    // Neither goes out for a reply that waits for the next pass: the status message would report
    // a send that did not happen, and the retry would send the SMS twice. Nor does the status
    // message for a reply that nobody took.
    if (sent == Delivery::Sent::Yes && s.ctrl_sendstatusonly && st.status_differs)
        delivery_.send_status_message(*outbox_.find(id));
    c.trace(QStringLiteral("sendmail --> ? set_sms"));
    if ((sent == Delivery::Sent::Yes || sent == Delivery::Sent::Final) &&
        !outbox_.find(id)->sms_to.isEmpty() && !s.sms_gateway.isEmpty())
        delivery_.deliver_sms(*outbox_.find(id), index);
    c.trace(QStringLiteral("sendmail --> bgn: do pause"));
    c.trace(QStringLiteral("sendmail --> end: do pause"));
    c.trace(QStringLiteral("sendmail --> do_replycleanup"));
    cleanup(id, sent == Delivery::Sent::Yes);
    c.trace(QStringLiteral("do_replycleanup --> sendmail"));
    c.last_module = QStringLiteral("Send mail [end]");
    c.trace(QStringLiteral("<-- sendmail"));
}

} // namespace orv
