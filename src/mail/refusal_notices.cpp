#include "mail/refusal_notices.h"

#include "core/text.h"

namespace orv {

namespace {

// A server's reply or a foreign address on one line, of bounded length.
QString quoted(const QString& text) {
    return cut_foreign(one_line(text).simplified(), 1024);
}

QString id_text(const OutMsg& m) {
    return m.msgID > 0 ? QStringLiteral(" (ID# %1)").arg(m.msgID) : QString();
}

QString reply_name(const OutMsg& m) {
    return u'"' + quoted(m.subj) + u'"' + id_text(m);
}

QStringList refused_lines(const QList<RefusedRecipient>& refused) {
    QStringList out;
    for (const RefusedRecipient& x : refused)
        out << quoted(x.address) + QStringLiteral(": ") + quoted(x.reply);
    return out;
}

const QString kSendAgain =
    QStringLiteral("Please check the address; to send the reply to a corrected one, send me your "
                   "message again.");

} // namespace

QString Undeliverable::encode() const {
    QStringList lines;
    switch (kind) {
    case Kind::Recipients:
        lines << QStringLiteral("recipients");
        for (const RefusedRecipient& x : recipients)
            lines << QString::number(x.code) + u'\t' + one_line(x.address).remove(u'\t') + u'\t' +
                         one_line(x.reply).replace(u'\t', u' ');
        break;
    case Kind::Message:
        lines << QStringLiteral("message") << one_line(reply);
        break;
    case Kind::Size:
        lines << QStringLiteral("size") << QStringLiteral("%1\t%2").arg(bytes).arg(limit);
        break;
    }
    return lines.join(u'\n');
}

std::optional<Undeliverable> Undeliverable::decode(const QString& text) {
    const QStringList lines = text.split(u'\n');
    Undeliverable u;
    const QString& kind = lines.first();
    if (kind == QLatin1String("recipients")) {
        u.kind = Kind::Recipients;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].split(u'\t');
            bool ok = false;
            const int code = f.value(0).toInt(&ok);
            if (f.size() != 3 || !ok) return std::nullopt;
            u.recipients.append({f[1], code, f[2]});
        }
        if (u.recipients.isEmpty()) return std::nullopt;
    } else if (kind == QLatin1String("message") && lines.size() == 2) {
        u.kind = Kind::Message;
        u.reply = lines[1];
    } else if (kind == QLatin1String("size") && lines.size() == 2) {
        u.kind = Kind::Size;
        bool ok_b = false, ok_l = false;
        u.bytes = lines[1].section(u'\t', 0, 0).toLongLong(&ok_b);
        u.limit = lines[1].section(u'\t', 1, 1).toLongLong(&ok_l);
        if (!ok_b || !ok_l) return std::nullopt;
    } else {
        return std::nullopt;
    }
    return u;
}

QStringList Undeliverable::warnings(const OutMsg& reply) const {
    QStringList out;
    switch (kind) {
    case Kind::Recipients:
        for (const RefusedRecipient& x : recipients)
            out << QStringLiteral("Warning: SMTP recipient refused for good: %1 [SS5]")
                       .arg(quoted(x.address));
        break;
    case Kind::Message:
        out << QStringLiteral("Warning: SMTP server refused reply%1 for good: %2 [SS7]")
                   .arg(id_text(reply), quoted(this->reply));
        break;
    case Kind::Size:
        out << QStringLiteral("Warning: reply%1 has %2 bytes, more than the %3 the SMTP server "
                              "takes [SS7]")
                   .arg(id_text(reply))
                   .arg(bytes)
                   .arg(limit);
        break;
    }
    return out;
}

QString Undeliverable::summary() const {
    switch (kind) {
    case Kind::Recipients: {
        QStringList what;
        for (const RefusedRecipient& x : recipients)
            what << quoted(x.address) + QStringLiteral(" (") + quoted(x.reply) + u')';
        return QStringLiteral("every recipient refused for good: ") +
               what.join(QStringLiteral("; "));
    }
    case Kind::Message:
        return QStringLiteral("the SMTP server refused it for good: ") + quoted(reply);
    case Kind::Size:
        return QStringLiteral("it has %1 bytes, more than the %2 the SMTP server takes")
            .arg(bytes)
            .arg(limit);
    }
    return {};
}

QString undelivered_subject(const QString& agent, const OutMsg& reply) {
    return u'<' + agent + QStringLiteral("> Reply not delivered: ") + quoted(reply.subj);
}

QStringList undelivered_body(const QString& agent, const OutMsg& reply, const Undeliverable& why) {
    QStringList body = {QStringLiteral("Hello,")};
    const QString to = quoted(reply.msgto);
    switch (why.kind) {
    case Undeliverable::Kind::Recipients:
        body << QStringLiteral("My reply %1 could not go to %2, for good:")
                    .arg(reply_name(reply), why.recipients.size() == 1
                                                ? QStringLiteral("its recipient")
                                                : QStringLiteral("any of its recipients"))
             << refused_lines(why.recipients)
             << QStringLiteral("Nobody got it, and I will not try to send it again.") << kSendAgain;
        break;
    case Undeliverable::Kind::Message:
        body << QStringLiteral("The SMTP server refused my reply %1 to %2 for good:")
                    .arg(reply_name(reply), to)
             << quoted(why.reply)
             << QStringLiteral("Nobody got it, and I will not try to send it again.")
             << QStringLiteral("To send it after all, change what the server objects to and send "
                               "me your message again.");
        break;
    case Undeliverable::Kind::Size:
        body << QStringLiteral("My reply %1 to %2 has %3 bytes, more than the %4 bytes the SMTP "
                               "server takes, so I did not send it.")
                    .arg(reply_name(reply), to)
                    .arg(why.bytes)
                    .arg(why.limit)
             << QStringLiteral("Nobody got it, and I will not try to send it again.")
             << QStringLiteral("To send it after all, send me your message again with smaller or "
                               "fewer attachments.");
        break;
    }
    body << QStringLiteral("Regards,") << agent;
    return body;
}

QString not_all_subject(const QString& agent, const OutMsg& reply) {
    return u'<' + agent + QStringLiteral("> Reply not delivered to all: ") + quoted(reply.subj);
}

QStringList not_all_body(const QString& agent, const OutMsg& reply,
                         const QList<RefusedRecipient>& refused) {
    QStringList body = {QStringLiteral("Hello,"),
                        QStringLiteral("My reply %1 could not go to %2, for good:")
                            .arg(reply_name(reply),
                                 refused.size() == 1 ? QStringLiteral("one of its recipients")
                                                     : QStringLiteral("some of its recipients"))};
    body << refused_lines(refused)
         << QStringLiteral("It was sent to the other recipients; I will not try the refused ones "
                           "again.")
         << kSendAgain << QStringLiteral("Regards,") << agent;
    return body;
}

} // namespace orv
