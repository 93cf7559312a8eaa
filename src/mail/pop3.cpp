#include "mail/pop3.h"

#include <algorithm>
#include <optional>

namespace orv {

namespace {

bool holds_line_break(const QString& s) {
    return s.contains(QChar('\r')) || s.contains(QChar('\n')) || s.contains(QChar(0));
}

// RFC 1939: 1 to 70 characters from 0x21 to 0x7E. Anything else could break the file the ids
// are kept in, so it is refused rather than cleaned.
bool valid_uid(const QByteArray& uid) {
    if (uid.isEmpty() || uid.size() > 70) return false;
    for (char c : uid)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

// "n uid", as in a UIDL listing line or after "+OK " in a single reply.
std::optional<Pop3Uid> parse_uid_line(const QByteArray& line) {
    const QList<QByteArray> parts = line.simplified().split(' ');
    if (parts.size() != 2) return std::nullopt;
    bool ok = false;
    const int number = parts[0].toInt(&ok);
    if (!ok || number < 1 || !valid_uid(parts[1])) return std::nullopt;
    return Pop3Uid{number, QString::fromLatin1(parts[1])};
}

MailResult bad_number(const char* command) {
    return {MailStatus::BadArgument,
            {},
            QStringLiteral("%1: message numbers start at 1").arg(QLatin1String(command))};
}

// A message line may be as long as the message may be; the usual limit comes back after.
class LongLines {
public:
    LongLines(ByteStream& stream, qint64 max_bytes) : stream_(stream), usual_(stream.line_limit()) {
        if (max_bytes > usual_) stream_.set_line_limit(qsizetype(max_bytes));
    }
    ~LongLines() { stream_.set_line_limit(usual_); }
    LongLines(const LongLines&) = delete;
    LongLines& operator=(const LongLines&) = delete;

private:
    ByteStream& stream_;
    const qsizetype usual_;
};

MailResult not_connected(const char* command) {
    return {MailStatus::NotConnected,
            {},
            QStringLiteral("%1: not connected").arg(QLatin1String(command))};
}

} // namespace

MailResult Pop3Client::fail_closed(MailResult result) {
    close();
    return result;
}

MailResult Pop3Client::end_session(MailResult result) {
    if (stream_.is_open()) {
        // The refusal is what the caller must see, not the farewell.
        const QString reply = last_reply_;
        command("QUIT", QStringLiteral("QUIT"));
        last_reply_ = reply;
    }
    return fail_closed(result);
}

MailResult Pop3Client::read_status(const QString& during) {
    const std::optional<QByteArray> line = stream_.read_line();
    if (!line) return fail_closed(stream_failure(stream_, during));
    last_reply_ = QString::fromUtf8(*line);
    const auto status_word = [&](const char* word, qsizetype n) {
        return line->startsWith(word) && (line->size() == n || line->at(n) == ' ');
    };
    if (status_word("+OK", 3)) return MailResult::success(last_reply_);
    if (status_word("-ERR", 4))
        return {MailStatus::Rejected, last_reply_,
                during + QStringLiteral(" refused: ") + last_reply_};
    return {MailStatus::BadReply, last_reply_,
            during + QStringLiteral(": reply not understood: \"") + last_reply_ + '"'};
}

MailResult Pop3Client::command(const QByteArray& line, const QString& record) {
    sent_.append(record);
    if (!stream_.write_line(line)) return fail_closed(stream_failure(stream_, record));
    // The server answers in the order it was asked.
    if (!ahead_.empty())
        if (MailResult r = read_ahead(ahead_.size()); !r.ok()) return r;
    return read_status(record);
}

MailResult Pop3Client::read_ahead(std::size_t count) {
    for (std::size_t i = 0; i < count && i < ahead_.size(); ++i) {
        if (ahead_[i].read) continue;
        Ahead a = ahead_[i];
        {
            const LongLines raised(stream_, a.max_bytes);
            a.result = read_status(a.cmd);
            a.reply = last_reply_;
            if (a.result.ok()) a.result = read_body(a.cmd, &a.body, nullptr, a.max_bytes);
        }
        // Past a reply not understood, the next replies cannot be told from its remains.
        if (a.result.status == MailStatus::BadReply) fail_closed(a.result);
        // A lost connection has dropped every command still ahead.
        if (!stream_.is_open()) return a.result;
        a.read = true;
        ahead_[i] = std::move(a);
    }
    return MailResult::success(last_reply_);
}

bool Pop3Client::is_ahead(const QString& cmd) const {
    return std::any_of(ahead_.begin(), ahead_.end(), [&](const Ahead& a) { return a.cmd == cmd; });
}

std::optional<Pop3Client::Ahead> Pop3Client::claim(const QString& cmd) {
    if (!is_ahead(cmd)) return std::nullopt;
    // Replies come in order: what was sent before it is read first, and was not wanted.
    for (;;) {
        if (MailResult r = read_ahead(1); !r.ok()) {
            Ahead failed;
            failed.result = std::move(r);
            return failed;
        }
        Ahead a = std::move(ahead_.front());
        ahead_.pop_front();
        if (a.cmd == cmd) {
            last_reply_ = a.reply;
            return a;
        }
    }
}

bool Pop3Client::offers_pipelining() {
    if (!connected()) return false;
    if (pipelining_ == Pipelining::Unknown) {
        pipelining_ = Pipelining::Missing;
        QList<QByteArray> caps;
        if (command("CAPA", QStringLiteral("CAPA")).ok() &&
            read_body(QStringLiteral("CAPA"), nullptr, &caps).ok() &&
            std::any_of(caps.begin(), caps.end(), [](const QByteArray& c) {
                return c.simplified().split(' ').value(0).toUpper() == "PIPELINING";
            }))
            pipelining_ = Pipelining::Offered;
    }
    return pipelining_ == Pipelining::Offered && connected();
}

void Pop3Client::fetch_ahead(int n, bool whole, qint64 max_bytes) {
    if (n < 1 || !connected() || pipelining_ != Pipelining::Offered) return;
    const QString top = QStringLiteral("TOP %1 0").arg(n);
    if (is_ahead(top)) return;
    QStringList cmds = {top};
    if (whole) cmds.append(QStringLiteral("RETR %1").arg(n));
    for (const QString& cmd : cmds) {
        sent_.append(cmd);
        // A stream that cannot take it is closed; the fetch then tells why.
        if (!stream_.write_line(cmd.toLatin1())) {
            fail_closed(stream_failure(stream_, cmd));
            return;
        }
        Ahead a;
        a.cmd = cmd;
        a.max_bytes = max_bytes;
        ahead_.push_back(std::move(a));
    }
}

MailResult Pop3Client::read_body(const QString& during, QByteArray* out, QList<QByteArray>* lines,
                                 qint64 max_bytes) {
    QByteArray body;
    bool too_large = false;
    for (;;) {
        std::optional<QByteArray> line = stream_.read_line();
        if (!line) return fail_closed(stream_failure(stream_, during));
        if (*line == ".") break;
        if (too_large) continue; // read to the end so the connection stays in step
        if (line->startsWith('.')) line->remove(0, 1);
        if (out) {
            if (max_bytes > 0 && body.size() + line->size() + 2 > max_bytes) {
                too_large = true;
                body = QByteArray();
                continue;
            }
            body += *line;
            body += "\r\n";
        }
        if (lines) lines->append(*line);
    }
    if (too_large)
        return {
            MailStatus::TooLarge, last_reply_,
            QStringLiteral("%1: the message is larger than %2 bytes").arg(during).arg(max_bytes)};
    if (out) *out = std::move(body);
    return MailResult::success(last_reply_);
}

MailResult Pop3Client::fetch(const QString& cmd, QByteArray& out, qint64 max_bytes) {
    if (std::optional<Ahead> a = claim(cmd)) {
        if (a->result.ok()) out = std::move(a->body);
        return a->result;
    }
    MailResult r = command(cmd.toLatin1(), cmd);
    if (!r.ok()) return r;
    const LongLines raised(stream_, max_bytes);
    return read_body(cmd, &out, nullptr, max_bytes);
}

MailResult Pop3Client::connect(const MailServer& server) {
    if (connected()) return MailResult::success(last_reply_);
    connected_ = false;
    pipelining_ = Pipelining::Unknown;
    ahead_.clear();
    if (holds_line_break(server.user) || holds_line_break(server.password))
        return {MailStatus::BadArgument,
                {},
                QStringLiteral("the user name or password holds a line break")};
    if (server.host.isEmpty())
        return {MailStatus::BadArgument, {}, QStringLiteral("no POP3 server host")};

    // The stream's own text names the server and the step.
    if (!stream_.connect(server.host, server.port, server.security))
        return fail_closed(stream_failure(stream_, {}));
    greeting_.clear();
    MailResult r = read_status(QStringLiteral("greeting"));
    greeting_ = r.reply;
    if (r.status == MailStatus::Rejected) return end_session(r);
    if (!r.ok()) return fail_closed(r);

    if (server.security == Security::StartTls) {
        // RFC 2595: STLS is used only when CAPA announces it, and the list is void after TLS.
        r = command("CAPA", QStringLiteral("CAPA"));
        QList<QByteArray> caps;
        if (r.ok()) r = read_body(QStringLiteral("CAPA"), nullptr, &caps);
        if (r.status == MailStatus::Rejected)
            return end_session({MailStatus::StartTlsMissing, r.reply,
                                QStringLiteral("STARTTLS chosen, but the server lists no "
                                               "capabilities: ") +
                                    r.reply});
        if (!r.ok()) return fail_closed(r);
        const bool offered = std::any_of(caps.begin(), caps.end(), [](const QByteArray& c) {
            return c.simplified().split(' ').value(0).toUpper() == "STLS";
        });
        if (!offered)
            return end_session({MailStatus::StartTlsMissing,
                                {},
                                QStringLiteral("STARTTLS chosen, but the server does not offer "
                                               "STLS")});
        r = command("STLS", QStringLiteral("STLS"));
        if (r.status == MailStatus::Rejected)
            return end_session(
                {MailStatus::StartTlsMissing, r.reply,
                 QStringLiteral("STARTTLS chosen, but the server refused STLS: ") + r.reply});
        if (!r.ok()) return fail_closed(r);
        if (!stream_.start_tls())
            return fail_closed(stream_failure(stream_, QStringLiteral("STLS")));
    }

    const QByteArray user = server.user.toUtf8();
    r = command("USER " + user, QStringLiteral("USER ") + server.user);
    if (r.ok())
        r = command("PASS " + server.password.toUtf8(),
                    QStringLiteral("PASS ") + QLatin1String(kMask));
    if (r.status == MailStatus::Rejected)
        return end_session(
            {MailStatus::AuthFailed, r.reply, QStringLiteral("login refused: ") + r.reply});
    if (!r.ok()) return fail_closed(r);
    connected_ = true;
    return r;
}

MailResult Pop3Client::stat(int& count) {
    count = -1;
    if (!connected()) return not_connected("STAT");
    MailResult r = command("STAT", QStringLiteral("STAT"));
    if (!r.ok()) return r;
    bool ok = false;
    const int n = last_reply_.mid(3).simplified().section(' ', 0, 0).toInt(&ok);
    if (!ok || n < 0)
        return {MailStatus::BadReply, r.reply,
                QStringLiteral("STAT: the reply gives no message count: \"") + r.reply + '"'};
    count = n;
    return r;
}

MailResult Pop3Client::top(int n, QByteArray& header, qint64 max_bytes) {
    header.clear();
    if (n < 1) return bad_number("TOP");
    if (!connected()) return not_connected("TOP");
    return fetch(QStringLiteral("TOP %1 0").arg(n), header, max_bytes);
}

MailResult Pop3Client::retrieve(int n, QByteArray& message, qint64 max_bytes) {
    message.clear();
    if (n < 1) return bad_number("RETR");
    if (!connected()) return not_connected("RETR");
    return fetch(QStringLiteral("RETR %1").arg(n), message, max_bytes);
}

MailResult Pop3Client::list_all(QList<Pop3Size>& sizes) {
    sizes.clear();
    if (!connected()) return not_connected("LIST");
    MailResult r = command("LIST", QStringLiteral("LIST"));
    if (!r.ok()) return r;
    const QString status_line = r.reply;
    QList<QByteArray> lines;
    r = read_body(QStringLiteral("LIST"), nullptr, &lines);
    if (!r.ok()) return r;
    QList<Pop3Size> got;
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        bool ok_n = false, ok_b = false;
        const int number = parts.value(0).toInt(&ok_n);
        const qint64 bytes = parts.value(1).toLongLong(&ok_b);
        if (parts.size() < 2 || !ok_n || !ok_b || number < 1 || bytes < 0)
            return {MailStatus::BadReply, status_line,
                    QStringLiteral("LIST: listing line not understood: \"") +
                        QString::fromUtf8(line) + '"'};
        got.append({number, bytes});
    }
    sizes = std::move(got);
    return r;
}

MailResult Pop3Client::remove(int n) {
    if (n < 1) return bad_number("DELE");
    if (!connected()) return not_connected("DELE");
    const QString cmd = QStringLiteral("DELE %1").arg(n);
    return command(cmd.toLatin1(), cmd);
}

MailResult Pop3Client::uidl(int n, QString& uid) {
    uid.clear();
    if (n < 1) return bad_number("UIDL");
    if (!connected()) return not_connected("UIDL");
    const QString cmd = QStringLiteral("UIDL %1").arg(n);
    MailResult r = command(cmd.toLatin1(), cmd);
    if (!r.ok()) return r;
    const std::optional<Pop3Uid> got = parse_uid_line(last_reply_.mid(3).toLatin1());
    if (!got || got->number != n)
        return {MailStatus::BadReply, r.reply,
                cmd + QStringLiteral(": reply not understood: \"") + r.reply + '"'};
    uid = got->uid;
    return r;
}

MailResult Pop3Client::uidl_all(QList<Pop3Uid>& uids) {
    uids.clear();
    if (!connected()) return not_connected("UIDL");
    MailResult r = command("UIDL", QStringLiteral("UIDL"));
    if (r.status == MailStatus::Rejected)
        return {MailStatus::Unsupported, r.reply,
                QStringLiteral("the server does not support UIDL: ") + r.reply};
    if (!r.ok()) return r;
    const QString status_line = r.reply;
    QList<QByteArray> lines;
    r = read_body(QStringLiteral("UIDL"), nullptr, &lines);
    if (!r.ok()) return r;
    QList<Pop3Uid> got;
    for (const QByteArray& line : lines) {
        const std::optional<Pop3Uid> u = parse_uid_line(line);
        if (!u)
            return {MailStatus::BadReply, status_line,
                    QStringLiteral("UIDL: listing line not understood: \"") +
                        QString::fromUtf8(line) + '"'};
        got.append(*u);
    }
    uids = std::move(got);
    return r;
}

MailResult Pop3Client::quit() {
    if (!connected()) {
        close();
        return not_connected("QUIT");
    }
    const MailResult r = command("QUIT", QStringLiteral("QUIT"));
    close();
    return r;
}

void Pop3Client::close() {
    stream_.close();
    connected_ = false;
    pipelining_ = Pipelining::Unknown;
    ahead_.clear();
}

} // namespace orv
