// Outgoing delivery: the reply over SMTP, the fax and SMS gateways, the owner's status message.
#include "mail/mail_engine.h"

#include "core/clock.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace orv {

QString content_type_for(const QString& extension) {
    static const QHash<QString, QString> kTypes = [] {
        const std::initializer_list<std::pair<const char*, const char*>> rows = {
            {"text/html", ".html .htm"},
            {"text/plain", ".txt"},
            {"text/x-setext", ".etx"},
            {"text/tab-separated-values", ".tsv"},
            {"text/sgml", ".sgml"},
            {"text/x-speech", ".talk"},
            {"text/css", ".css"},
            {"application/dsssl", ".dsssl"},
            {"image/gif", ".gif"},
            {"image/x-xbitmap", ".xbm"},
            {"image/x-xpixmap", ".xpm"},
            {"image/x-png", ".pgn"},
            {"image/ief", ".ief"},
            {"image/jpeg", ".jpeg .jpg .jpe"},
            {"image/tiff", ".tiff .tif"},
            {"image/x-rgb", ".rgb"},
            {"image/g3fax", ".g3f"},
            {"image/x-xwindowdump", ".xwd"},
            {"image/x-pict", ".pict"},
            {"image/x-ms-bmp", ".bmp"},
            {"image/x-cmu-raster", ".ras"},
            {"image/x-photo-cd", ".pcd"},
            {"image/cgm", ".cgm"},
            {"image/x-cals", ".cal"},
            {"image/fif", ".fif"},
            {"image/x-mgx-dsf", ".dsf"},
            {"image/x-cmx", ".cmx"},
            {"image/wavelet", ".wi"},
            {"image/x-dwg", ".dwg"},
            {"image/x-dxf", ".dxf"},
            {"image/x-svf", ".svf"},
            {"audio/basic", ".snd .au .pcm"},
            {"audio/x-aiff", ".aif .aiff .aifc"},
            {"audio/x-wav", ".wav"},
            {"audio/x-mpeg", ".mpa .abs .mpega"},
            {"audio/x-mpeg-2", ".mp2a .mpa2"},
            {"audio/voxware", ".vox"},
            {"application/x-pn-realaudio", ".ra .ram"},
            {"application/ven.music-niff", ".niff"},
            {"x-music/x-pn-realaudio", ".midi"},
            {"video/mpeg", ".mpeg .mpg .mpe"},
            {"video/mpeg-2", ".mpv2 .mp2v"},
            {"video/quicktime", ".qt .mov"},
            {"video/x-msvideo", ".avi"},
            {"video/x-sgi-movie", ".sgi"},
            {"video/vdo", ".vdo"},
            {"video/vivo", ".viv"},
            {"application/postscript", ".ai .eps .ps"},
            {"application/rtf", ".rtf"},
            {"application/pdf", ".pdf"},
            {"application/zip", ".zip"},
            {"application/octet-stream", ".exe"},
            {"text/x-javascript", ".js .ls .mocha"},
            {"application/x-perl", ".pl"},
            {"application/mspowerpoint", ".ppz"},
            {"application/x-olescript", ".axs"},
            {"application/x-oleobject", ".ods"},
            {"application/ms-powerpoint", ".ppt"},
            {"model/vrml", ".wrl .vrml"},
            {"x-world/xvreaml", ".vrw"},
            {"application/x-p3d", ".p3d"},
            {"application/iges", ".igs"},
            {"drawing/x-dwf", ".dwf"},
        };
        QHash<QString, QString> t;
        for (const auto& [type, exts] : rows)
            for (const QString& e : QString::fromLatin1(exts).split(u' ')) t.insert(e, QString::fromLatin1(type));
        return t;
    }();
    return kTypes.value(extension.toLower(), QStringLiteral("application/octet-stream"));
}

void MailEngine::bump(QString& counter) { counter = QString::number(counter.toLongLong() + 1); }

void MailEngine::master_log(const QString& label, const QString& phrase, const QString& to,
                            const QString& subject) {
    core_.logs.Agent_log.add(label + QStringLiteral(" : ") + clock::date_now() + u'@' + clock::time_now() + phrase +
                             to + QStringLiteral(" Subject:") + subject);
}

void MailEngine::attach_files(OutMsg& m) {
    if (m.status != QLatin1String("send")) return;
    m.statusmsg += QStringLiteral("Attachments:");
    const QStringList slot_list = m.attach.split(u',');
    for (int i = 0; i < slot_list.size() && i < 9; ++i) {
        QString path = slot_list[i];
        path.replace(u'^', u' ');
        if (path.isEmpty()) continue;
        const QString ext = QFileInfo(path).suffix();
        const QString type = content_type_for(ext.isEmpty() ? QString() : u'.' + ext);
        if (!msg.add_attachment_file(path, type)) {
            // The customer would get the mail without the file and nobody would know.
            const QString line = QStringLiteral("Warning: Could not attach [%1] [SS3]").arg(path);
            core_.warn(line);
            core_.trace(line);
        }
        m.statusmsg += path;
    }
}

// SMTP setup and connect. A failure leaves the connection closed.
MailResult MailEngine::smtp_connect() {
    const Settings& s = core_.settings;
    if (connections_.smtp().connected()) return MailResult::success({});
    const MailServer server = resolve_server(mail_account(s, AccountOf::Smtp));
    const MailResult r = connections_.smtp().connect(server, s.SMTP_AuthType == 1 ? SmtpAuth::Login : SmtpAuth::None);
    if (!r.ok()) core_.logs.dial_text.add(r.error);
    return r;
}

void MailEngine::compose(const QString& subject, const QString& from, const QString& to) {
    msg.Clear();
    msg.set_subject(subject);
    const QList<MailAddress> sender = MailMessage::parse_addresses(from);
    if (!sender.isEmpty()) msg.set_from(sender.first());
    msg.set_to(MailMessage::parse_addresses(to));
    msg.set_priority(Priority(qBound(0, core_.settings.Ctrl_Priority, 4)));
    msg.set_receipt_recipient({}); // no receipt is ever asked for
}

MailResult MailEngine::send_built() {
    if (!connections_.smtp().connected()) return {MailStatus::NotConnected, {}, QStringLiteral("no SMTP connection")};
    SmtpEnvelope env;
    env.from = msg.from().address;
    env.to = msg.envelope_recipients();
    return connections_.smtp().send(env, msg.serialize());
}

namespace {

// A server reply on one line, for a log line or a sentence.
QString one_line(const QString& reply) { return QString(reply).replace(u'\n', u' ').simplified(); }

} // namespace

QString MailEngine::sender_refused_text(const MailResult& r) const {
    const Settings& s = core_.settings;
    const QString user = s.SMTP_AuthType == 1 && !s.SMTP_userID.isEmpty() ? s.SMTP_userID
                                                                           : QStringLiteral("a client that has not logged in");
    const QString from = msg.from().address.isEmpty() ? QStringLiteral("<>") : msg.from().address;
    // A 4xx is the server's "not now", not a rule about who may send as whom.
    if (!r.reply.startsWith(u'5'))
        return QStringLiteral("the SMTP server does not take mail from %1 for now: %2").arg(from, one_line(r.reply));
    return QStringLiteral("the SMTP server does not let %1 send as %2: %3").arg(user, from, one_line(r.reply));
}

void MailEngine::notice_refused(int index, const QList<RefusedRecipient>& refused, bool nobody_got_it) {
    Core& c = core_;
    const Settings& s = c.settings;
    const OutMsg& sent = outbox_.entries()[index];
    const QString owner = notice_address();
    bool owner_refused = false;
    for (const RefusedRecipient& x : refused) owner_refused = owner_refused || x.address.compare(owner, Qt::CaseInsensitive) == 0;
    if (owner.isEmpty() || owner_refused) {
        // The notice would be refused as well (or go nowhere); the warning log keeps the record.
        c.logs.dial_text.add(QStringLiteral("Note: the owner is not told: the notice address is empty or refused too"));
        return;
    }
    const QString subject = msg.subject();
    const QString id = sent.msgID > 0 ? QStringLiteral(" (ID# %1)").arg(sent.msgID) : QString();
    OutMsg m;
    m.status = QStringLiteral("owner_notice");
    m.sendwhen = QStringLiteral("now");
    m.dated = clock::short_date(clock::now()) + QStringLiteral(" @ ") + clock::long_time(clock::now());
    m.msgto = owner;
    m.msgfrom = s.me_email;
    m.subj = u'<' + s.agent_name + (nobody_got_it ? QStringLiteral("> Reply not delivered: ") : QStringLiteral("> Reply not delivered to all: ")) + subject;
    m.attach = QString(8, u',');
    QStringList body = {QStringLiteral("Hello,"),
                        QStringLiteral("The SMTP server refused %1 of my reply \"%2\"%3 for good:")
                            .arg(refused.size() == 1 ? QStringLiteral("one recipient") : QStringLiteral("these recipients"), subject, id)};
    for (const RefusedRecipient& x : refused) body << x.address + QStringLiteral(": ") + one_line(x.reply);
    body << (nobody_got_it ? QStringLiteral("Nobody got it, and I will not try to send it again.")
                           : QStringLiteral("It was sent to the other recipients; I will not try the refused ones again."))
         << QStringLiteral("Please check the address; to send the reply to a corrected one, send me your message again.")
         << QStringLiteral("Regards,") << s.agent_name;
    m.body = body.join(QStringLiteral("\r\n"));
    m.assistant = sent.assistant.isEmpty() ? s.agent_name : sent.assistant;
    outbox_.append(m);
}

MailEngine::Sent MailEngine::deliver_smtp(int index) {
    Core& c = core_;
    c.trace(QStringLiteral("send_smtp --> set_smtp"));
    c.trace(QStringLiteral("set_smtp --> send_smtp"));
    c.trace(QStringLiteral("NOTE: attempting SMTP Connect"));
    if (const MailResult cr = smtp_connect(); !cr.ok()) {
        fail(QStringLiteral("SS1"),
             QStringLiteral("An attempt to connect to SMTP server has failed - please check your server settings."),
             QStringLiteral("Warning: Failed SMTP connection [SS1]"),
             QStringLiteral("SS--> SMTP error1 (connect)[Exit] [SS1]"), cr.error);
        connections_.smtp().close();
        return Sent::No;
    }
    c.ui->show_mail_icon(UiPort::MailIcon::Send);
    c.ui->set_status_note(QStringLiteral("sending reply ") + QString::number(index));
    c.trace(QStringLiteral("NOTE: attempting SMTP send"));
    const MailResult r = send_built();
    const QList<RefusedRecipient> refused = connections_.smtp().refused();
    const bool for_good = !refused.isEmpty() && std::all_of(refused.begin(), refused.end(),
                                                            [](const RefusedRecipient& x) { return x.permanent(); });
    if (r.status == MailStatus::SenderRefused) {
        const QString why = sender_refused_text(r);
        c.logs.dial_text.add(why);
        c.ui->set_status_text(why);
        fail(QStringLiteral("SS4"),
             u'T' + why.mid(1) +
                 QStringLiteral(". The SMTP account on the server panel must be allowed to send as the reply address."),
             QStringLiteral("Warning: ") + why + QStringLiteral(" [SS4]"),
             QStringLiteral("SS--> SMTP error4 (sender refused)[Exit] [SS4]"), why);
        return Sent::No;
    }
    if (!r.ok() && !(r.status == MailStatus::RecipientRefused && for_good)) {
        c.logs.dial_text.add(r.error);
        fail(QStringLiteral("SS2"),
             QStringLiteral("An attempt to send a message to SMTP server has failed - please check your server settings."),
             QStringLiteral("Warning: Failed SMTP send [SS2]"), QStringLiteral("SS--> SMTP error2 (send)[Exit] [SS2]"),
             r.error);
        return Sent::No;
    }
    const QString to = MailMessage::addresses_text(msg.to());
    if (r.ok()) {
        master_log(outbox_.entries()[index].assistant, QStringLiteral(" reply sent to: "), to, msg.subject());
        c.logs.dial_text.add(QStringLiteral("SMTP msg#: ") + QString::number(index));
        c.logs.dial_text.add(QStringLiteral("To: ") + to);
    }
    if (refused.isEmpty()) return Sent::Yes;
    // Refused for good: trying again would be refused again, so the owner hears of it instead.
    for (const RefusedRecipient& x : refused) {
        const QString line = QStringLiteral("Warning: SMTP recipient refused for good: %1 [SS5]").arg(x.address);
        c.logs.dial_text.add(QStringLiteral("SMTP msg#: %1 refused for good: %2 (%3)").arg(index).arg(x.address, one_line(x.reply)));
        c.warn(line);
        c.trace(line);
    }
    c.logs.save_debug_trace();
    notice_refused(index, refused, !r.ok());
    return r.ok() ? Sent::Yes : Sent::Refused;
}

void MailEngine::deliver_fax(int index) {
    Core& c = core_;
    Settings& s = c.settings;
    const OutMsg& m = outbox_.entries()[index];
    c.trace(QStringLiteral("#--> SF [begin]"));
    QString to = s.Fax_gateway;
    if (s.fax_emailaspin) {
        if (!s.Fax_gateway.startsWith(u'@')) s.Fax_gateway.prepend(u'@');
        to = m.fax_to + s.Fax_gateway;
    } else {
        const QString subject = expand_gateway_format(Gateway::Fax, m.subj, m.fax_to);
        if (subject == QLatin1String("error")) return;
        msg.set_subject(subject);
    }
    msg.set_to(MailMessage::parse_addresses(to));
    msg.set_cc({});
    msg.set_bcc({});
    const MailResult r = send_built();
    if (!r.ok()) {
        c.logs.dial_text.add(r.error);
        fail(QStringLiteral("SF1"),
             QStringLiteral("An attempt to send a message to SMTP server has failed - please check your server settings."),
             QStringLiteral("Warning: Failed SMTP connection [SF1]"), QStringLiteral("SF--> SMTP error1 (send)[Exit][SF1]"));
        return;
    }
    master_log(s.agent_name, QStringLiteral(" Fax sent to: "), MailMessage::addresses_text(msg.to()), msg.subject());
    c.logs.dial_text.add(QStringLiteral("SMTP msg# (asFAX): ") + QString::number(index));
    c.logs.dial_text.add(QStringLiteral("To : ") + s.Fax_gateway);
    bump(s.faxcount);
    c.trace(s.fax_emailaspin ? QStringLiteral("#<-- SF [end] mode is (emailaspin)") : QStringLiteral("#--> SF [end]"));
}

void MailEngine::send_status_message(int index) {
    Core& c = core_;
    const Settings& s = c.settings;
    const OutMsg& m = outbox_.entries()[index];
    const QString to = s.Ctrl_sms && !s.me_sms.isEmpty() ? s.me_sms : notice_address();
    compose(u'<' + s.agent_name + QStringLiteral("> Message Sent to ") + m.msgto, m.msgfrom, to);
    msg.set_header("Auto-Submitted", QStringLiteral("auto-generated"));
    if (!smtp_connect().ok()) {
        fail(QStringLiteral("SStat1"),
             QStringLiteral("An attempt to connect to SMTP server has failed - please check your server settings."),
             QStringLiteral("Warning: Failed SMTP connection [SStat1]"),
             QStringLiteral("SStat--> SMTP error1 (connect)[SStat1]"));
        msg.Clear();
        return;
    }
    c.ui->show_mail_icon(UiPort::MailIcon::Send);
    c.ui->set_status_note(QStringLiteral("sending statmsg"));
    const MailResult r = send_built();
    if (r.ok()) {
        const QString list = MailMessage::addresses_text(msg.to());
        master_log(s.agent_name, QStringLiteral(" StatusMsg sent to: "), list, msg.subject());
        c.logs.dial_text.add(QStringLiteral("SMTP statmsg"));
        c.logs.dial_text.add(QStringLiteral("To: ") + list);
    } else {
        // Reported and left: the reply itself went out, and the pass must go on to commit it.
        c.logs.dial_text.add(r.error);
        fail(QStringLiteral("SStat2"),
             QStringLiteral("An attempt to send a message to SMTP server has failed - please check your server settings."),
             QStringLiteral("Warning: Failed SMTP send [SStat2]"), QStringLiteral("SStat--> SMTP error2 (send)[SStat2]"));
    }
    connections_.smtp().quit();
    connections_.smtp().close();
    msg.Clear();
}

void MailEngine::deliver_sms(int index) {
    Core& c = core_;
    Settings& s = c.settings;
    const OutMsg& m = outbox_.entries()[index];
    if (!m.errors.isEmpty()) return;
    const QString subject = expand_gateway_format(Gateway::Sms, m.sms_text, m.sms_to);
    compose(subject, m.msgfrom, s.sms_gateway);
    if (subject == QLatin1String("error")) {
        msg.Clear();
        return;
    }
    if (!smtp_connect().ok()) {
        // Reported and left: the reply itself went out, and the pass must go on to commit it.
        fail(QStringLiteral("SMS1"),
             QStringLiteral("An attempt to connect to SMTP server has failed - please check your server settings."),
             QStringLiteral("Warning: Failed SMTP connection [SMS1]"), QStringLiteral("SMS--> SMTP error1 (connect)[SMS1]"));
        msg.Clear();
        return;
    }
    c.ui->show_mail_icon(UiPort::MailIcon::Send);
    c.ui->set_status_note(QStringLiteral("sending SMS"));
    const MailResult r = send_built();
    if (r.ok()) {
        master_log(s.agent_name, QStringLiteral(" SMS msg sent to: "), MailMessage::addresses_text(msg.to()), subject);
        c.logs.dial_text.add(QStringLiteral("SMTP msg# (asSMS): ") + QString::number(index));
        c.logs.dial_text.add(QStringLiteral("To : ") + s.sms_gateway);
        bump(s.SMScount);
    } else {
        c.logs.dial_text.add(r.error);
        fail(QStringLiteral("SMS2"),
             QStringLiteral("An attempt to send a message to SMTP server has failed - please check your server settings."),
             QStringLiteral("Warning: Failed SMTP send [SMS2]"), QStringLiteral("SMS--> SMTP error2 (send)[SMS2]"));
    }
    connections_.smtp().quit();
    connections_.smtp().close();
    msg.Clear();
}

QString MailEngine::expand_gateway_format(Gateway kind, const QString& data, const QString& number) {
    const Settings& s = core_.settings;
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
        emit events.gateway_state_changed();
        return QStringLiteral("error");
    }
    status = QStringLiteral("On");
    configured = true;
    emit events.gateway_state_changed();
    if (number == QLatin1String("statustest")) return {};
    const QChar data_letter = sms ? u'M' : u'S';
    const QString& v1 = sms ? s.sms_value1 : s.fax_value1;
    const QString& v2 = sms ? s.sms_value2 : s.fax_value2;
    const QString& v3 = sms ? s.sms_value3 : s.fax_value3;
    QString out;
    for (const QChar ch : format) {
        if (ch == u'_') out += u' ';
        else if (ch == u'#') out += number;
        else if (ch == u'P') out += pin;
        else if (ch == data_letter) out += data;
        else if (ch == u'1') out += v1;
        else if (ch == u'2') out += v2;
        else if (ch == u'3') out += v3;
        else out += ch;
    }
    return out;
}

void MailEngine::test_gateways() {
    expand_gateway_format(Gateway::Sms, {}, QStringLiteral("statustest"));
    expand_gateway_format(Gateway::Fax, {}, QStringLiteral("statustest"));
}

} // namespace orv
