// Servers for the mail client tests: a scripted stream for the protocol faults a real server will
// not produce on demand, and a loopback TCP/TLS server for the socket stream itself.
#pragma once

#include "mail/stream.h"
#include "printers.h"

#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace orv {
inline void PrintTo(MailStatus s, std::ostream* os) {
    *os << mail_status_name(s).toStdString();
}
} // namespace orv

namespace orv::test {

// Plays a conversation row by row:
//   "S: text"   the server sends this line (read_line returns it)
//   "C: text"   the client must write exactly this line next
//   "TLS"       the client must call start_tls() here; the handshake succeeds
//   "TLS-FAIL"  the client must call start_tls() here; certificate verification fails
//   "DROP"      the server closes the connection (on the client's next read or write)
//   "STALL"     the server says nothing; the client's next read times out
//   "REFUSE"    (first row) the connection is refused
// Any step out of turn is recorded and closes the stream; done() tells whether the whole script
// was played without one.
class ScriptedStream final : public ByteStream {
public:
    explicit ScriptedStream(QStringList rows) : rows_(std::move(rows)) {}

    bool connect(const QString& host, quint16 port, Security security) override {
        ++connects;
        this->host = host;
        this->port = port;
        this->security = security;
        if (next() == "REFUSE") {
            ++pos_;
            return fail(StreamFault::ConnectFailed, "cannot connect: Connection refused");
        }
        open_ = true;
        encrypted_ = security == Security::Tls;
        fault_ = StreamFault::None;
        error_.clear();
        return true;
    }

    bool write_line(const QByteArray& line) override {
        if (line.contains('\r') || line.contains('\n'))
            return fail(StreamFault::BadLine, "a line to send holds CR or LF");
        if (!open_) return fail(StreamFault::Closed, "not connected");
        written.append(line);
        const QString row = next();
        if (row == "DROP") {
            ++pos_;
            open_ = false;
            return fail(StreamFault::Closed, "connection closed by the server");
        }
        if (!row.startsWith("C:")) return out_of_turn("client wrote \"" + line + "\"");
        const QByteArray want = row.mid(2).toUtf8().mid(row.startsWith("C: ") ? 1 : 0);
        if (want != line)
            return out_of_turn("client wrote \"" + line + "\", script wants \"" + want + "\"");
        ++pos_;
        return true;
    }

    std::optional<QByteArray> read_line() override {
        if (!open_) {
            fail(StreamFault::Closed, "not connected");
            return std::nullopt;
        }
        const QString row = next();
        if (row.startsWith("S:")) {
            ++pos_;
            return row.mid(2).toUtf8().mid(row.startsWith("S: ") ? 1 : 0);
        }
        if (row == "DROP" || row == "STALL") {
            ++pos_;
            open_ = false;
            if (row == "DROP")
                fail(StreamFault::Closed, "connection closed by the server");
            else
                fail(StreamFault::TimedOut, "no reply within 120 s");
            return std::nullopt;
        }
        out_of_turn("client read");
        return std::nullopt;
    }

    void set_line_limit(qsizetype bytes) override { line_limit_ = bytes; }
    qsizetype line_limit() const override { return line_limit_; }

    bool start_tls() override {
        const QString row = next();
        if (row != "TLS" && row != "TLS-FAIL") return out_of_turn("client started TLS");
        ++pos_;
        if (row == "TLS-FAIL") {
            open_ = false;
            return fail(StreamFault::Tls,
                        "TLS failed: The certificate is self-signed, and untrusted");
        }
        encrypted_ = true;
        return true;
    }

    void close() override { open_ = false; }
    bool is_open() const override { return open_; }
    bool is_encrypted() const override { return open_ && encrypted_; }
    QHostAddress local_address() const override { return open_ ? local : QHostAddress(); }
    StreamFault fault() const override { return fault_; }
    QString error() const override { return error_; }

    bool done() const { return pos_ == rows_.size() && problems_.isEmpty(); }
    // What went wrong and what was left unplayed, for the failure message.
    QString report() const {
        QStringList out = problems_;
        for (qsizetype i = pos_; i < rows_.size(); ++i)
            out.append(QStringLiteral("not played: row %1 \"%2\"").arg(i + 1).arg(rows_[i]));
        return out.join('\n');
    }
    bool wrote_containing(const QByteArray& text) const {
        for (const QByteArray& line : written)
            if (line.contains(text)) return true;
        return false;
    }

    QList<QByteArray> written; // every line the client wrote, as on the wire
    int connects = 0;
    QString host;
    quint16 port = 0;
    Security security = Security::None;
    QHostAddress local{QHostAddress::LocalHost}; // this end's address while open

private:
    QString next() const { return pos_ < rows_.size() ? rows_[pos_] : QStringLiteral("<end>"); }
    bool fail(StreamFault fault, const QString& text) {
        fault_ = fault;
        error_ = text;
        return false;
    }
    bool out_of_turn(const QString& what) {
        problems_.append(QStringLiteral("row %1 \"%2\": %3").arg(pos_ + 1).arg(next(), what));
        open_ = false;
        return fail(StreamFault::Closed, "script broken");
    }

    QStringList rows_;
    qsizetype pos_ = 0;
    QStringList problems_;
    bool open_ = false;
    qsizetype line_limit_ = SocketStream::kMaxLine;
    bool encrypted_ = false;
    StreamFault fault_ = StreamFault::None;
    QString error_;
};

// Hands out the given streams in order, the POP3 one first, then nothing.
class ScriptedStreams final : public StreamFactory {
public:
    explicit ScriptedStreams(std::unique_ptr<ByteStream> pop, std::unique_ptr<ByteStream> smtp) {
        streams_.push_back(std::move(pop));
        streams_.push_back(std::move(smtp));
    }
    std::unique_ptr<ByteStream> make_stream() override {
        return next_ < streams_.size() ? std::move(streams_[next_++]) : nullptr;
    }

private:
    std::vector<std::unique_ptr<ByteStream>> streams_;
    std::size_t next_ = 0;
};

#define EXPECT_SCRIPT_DONE(stream) EXPECT_TRUE((stream).done()) << (stream).report().toStdString()

// One-connection server on 127.0.0.1 for the socket stream. It runs on the test's thread: the
// client's waits run the event loop, which is when the server reads and answers.
class LoopbackServer : public QTcpServer {
public:
    LoopbackServer() { listen(QHostAddress::LocalHost, 0); }

    // Serve TLS with this certificate: at once when implicit, else when start_tls() is called.
    void use_tls(const QSslCertificate& cert, const QSslKey& key, bool implicit) {
        cert_ = cert;
        key_ = key;
        implicit_tls_ = implicit;
    }
    QByteArray greeting;                                             // sent when a client arrives
    std::function<void(LoopbackServer&, const QByteArray&)> on_line; // each line received

    void send(const QByteArray& bytes) {
        if (peer) peer->write(bytes);
    }
    void start_tls() {
        if (peer) peer->startServerEncryption();
    }
    void drop() {
        if (peer) peer->disconnectFromHost();
    }

    QSslSocket* peer = nullptr;
    QList<QByteArray> lines;

protected:
    void incomingConnection(qintptr fd) override {
        peer = new QSslSocket(this);
        peer->setSocketDescriptor(fd);
        if (!cert_.isNull()) {
            peer->setLocalCertificate(cert_);
            peer->setPrivateKey(key_);
            peer->setPeerVerifyMode(QSslSocket::VerifyNone);
        }
        QSslSocket* s = peer;
        QObject::connect(s, &QIODevice::readyRead, this, [this, s] {
            while (s->canReadLine()) {
                QByteArray line = s->readLine();
                while (line.endsWith('\n') || line.endsWith('\r'))
                    line.chop(1);
                lines.append(line);
                if (on_line) on_line(*this, line);
            }
        });
        if (implicit_tls_) {
            QObject::connect(s, &QSslSocket::encrypted, this, [this] { send(greeting); });
            s->startServerEncryption();
        } else {
            send(greeting);
        }
    }

private:
    QSslCertificate cert_;
    QSslKey key_;
    bool implicit_tls_ = false;
};

} // namespace orv::test
