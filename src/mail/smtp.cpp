/*
 * Speaks the client side of SMTP over a ByteStream: it connects, greets, turns on TLS when asked,
 * logs in and then hands over messages. Commands go through exchange, which records them, writes
 * them and has read_reply gather the answer; an ok result there means just that a well-formed
 * reply came, so callers go on to check its code. The extensions found by greet steer STARTTLS,
 * the login and the size check. connect has to succeed before send or try_sender can reach the
 * server. A broken dialogue closes the stream at once, while a refusal during connect is followed
 * by QUIT.
 */
#include "mail/smtp.h"

#include <QHostInfo>
#include <QRegularExpression>

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>

namespace orv {

namespace {

// A reply longer than this is a broken or hostile server, not a list of extensions.
constexpr int kMaxReplyLines = 1000;

// NUL counts too: AUTH PLAIN separates its fields with it, so one inside the user name would shift
// where the password begins. In the EHLO name a line break would start a second command.
bool holds_line_break(const QString& s) {
    return s.contains(QChar('\r')) || s.contains(QChar('\n')) || s.contains(QChar(0));
}

// Two or more labels of letters, digits and inner hyphens, the last one not all digits, and not
// one of the names every unconfigured machine has.
bool fully_qualified(const QString& name) {
    // A label has at most 63 characters: one, up to 61 inner ones, and one more.
    // "mail.example.org" fits; "mail" does not, because at least one label must be followed by a
    // dot.
    static const QRegularExpression form(
        QStringLiteral("^([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z0-9]([A-Za-z0-9-]{"
                       "0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression numeric_tld(QStringLiteral("\\.[0-9]+$"));
    if (name.size() > 253 || !form.match(name).hasMatch() || numeric_tld.match(name).hasMatch())
        return false;
    const QString lower = name.toLower();
    return lower != QLatin1String("localhost.localdomain") &&
           !lower.endsWith(QLatin1String(".localhost")) &&
           !lower.endsWith(QLatin1String(".localdomain"));
}

// The address inside "Name <address>", or the text itself; nullopt, with `why` set, when it
// could smuggle a second command or parameter into the envelope line.
std::optional<QString> bare_address(const QString& entry, QString* why = nullptr) {
    QString a = entry.trimmed();
    const qsizetype open = a.lastIndexOf('<');
    if (open >= 0 && a.endsWith('>')) a = a.mid(open + 1, a.size() - open - 2).trimmed();
    const auto refuse = [why](const char* because) {
        if (why) *why = QLatin1String(because);
        return std::nullopt;
    };
    if (a.isEmpty()) return refuse("not an e-mail address: it is empty");
    for (QChar c : a) {
        if (c == '\r' || c == '\n' || c.unicode() == 0)
            return refuse("not an e-mail address: it holds a line break");
        // Characters above 0x7f pass; they go out as UTF-8 when the command is written.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return refuse("not an e-mail address: it holds a blank or a control character");
        if (c == '<' || c == '>') return refuse("not an e-mail address: it holds \"<\" or \">\"");
    }
    return a;
}

// read_reply joins the lines of a long reply with line feeds; this makes one line of it for an
// error text.
QString flat(const QString& reply) {
    return QString(reply).replace(u'\n', u' ');
}

// The message's lines, split at CR LF, a lone LF or a lone CR; a final line end adds no line.
QList<QByteArray> message_lines(const QByteArray& message) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = message.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = message.at(i);
        if (c != '\r' && c != '\n') continue;
        lines.append(message.mid(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line after each
        // real one. "a\n\nb" still gives three lines, the middle one empty.
        if (c == '\r' && i + 1 < n && message.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    // Whatever follows the last line end. After "a\r\n" start equals n, so no empty line is added.
    if (start < n) lines.append(message.mid(start));
    return lines;
}

} // namespace

QString ehlo_argument(const QString& machine_name, const QHostAddress& local) {
    QString name = machine_name.trimmed();
    // "mail.example.org." is a valid way to write a full name, but the empty label after the last
    // dot would fail the check.
    if (name.endsWith(u'.')) name.chop(1);
    if (fully_qualified(name)) return name;
    bool v4 = false;
    const quint32 ipv4 = local.toIPv4Address(&v4); // an IPv4-mapped IPv6 address too
    if (v4) return u'[' + QHostAddress(ipv4).toString() + u']';
    if (local.protocol() == QAbstractSocket::IPv6Protocol) {
        QHostAddress bare = local;
        bare.setScopeId({}); // "%eth0" means nothing to the server
        return QStringLiteral("[IPv6:") + bare.toString() + u']';
    }
    return QStringLiteral("localhost"); // a stream that cannot tell its address
}

QString machine_name() {
    // Worked out at the first call and kept for the life of the process: the lookup below may wait
    // for DNS, and a later change of the host name is not noticed.
    static const QString name = [] {
        const QString host = QHostInfo::localHostName();
        if (host.contains(u'.')) return host;
        // What "hostname -f" gives: the canonical name of the host name (/etc/hosts, DNS).
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_flags = AI_CANONNAME;
        addrinfo* found = nullptr;
        QString canonical;
        if (getaddrinfo(host.toLocal8Bit().constData(), nullptr, &hints, &found) == 0 && found) {
            // The name belongs to the list that getaddrinfo allocated, so it is copied before the
            // list is freed.
            if (found->ai_canonname) canonical = QString::fromLocal8Bit(found->ai_canonname);
            freeaddrinfo(found);
        }
        // A failed lookup or a canonical name without a dot gives the short host name back;
        // ehlo_argument then turns to the address.
        return canonical.contains(u'.') ? canonical : host;
    }();
    return name;
}

SmtpClient::SmtpClient(ByteStream& stream) : stream_(stream) {}

// For a dialogue that can't go on, so no QUIT is tried. Callers build the result as the argument,
// which means stream_failure has read the stream's error before close runs.
MailResult SmtpClient::fail_closed(MailResult result) {
    close();
    return result;
}

// For a server that still answers but has refused a step. The outcome of the QUIT is dropped on
// purpose; should it fail, exchange has closed the stream already and the close below runs a
// second time.
MailResult SmtpClient::end_session(MailResult result) {
    if (stream_.is_open()) {
        // The refusal is what the caller must see, not the farewell.
        const QString reply = last_reply_;
        Reply farewell;
        exchange("QUIT", QStringLiteral("QUIT"), farewell);
        last_reply_ = reply;
    }
    close();
    return result;
}

// The extensions stay as the last greeting left them, so size_limit still answers for the old
// session until greet runs again.
void SmtpClient::close() {
    stream_.close();
    connected_ = false;
}

// Reads one whole reply. "250-mail", "250-SIZE 1000", "250 STARTTLS" gives code 250 and a text of
// three lines joined by line feeds. The code is that of the final line, and a 5xx reply is a
// success here too. On failure `reply` is left untouched and the stream is closed.
MailResult SmtpClient::read_reply(const QString& during, Reply& reply) {
    // "250-" goes on, "250 " or a bare "250" ends the reply; codes run from 200 to 599.
    const auto code_of = [](const QByteArray& b) {
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        if (b.size() < 3 || b[0] < '2' || b[0] > '5' || !digit(b[1]) || !digit(b[2])) return 0;
        // A fourth character other than a blank or a hyphen, as in "2500 x", makes the line no
        // reply at all.
        if (b.size() > 3 && b[3] != ' ' && b[3] != '-') return 0;
        return (b[0] - '0') * 100 + (b[1] - '0') * 10 + (b[2] - '0');
    };
    for (int n = 1;; ++n) {
        const std::optional<QByteArray> raw = stream_.read_line();
        if (!raw) return fail_closed(stream_failure(stream_, during));
        const QString line = QString::fromUtf8(*raw);
        // The first line replaces the previous reply. Until it arrives, last_reply_ still holds
        // the answer to the command before.
        if (n == 1)
            last_reply_ = line;
        else
            last_reply_ += u'\n' + line;
        const int code = code_of(*raw);
        if (code == 0 || n > kMaxReplyLines)
            return fail_closed(
                {MailStatus::BadReply, last_reply_,
                 during + QStringLiteral(": reply not understood: \"") + line + '"'});
        // The size is tested first, as a bare "250" has no character at index 3.
        if (raw->size() == 3 || raw->at(3) == ' ') {
            reply.code = code;
            reply.text = last_reply_;
            return MailResult::success(last_reply_);
        }
    }
}

// `line` goes to the server and `record` to the log of what was sent; they differ where a secret
// has to be masked. The record is added before the write, so a command that could not be written
// is logged as well.
MailResult SmtpClient::exchange(const QByteArray& line, const QString& record, Reply& reply) {
    sent_.append(record);
    // The first word names the step in error texts: "MAIL FROM:<...>" gives "MAIL". It comes from
    // the record, not from the line, which keeps a password out of the message.
    const QString during = record.section(' ', 0, 0);
    if (!stream_.write_line(line)) return fail_closed(stream_failure(stream_, during));
    return read_reply(during, reply);
}

namespace {

MailResult refusal(MailStatus status, const QString& what, const QString& reply) {
    return {status, reply, what + QStringLiteral(": ") + reply};
}

} // namespace

MailResult SmtpClient::greet() {
    // What an earlier greeting announced must not survive, neither across STARTTLS nor when the
    // server knows just HELO and announces nothing.
    extensions_.clear();
    Reply reply;
    const QByteArray name = helo_used_.toUtf8();
    MailResult r = exchange("EHLO " + name, QStringLiteral("EHLO ") + helo_used_, reply);
    if (!r.ok()) return r;
    if (reply.code == 250) {
        const QStringList lines = reply.text.split('\n');
        // The first line holds the server's name and greeting, not an extension.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // "250-AUTH plain LOGIN" loses its first four characters and gives AUTH, PLAIN, LOGIN.
            // Splitting an empty text still gives one empty word, so takeFirst has something to
            // take even for a bare "250".
            QStringList words = lines[i].mid(4).simplified().toUpper().split(' ');
            QString keyword = words.takeFirst();
            // Some servers still announce "AUTH=LOGIN" from before the extension was settled.
            if (keyword.startsWith(QLatin1String("AUTH="))) {
                // "AUTH=LOGIN PLAIN" becomes the keyword AUTH with the words LOGIN and PLAIN.
                words.prepend(keyword.mid(5));
                keyword = QStringLiteral("AUTH");
            }
            // Adding rather than assigning joins the two spellings of AUTH when a server sends
            // both. A keyword without parameters gets an entry with an empty list, which is how
            // STARTTLS is found later.
            extensions_[keyword] += words;
        }
        return r;
    }
    // A 4xx such as 421 is about the server's state, not about an unknown command, so HELO would
    // not help. From 500 on the older greeting is tried.
    if (reply.code < 500)
        return end_session(refusal(MailStatus::Rejected, "EHLO refused", reply.text));
    r = exchange("HELO " + name, QStringLiteral("HELO ") + helo_used_, reply);
    if (!r.ok()) return r;
    if (reply.code != 250)
        return end_session(refusal(MailStatus::Rejected, "HELO refused", reply.text));
    return r;
}

namespace {

// A refusal of the command's form rather than of the login: the server wants the exchange
// without an initial response (RFC 4954 4).
bool form_refused(int code) {
    return code == 500 || code == 501 || code == 504;
}

// A LOGIN challenge that asks for the user name (some servers ignore an initial response).
bool asks_for_user(const QString& reply) {
    // The first four characters are the code and its separator; the rest is base64. Comparing in
    // lower case and by the beginning takes both "Username:" and "User Name".
    const QByteArray challenge = QByteArray::fromBase64(reply.mid(4).trimmed().toLatin1());
    return challenge.toLower().startsWith("user");
}

} // namespace

// PLAIN is preferred, LOGIN is the second choice. Whichever path runs, `reply` ends as the
// server's last word, and nothing but 235 counts as logged in.
MailResult SmtpClient::authenticate(const MailServer& server) {
    const QStringList mechanisms = extensions_.value(QStringLiteral("AUTH"));
    const QByteArray user = server.user.toUtf8().toBase64();
    const QByteArray password = server.password.toUtf8().toBase64();
    const QString mask = QLatin1String(kMask);
    Reply reply;
    MailResult r;
    // The credentials go with the command, which saves the round trips of the challenges.
    if (mechanisms.contains(QLatin1String("PLAIN"))) {
        // An empty authorization identity, then the user and the password, each after a NUL. "ann"
        // with "pw" makes 7 bytes, 12 characters in base64.
        const QByteArray token = (QByteArray(1, '\0') + server.user.toUtf8() + QByteArray(1, '\0') +
                                  server.password.toUtf8())
                                     .toBase64();
        r = exchange("AUTH PLAIN " + token, QStringLiteral("AUTH PLAIN ") + mask, reply);
        if (r.ok() && form_refused(reply.code))
            r = exchange("AUTH PLAIN", QStringLiteral("AUTH PLAIN"), reply);
        // A 334 comes either after the bare command or from a server that ignored the initial
        // response; in both cases it now wants the token.
        if (r.ok() && reply.code == 334) r = exchange(token, mask, reply);
    } else if (mechanisms.contains(QLatin1String("LOGIN"))) {
        const QString shown = QString::fromLatin1(user);
        r = exchange("AUTH LOGIN " + user, QStringLiteral("AUTH LOGIN ") + shown, reply);
        if (r.ok() && form_refused(reply.code)) {
            r = exchange("AUTH LOGIN", QStringLiteral("AUTH LOGIN"), reply);
            if (r.ok() && reply.code == 334) r = exchange(user, shown, reply);
        } else if (r.ok() && reply.code == 334 && asks_for_user(reply.text)) {
            // Needed when the server passed over the name sent with the command. If its challenge
            // does not ask for the user, the name was taken and the password follows directly.
            r = exchange(user, shown, reply);
        }
        if (r.ok() && reply.code == 334) r = exchange(password, mask, reply);
    } else {
        // The session ends rather than going on without a login the caller asked for.
        return end_session({MailStatus::AuthUnsupported,
                            {},
                            mechanisms.isEmpty()
                                ? QStringLiteral("the server offers no authentication")
                                : QStringLiteral("the server offers neither AUTH LOGIN nor AUTH "
                                                 "PLAIN, only ") +
                                      mechanisms.join(' ')});
    }
    if (!r.ok()) return r;
    if (reply.code != 235)
        return end_session(refusal(MailStatus::AuthFailed, "login refused", reply.text));
    return r;
}

// Takes the session from nothing to ready for mail: stream, greeting, EHLO, STARTTLS if chosen,
// login if asked. connected_ turns true after the last of these, and a failure at any step from
// opening the stream on leaves it closed.
MailResult SmtpClient::connect(const MailServer& server, SmtpAuth auth) {
    // `server` is not compared with the one in use: to change servers or the login, close the
    // session first.
    if (connected()) return MailResult::success(last_reply_);
    connected_ = false;
    refused_.clear();
    if (holds_line_break(server.user) || holds_line_break(server.password) ||
        holds_line_break(helo_name_))
        return {MailStatus::BadArgument,
                {},
                QStringLiteral("the user name, password or EHLO name holds a line break")};
    if (server.host.isEmpty())
        return {MailStatus::BadArgument, {}, QStringLiteral("no SMTP server host")};

    // The stream's own text names the server and the step.
    if (!stream_.connect(server.host, server.port, server.security))
        return fail_closed(stream_failure(stream_, {}));
    Reply reply;
    greeting_.clear();
    MailResult r = read_reply(QStringLiteral("greeting"), reply);
    greeting_ = reply.text;
    if (!r.ok()) return r;
    if (reply.code != 220)
        return end_session(refusal(MailStatus::Rejected, "greeting", reply.text));
    // Chosen after connecting, because the local address is known only then. It is kept so that
    // the EHLO after STARTTLS and a fallback to HELO give the same name.
    helo_used_ =
        helo_name_.isEmpty() ? ehlo_argument(machine_name(), stream_.local_address()) : helo_name_;
    r = greet();
    if (!r.ok()) return r;

    if (server.security == Security::StartTls) {
        // There is no falling back to an unencrypted session: the connection ends here, before a
        // login could send the password in the clear.
        if (!extensions_.contains(QStringLiteral("STARTTLS")))
            return end_session(
                {MailStatus::StartTlsMissing,
                 {},
                 QStringLiteral("STARTTLS chosen, but the server does not offer it")});
        r = exchange("STARTTLS", QStringLiteral("STARTTLS"), reply);
        if (!r.ok()) return r;
        if (reply.code != 220)
            return end_session(
                refusal(MailStatus::StartTlsMissing, "the server refused STARTTLS", reply.text));
        if (!stream_.start_tls()) return fail_closed(stream_failure(stream_, "STARTTLS"));
        // RFC 3207: what the server said before TLS is void; ask again.
        r = greet();
        if (!r.ok()) return r;
    }
    // Comes after STARTTLS so that the credentials travel encrypted, and so that the mechanisms
    // are those the server announced under TLS.
    if (auth == SmtpAuth::Login) {
        r = authenticate(server);
        if (!r.ok()) return r;
    }
    connected_ = true;
    return r;
}

// Drops the open mail transaction and keeps the session. Rejected means the server answered but
// refused; the connection still stands, and the callers treat that differently from a broken
// stream.
MailResult SmtpClient::reset() {
    Reply reply;
    MailResult r = exchange("RSET", QStringLiteral("RSET"), reply);
    if (r.ok() && reply.code != 250)
        return refusal(MailStatus::Rejected, "RSET refused", reply.text);
    return r;
}

// 0 means no known limit: SIZE not announced, without a number, not readable as one, or announced
// as 0. "SIZE 1000" gives 1000.
qint64 SmtpClient::size_limit() const {
    const auto it = extensions_.constFind(QStringLiteral("SIZE"));
    if (it == extensions_.constEnd() || it->isEmpty()) return 0;
    bool ok = false;
    const qint64 n = it->first().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

// Sends one message to all usable recipients in one transaction. Addresses are checked before the
// connection, so a bad sender or an empty list is reported even while disconnected. Success can
// still leave entries in refused_, which the caller has to look at.
MailResult SmtpClient::send(const SmtpEnvelope& envelope, const QByteArray& message) {
    refused_.clear();
    last_bytes_ = 0;
    const std::optional<QString> from = bare_address(envelope.from);
    // An empty sender is allowed and goes out as "MAIL FROM:<>", the form used for mail that must
    // not bounce. "Ann <>" is refused, since the entry itself is not empty.
    if (!from && !envelope.from.trimmed().isEmpty())
        return {
            MailStatus::BadArgument,
            {},
            QStringLiteral("sender address not usable: \"%1\"").arg(envelope.from.simplified())};
    const QString sender = from.value_or(QString());
    QStringList recipients;
    for (const QStringList* list : {&envelope.to, &envelope.cc, &envelope.bcc}) {
        for (const QString& entry : *list) {
            if (entry.trimmed().isEmpty()) continue;
            QString why;
            const std::optional<QString> a = bare_address(entry, &why);
            if (!a) {
                // Never given to the server: it is refused here, for good, and the others go on.
                const QString shown = entry.simplified();
                // The same unusable entry in two lists is told once. Code 0 marks a refusal made
                // here, without any reply from the server.
                if (std::none_of(refused_.begin(), refused_.end(),
                                 [&](const RefusedRecipient& x) { return x.address == shown; }))
                    refused_.append({shown, 0, why});
                continue;
            }
            // One RCPT per address, or some servers deliver twice.
            if (!recipients.contains(*a, Qt::CaseInsensitive)) recipients.append(*a);
        }
    }
    const auto listing = [this](bool for_good) {
        QStringList what;
        for (const RefusedRecipient& x : refused_)
            if (x.permanent() == for_good) what.append(x.address + " (" + flat(x.reply) + ")");
        return what.join(QStringLiteral("; "));
    };
    if (recipients.isEmpty()) {
        // Tells an empty list from one in which no entry was usable; the second is a refusal with
        // reasons to show.
        if (refused_.isEmpty())
            return {MailStatus::BadArgument, {}, QStringLiteral("no recipient")};
        return {MailStatus::RecipientRefused,
                {},
                QStringLiteral("every recipient refused: ") + listing(true)};
    }
    if (!connected()) return {MailStatus::NotConnected, {}, QStringLiteral("MAIL: not connected")};

    const QList<QByteArray> lines = message_lines(message);
    // RFC 1870: CR LF pairs count, the dots added for transparency do not.
    qint64 bytes = 0;
    // The lines "Hi" and ".x" count 2 + 2 and 2 + 2, so 8 bytes, although the second goes out as
    // "..x".
    for (const QByteArray& line : lines)
        bytes += line.size() + 2;
    last_bytes_ = bytes;
    const qint64 limit = size_limit();
    // A message of exactly the limit passes. No transaction is open yet, so the session can be
    // used again without RSET.
    if (limit > 0 && bytes > limit)
        return {MailStatus::TooLarge,
                {},
                QStringLiteral("the message has %1 bytes, more than the %2 the SMTP server takes")
                    .arg(bytes)
                    .arg(limit)};

    Reply reply;
    // The parameter is added just for a server that announced SIZE; another could refuse the
    // command over it.
    const QString mail =
        QStringLiteral("MAIL FROM:<%1>").arg(sender) + (extensions_.contains(QStringLiteral("SIZE"))
                                                            ? QStringLiteral(" SIZE=%1").arg(bytes)
                                                            : QString());
    MailResult r = exchange(mail.toUtf8(), mail, reply);
    if (!r.ok()) return r;
    const auto refused_message = [](const Reply& rp, Refusal meaning, const char* what) {
        return MailResult{meaning == Refusal::Message ? MailStatus::MessageRefused
                                                      : MailStatus::Rejected,
                          rp.text, QLatin1String(what) + QStringLiteral(": ") + flat(rp.text)};
    };
    const auto refused_sender = [&sender](const QString& text) {
        return MailResult{MailStatus::SenderRefused, text,
                          QStringLiteral("sender <%1> refused: %2").arg(sender, flat(text))};
    };
    // A refused MAIL opens no transaction, so no RSET is needed before returning.
    if (reply.code != 250) {
        const Refusal meaning = refusal_meaning(SmtpStep::MailFrom, reply.text);
        if (meaning == Refusal::Sender) return refused_sender(reply.text);
        return refused_message(reply, meaning, "message refused");
    }

    int accepted = 0;
    // Goes on after a refusal, so that refused_ lists all of them and the decision below sees the
    // whole picture.
    for (const QString& a : recipients) {
        const QString rcpt = QStringLiteral("RCPT TO:<%1>").arg(a);
        r = exchange(rcpt.toUtf8(), rcpt, reply);
        if (!r.ok()) return r;
        // 251 says the server will forward the mail, so that recipient is taken as well.
        if (reply.code == 250 || reply.code == 251)
            ++accepted;
        else
            refused_.append({a, reply.code, reply.text});
    }
    // The result points into refused_, so it holds as long as nothing is added to the list;
    // nothing is from here on.
    const auto first_with = [this](auto pred) -> const RefusedRecipient* {
        for (const RefusedRecipient& x : refused_)
            if (pred(x)) return &x;
        return nullptr;
    };
    const RefusedRecipient* of_sender =
        first_with([](const RefusedRecipient& x) { return x.meaning() == Refusal::Sender; });
    const RefusedRecipient* of_message = first_with([](const RefusedRecipient& x) {
        return x.meaning() == Refusal::Message || x.meaning() == Refusal::MessageForNow;
    });
    const RefusedRecipient* for_now = first_with(
        [](const RefusedRecipient& x) { return x.meaning() == Refusal::RecipientForNow; });
    // A recipient refused for now sends nothing: the whole message goes at a later try, and
    // those who took it now would get it twice. A refusal of the sender or of the message holds
    // for every recipient, whatever the others said.
    if (of_sender || of_message || for_now || accepted == 0) {
        // Skips entries with code 0, which have no server reply to pass on.
        const RefusedRecipient* told = first_with([](const RefusedRecipient& x) { return x.code; });
        MailResult out;
        if (of_sender)
            out = refused_sender(of_sender->reply);
        else if (of_message)
            out = refused_message({of_message->code, of_message->reply}, of_message->meaning(),
                                  "message refused");
        else if (for_now)
            out = {MailStatus::RecipientRefused, for_now->reply,
                   QStringLiteral("recipient refused for now: ") + listing(false) +
                       (first_with([](const RefusedRecipient& x) { return x.permanent(); })
                            ? QStringLiteral("; refused for good: ") + listing(true)
                            : QString())};
        else
            out = {MailStatus::RecipientRefused, told ? told->reply : QString(),
                   QStringLiteral("every recipient refused: ") + listing(true)};
        // Recipients may have been accepted, so the transaction is still open and would spoil the
        // next MAIL. If the connection breaks here, that failure is returned in place of the
        // refusal, since the caller needs a new session.
        const MailResult rs = reset();
        if (rs.status != MailStatus::Ok && rs.status != MailStatus::Rejected) return rs;
        return out;
    }

    // At least one recipient was taken. With one accepted and another refused for good the mail
    // still goes, and the refused one stays in refused_.
    r = exchange("DATA", QStringLiteral("DATA"), reply);
    if (!r.ok()) return r;
    if (reply.code != 354) {
        const Refusal meaning = refusal_meaning(SmtpStep::Data, reply.text);
        const MailResult refused = meaning == Refusal::Sender
                                       ? refused_sender(reply.text)
                                       : refused_message(reply, meaning, "DATA refused");
        const MailResult rs = reset();
        return rs.status == MailStatus::Ok || rs.status == MailStatus::Rejected ? refused : rs;
    }
    for (const QByteArray& line : lines) {
        // RFC 5321 4.5.2: a leading dot is doubled so no line can end the data early.
        const bool ok =
            line.startsWith('.') ? stream_.write_line('.' + line) : stream_.write_line(line);
        // Closing without the final dot leaves the message incomplete, so the server does not
        // deliver a part of it.
        if (!ok) return fail_closed(stream_failure(stream_, QStringLiteral("DATA")));
    }
    if (!stream_.write_line("."))
        return fail_closed(stream_failure(stream_, QStringLiteral("DATA")));
    // If the connection is lost while waiting here, the server may have taken the message already;
    // the result is a failure all the same.
    r = read_reply(QStringLiteral("end of data"), reply);
    if (!r.ok()) return r;
    // The transaction is over whatever the answer, so unlike after DATA no RSET follows.
    if (reply.code != 250) {
        const Refusal meaning = refusal_meaning(SmtpStep::EndOfData, reply.text);
        if (meaning == Refusal::Sender) return refused_sender(reply.text);
        return refused_message(reply, meaning, "message refused");
    }
    return r;
}

// Asks the server whether `from` may write to `to` by going as far as RCPT and then resetting:
// without DATA nothing is delivered. Unlike send it takes no empty sender.
MailResult SmtpClient::try_sender(const QString& from, const QString& to) {
    refused_.clear();
    const std::optional<QString> sender = bare_address(from);
    const std::optional<QString> recipient = bare_address(to);
    if (!sender || sender->isEmpty())
        return {MailStatus::BadArgument,
                {},
                QStringLiteral("sender address not usable: \"%1\"").arg(from.simplified())};
    if (!recipient || recipient->isEmpty())
        return {MailStatus::BadArgument,
                {},
                QStringLiteral("recipient address not usable: \"%1\"").arg(to.simplified())};
    if (!connected()) return {MailStatus::NotConnected, {}, QStringLiteral("MAIL: not connected")};

    Reply reply;
    const QString mail = QStringLiteral("MAIL FROM:<%1>").arg(*sender);
    MailResult r = exchange(mail.toUtf8(), mail, reply);
    if (!r.ok()) return r;
    // The verdict is kept apart from `r` because the RSET has to run before it can be returned.
    MailResult found = MailResult::success(reply.text);
    if (reply.code != 250) {
        found = {MailStatus::SenderRefused, reply.text,
                 QStringLiteral("sender <%1> refused: %2").arg(*sender, reply.text)};
    } else {
        const QString rcpt = QStringLiteral("RCPT TO:<%1>").arg(*recipient);
        r = exchange(rcpt.toUtf8(), rcpt, reply);
        if (!r.ok()) return r;
        if (reply.code != 250 && reply.code != 251) {
            refused_.append({*recipient, reply.code, reply.text});
            found = {MailStatus::RecipientRefused, reply.text,
                     QStringLiteral("RCPT TO:<%1> refused after MAIL FROM:<%2>: %3")
                         .arg(*recipient, *sender, reply.text)};
        } else {
            found = MailResult::success(reply.text);
        }
    }
    const MailResult rs = reset();
    // A refused RSET does not hide the verdict, but a broken connection does.
    if (rs.status != MailStatus::Ok && rs.status != MailStatus::Rejected) return rs;
    return found;
}

MailResult SmtpClient::quit() {
    if (!connected()) {
        // Also clears away a stream that is still open although the session is not ready.
        close();
        return {MailStatus::NotConnected, {}, QStringLiteral("QUIT: not connected")};
    }
    Reply reply;
    MailResult r = exchange("QUIT", QStringLiteral("QUIT"), reply);
    // Closed before the answer is judged, so the connection is gone even when the server refuses
    // the QUIT.
    close();
    if (r.ok() && reply.code != 221)
        return refusal(MailStatus::Rejected, "QUIT refused", reply.text);
    return r;
}

} // namespace orv
