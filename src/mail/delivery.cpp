#include "mail/delivery.h"

#include "core/clock.h"
#include "core/mail_account.h"
#include "mail/mail_server.h"

#include <algorithm>

namespace orv {

void Delivery::bump(QString& counter) {
    counter = QString::number(counter.toLongLong() + 1);
}

void Delivery::master_log(const QString& label, const QString& phrase, const QString& to,
                          const QString& subject) {
    ctx_.core.logs.Agent_log.add(label + QStringLiteral(" : ") + clock::date_now() + u'@' +
                                 clock::time_now() + phrase + to + QStringLiteral(" Subject:") +
                                 subject);
}

// SMTP setup and connect. A failure leaves the connection closed.
MailResult Delivery::smtp_connect() {
    const Settings& s = ctx_.core.settings;
    if (ctx_.connections.smtp().connected()) return MailResult::success({});
    const MailServer server = resolve_server(mail_account(s, AccountOf::Smtp));
    const MailResult r = ctx_.connections.smtp().connect(
        server, s.SMTP_AuthType == 1 ? SmtpAuth::Login : SmtpAuth::None);
    if (!r.ok()) ctx_.core.logs.dial_text.add(r.error);
    return r;
}

void Delivery::compose(const QString& subject, const QString& from, const QString& to) {
    ctx_.msg.Clear();
    ctx_.msg.set_subject(subject);
    const QList<MailAddress> sender = MailMessage::parse_addresses(from);
    if (!sender.isEmpty()) ctx_.msg.set_from(sender.first());
    ctx_.msg.set_to(MailMessage::parse_addresses(to));
    ctx_.msg.set_priority(Priority(qBound(0, ctx_.core.settings.Ctrl_Priority, 4)));
    ctx_.msg.set_receipt_recipient({}); // no receipt is ever asked for
}

MailResult Delivery::send_built() {
    if (!ctx_.connections.smtp().connected())
        return {MailStatus::NotConnected, {}, QStringLiteral("no SMTP connection")};
    SmtpEnvelope env;
    env.from = ctx_.msg.from().address;
    env.to = ctx_.msg.envelope_recipients();
    return ctx_.connections.smtp().send(env, ctx_.msg.serialize());
}

namespace {

// A server reply on one line, for a log line or a sentence.
QString one_line(const QString& reply) {
    return QString(reply).replace(u'\n', u' ').simplified();
}

} // namespace

QString Delivery::sender_refused_text(const MailResult& r) const {
    const Settings& s = ctx_.core.settings;
    const QString user = s.SMTP_AuthType == 1 && !s.SMTP_userID.isEmpty()
                             ? s.SMTP_userID
                             : QStringLiteral("a client that has not logged in");
    const QString from =
        ctx_.msg.from().address.isEmpty() ? QStringLiteral("<>") : ctx_.msg.from().address;
    // A 4xx is the server's "not now", not a rule about who may send as whom.
    if (!r.reply.startsWith(u'5'))
        return QStringLiteral("the SMTP server does not take mail from %1 for now: %2")
            .arg(from, one_line(r.reply));
    return QStringLiteral("the SMTP server does not let %1 send as %2: %3")
        .arg(user, from, one_line(r.reply));
}

void Delivery::notice_refused(int index, const QList<RefusedRecipient>& refused,
                              bool nobody_got_it) {
    Core& c = ctx_.core;
    const Settings& s = c.settings;
    const OutMsg& sent = ctx_.outbox.entries()[index];
    const QString owner = ctx_.notice_address();
    bool owner_refused = false;
    for (const RefusedRecipient& x : refused)
        owner_refused = owner_refused || x.address.compare(owner, Qt::CaseInsensitive) == 0;
    if (owner.isEmpty() || owner_refused) {
        // The notice would be refused as well (or go nowhere); the warning log keeps the record.
        c.logs.dial_text.add(QStringLiteral(
            "Note: the owner is not told: the notice address is empty or refused too"));
        return;
    }
    const QString subject = ctx_.msg.subject();
    const QString id = sent.msgID > 0 ? QStringLiteral(" (ID# %1)").arg(sent.msgID) : QString();
    OutMsg m;
    m.status = OutStatus::OwnerNotice;
    m.sendwhen = QStringLiteral("now");
    m.dated =
        clock::short_date(clock::now()) + QStringLiteral(" @ ") + clock::long_time(clock::now());
    m.msgto = owner;
    m.msgfrom = s.me_email;
    m.subj = u'<' + s.agent_name +
             (nobody_got_it ? QStringLiteral("> Reply not delivered: ")
                            : QStringLiteral("> Reply not delivered to all: ")) +
             subject;
    m.attach = QString(8, u',');
    QStringList body = {QStringLiteral("Hello,"),
                        QStringLiteral("The SMTP server refused %1 of my reply \"%2\"%3 for good:")
                            .arg(refused.size() == 1 ? QStringLiteral("one recipient")
                                                     : QStringLiteral("these recipients"),
                                 subject, id)};
    for (const RefusedRecipient& x : refused)
        body << x.address + QStringLiteral(": ") + one_line(x.reply);
    body << (nobody_got_it ? QStringLiteral("Nobody got it, and I will not try to send it again.")
                           : QStringLiteral("It was sent to the other recipients; I will not try "
                                            "the refused ones again."))
         << QStringLiteral("Please check the address; to send the reply to a corrected one, send "
                           "me your message again.")
         << QStringLiteral("Regards,") << s.agent_name;
    m.body = body.join(QStringLiteral("\r\n"));
    m.assistant = sent.assistant.isEmpty() ? s.agent_name : sent.assistant;
    ctx_.outbox.append(m);
}

Delivery::Sent Delivery::deliver_smtp(int index) {
    Core& c = ctx_.core;
    c.trace(QStringLiteral("send_smtp --> set_smtp"));
    c.trace(QStringLiteral("set_smtp --> send_smtp"));
    c.trace(QStringLiteral("NOTE: attempting SMTP Connect"));
    if (const MailResult cr = smtp_connect(); !cr.ok()) {
        ctx_.fail(QStringLiteral("SS1"),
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
    const MailResult r = send_built();
    const QList<RefusedRecipient> refused = ctx_.connections.smtp().refused();
    const bool for_good =
        !refused.isEmpty() && std::all_of(refused.begin(), refused.end(),
                                          [](const RefusedRecipient& x) { return x.permanent(); });
    if (r.status == MailStatus::SenderRefused) {
        const QString why = sender_refused_text(r);
        c.logs.dial_text.add(why);
        emit c.window.status_text_changed(why);
        ctx_.fail(QStringLiteral("SS4"),
                  u'T' + why.mid(1) +
                      QStringLiteral(". The SMTP account on the server panel must be allowed to "
                                     "send as the reply address."),
                  QStringLiteral("Warning: ") + why + QStringLiteral(" [SS4]"),
                  QStringLiteral("SS--> SMTP error4 (sender refused)[Exit] [SS4]"), why);
        return Sent::No;
    }
    if (!r.ok() && !(r.status == MailStatus::RecipientRefused && for_good)) {
        c.logs.dial_text.add(r.error);
        ctx_.fail(QStringLiteral("SS2"),
                  QStringLiteral("An attempt to send a message to SMTP server has failed - please "
                                 "check your server settings."),
                  QStringLiteral("Warning: Failed SMTP send [SS2]"),
                  QStringLiteral("SS--> SMTP error2 (send)[Exit] [SS2]"), r.error);
        return Sent::No;
    }
    const QString to = MailMessage::addresses_text(ctx_.msg.to());
    if (r.ok()) {
        master_log(ctx_.outbox.entries()[index].assistant, QStringLiteral(" reply sent to: "), to,
                   ctx_.msg.subject());
        c.logs.dial_text.add(QStringLiteral("SMTP msg#: ") + QString::number(index));
        c.logs.dial_text.add(QStringLiteral("To: ") + to);
    }
    if (refused.isEmpty()) return Sent::Yes;
    // Refused for good: trying again would be refused again, so the owner hears of it instead.
    for (const RefusedRecipient& x : refused) {
        const QString line =
            QStringLiteral("Warning: SMTP recipient refused for good: %1 [SS5]").arg(x.address);
        c.logs.dial_text.add(QStringLiteral("SMTP msg#: %1 refused for good: %2 (%3)")
                                 .arg(index)
                                 .arg(x.address, one_line(x.reply)));
        c.warn(line);
        c.trace(line);
    }
    c.logs.save_debug_trace();
    notice_refused(index, refused, !r.ok());
    return r.ok() ? Sent::Yes : Sent::Refused;
}

void Delivery::deliver_fax(int index) {
    Core& c = ctx_.core;
    Settings& s = c.settings;
    const OutMsg& m = ctx_.outbox.entries()[index];
    c.trace(QStringLiteral("#--> SF [begin]"));
    QString to = s.Fax_gateway;
    if (s.fax_emailaspin) {
        if (!s.Fax_gateway.startsWith(u'@')) s.Fax_gateway.prepend(u'@');
        to = m.fax_to + s.Fax_gateway;
    } else {
        const QString subject = expand_gateway_format(Gateway::Fax, m.subj, m.fax_to);
        if (subject == QLatin1String("error")) return;
        ctx_.msg.set_subject(subject);
    }
    ctx_.msg.set_to(MailMessage::parse_addresses(to));
    ctx_.msg.set_cc({});
    ctx_.msg.set_bcc({});
    const MailResult r = send_built();
    if (!r.ok()) {
        c.logs.dial_text.add(r.error);
        ctx_.fail(QStringLiteral("SF1"),
                  QStringLiteral("An attempt to send a message to SMTP server has failed - please "
                                 "check your server settings."),
                  QStringLiteral("Warning: Failed SMTP connection [SF1]"),
                  QStringLiteral("SF--> SMTP error1 (send)[Exit][SF1]"));
        return;
    }
    master_log(s.agent_name, QStringLiteral(" Fax sent to: "),
               MailMessage::addresses_text(ctx_.msg.to()), ctx_.msg.subject());
    c.logs.dial_text.add(QStringLiteral("SMTP msg# (asFAX): ") + QString::number(index));
    c.logs.dial_text.add(QStringLiteral("To : ") + s.Fax_gateway);
    bump(s.faxcount);
    c.trace(s.fax_emailaspin ? QStringLiteral("#<-- SF [end] mode is (emailaspin)")
                             : QStringLiteral("#--> SF [end]"));
}

void Delivery::send_status_message(int index) {
    Core& c = ctx_.core;
    const Settings& s = c.settings;
    const OutMsg& m = ctx_.outbox.entries()[index];
    const QString to = s.Ctrl_sms && !s.me_sms.isEmpty() ? s.me_sms : ctx_.notice_address();
    compose(u'<' + s.agent_name + QStringLiteral("> Message Sent to ") + m.msgto, m.msgfrom, to);
    ctx_.msg.set_header("Auto-Submitted", QStringLiteral("auto-generated"));
    if (!smtp_connect().ok()) {
        ctx_.fail(QStringLiteral("SStat1"),
                  QStringLiteral("An attempt to connect to SMTP server has failed - please check "
                                 "your server settings."),
                  QStringLiteral("Warning: Failed SMTP connection [SStat1]"),
                  QStringLiteral("SStat--> SMTP error1 (connect)[SStat1]"));
        ctx_.msg.Clear();
        return;
    }
    emit c.window.mail_icon_shown(MailIcon::Send);
    emit c.window.status_note_changed(QStringLiteral("sending statmsg"));
    const MailResult r = send_built();
    if (r.ok()) {
        const QString list = MailMessage::addresses_text(ctx_.msg.to());
        master_log(s.agent_name, QStringLiteral(" StatusMsg sent to: "), list, ctx_.msg.subject());
        c.logs.dial_text.add(QStringLiteral("SMTP statmsg"));
        c.logs.dial_text.add(QStringLiteral("To: ") + list);
    } else {
        // Reported and left: the reply itself went out, and the pass must go on to commit it.
        c.logs.dial_text.add(r.error);
        ctx_.fail(QStringLiteral("SStat2"),
                  QStringLiteral("An attempt to send a message to SMTP server has failed - please "
                                 "check your server settings."),
                  QStringLiteral("Warning: Failed SMTP send [SStat2]"),
                  QStringLiteral("SStat--> SMTP error2 (send)[SStat2]"));
    }
    ctx_.connections.smtp().quit();
    ctx_.connections.smtp().close();
    ctx_.msg.Clear();
}

void Delivery::deliver_sms(int index) {
    Core& c = ctx_.core;
    Settings& s = c.settings;
    const OutMsg& m = ctx_.outbox.entries()[index];
    if (!m.errors.isEmpty()) return;
    const QString subject = expand_gateway_format(Gateway::Sms, m.sms_text, m.sms_to);
    compose(subject, m.msgfrom, s.sms_gateway);
    if (subject == QLatin1String("error")) {
        ctx_.msg.Clear();
        return;
    }
    if (!smtp_connect().ok()) {
        // Reported and left: the reply itself went out, and the pass must go on to commit it.
        ctx_.fail(QStringLiteral("SMS1"),
                  QStringLiteral("An attempt to connect to SMTP server has failed - please check "
                                 "your server settings."),
                  QStringLiteral("Warning: Failed SMTP connection [SMS1]"),
                  QStringLiteral("SMS--> SMTP error1 (connect)[SMS1]"));
        ctx_.msg.Clear();
        return;
    }
    emit c.window.mail_icon_shown(MailIcon::Send);
    emit c.window.status_note_changed(QStringLiteral("sending SMS"));
    const MailResult r = send_built();
    if (r.ok()) {
        master_log(s.agent_name, QStringLiteral(" SMS msg sent to: "),
                   MailMessage::addresses_text(ctx_.msg.to()), subject);
        c.logs.dial_text.add(QStringLiteral("SMTP msg# (asSMS): ") + QString::number(index));
        c.logs.dial_text.add(QStringLiteral("To : ") + s.sms_gateway);
        bump(s.SMScount);
    } else {
        c.logs.dial_text.add(r.error);
        ctx_.fail(QStringLiteral("SMS2"),
                  QStringLiteral("An attempt to send a message to SMTP server has failed - please "
                                 "check your server settings."),
                  QStringLiteral("Warning: Failed SMTP send [SMS2]"),
                  QStringLiteral("SMS--> SMTP error2 (send)[SMS2]"));
    }
    ctx_.connections.smtp().quit();
    ctx_.connections.smtp().close();
    ctx_.msg.Clear();
}

QString Delivery::expand_gateway_format(Gateway kind, const QString& data, const QString& number) {
    const Settings& s = ctx_.core.settings;
    const bool sms = kind == Gateway::Sms;
    if (!sms && s.fax_emailaspin) return {};
    QString& status = sms ? gateways.sms_status : gateways.fax_status;
    bool& configured = sms ? gateways.sms_configured : gateways.fax_configured;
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
    if (number == QLatin1String("statustest")) return {};
    const QChar data_letter = sms ? u'M' : u'S';
    const QString& v1 = sms ? s.sms_value1 : s.fax_value1;
    const QString& v2 = sms ? s.sms_value2 : s.fax_value2;
    const QString& v3 = sms ? s.sms_value3 : s.fax_value3;
    QString out;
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

void Delivery::test_gateways() {
    expand_gateway_format(Gateway::Sms, {}, QStringLiteral("statustest"));
    expand_gateway_format(Gateway::Fax, {}, QStringLiteral("statustest"));
}

} // namespace orv
