/*
 * Drives the Dovecot and SmtpSink fixtures over real sockets to check that they behave like the
 * mail servers other tests take them for. A small blocking client, Wire, sends raw POP3 and SMTP
 * commands and hands back replies as bytes, so each test is a scripted dialogue whose order
 * matters: greeting, optional TLS upgrade, login, commands, QUIT. What went over the wire is then
 * compared with what the fixture reports, such as its mailbox count or stored messages. The
 * plain-connection tests also stop the server and check that its port is closed.
 */
#include "servers.h"

#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslSocket>

#include <ostream>

using namespace orv::test;

// Readable failure output for Qt strings.
static void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}
// Has to stay in the global namespace like the overload above: gtest finds PrintTo through the
// namespace of the argument type, and the Qt types are global.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// A line-at-a-time client on a raw socket, each read bounded.
class Wire {
public:
    Wire(quint16 port, Tls tls, const TestCertificate& cert) {
        if (cert.valid()) {
            QSslConfiguration config = socket_.sslConfiguration();
            // Replaces the whole CA list, so the handshake succeeds only against this certificate.
            // It must be set before connecting, because implicit TLS starts its handshake at once.
            // Plain tests pass an empty certificate and skip this.
            config.setCaCertificates({cert.certificate()});
            socket_.setSslConfiguration(config);
        }
        if (tls == Tls::Implicit) {
            socket_.connectToHostEncrypted(kLoopback, port);
            ok_ = socket_.waitForEncrypted(kWaitMs);
        } else {
            // Starttls connects in the clear too; the caller reads the greeting, asks for the
            // upgrade and then calls starttls().
            socket_.connectToHost(kLoopback, port);
            ok_ = socket_.waitForConnected(kWaitMs);
        }
    }

    bool ok() const { return ok_; }
    QString error() const { return socket_.errorString(); }

    QByteArray line() {
        QDeadlineTimer deadline(kWaitMs);
        // Buffered lines are used up before waiting, since one packet may carry several lines and
        // no further data need come. The deadline covers the whole line, so a server that trickles
        // bytes cannot extend it.
        while (!socket_.canReadLine() && !deadline.hasExpired())
            if (!socket_.waitForReadyRead(int(deadline.remainingTime()))) break;
        // Cuts the CRLF, so a line must end in both bytes. A timeout or a closed connection gives
        // the "<no reply>" text, which matches no expected prefix and shows up in the failure
        // output.
        return socket_.canReadLine() ? socket_.readLine().chopped(2) : QByteArray("<no reply>");
    }

    void send(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.waitForBytesWritten(kWaitMs);
    }

    QByteArray ask(const QByteArray& command) {
        send(command + "\r\n");
        return line();
    }

    // The lines of a POP3 multi-line answer after its status line, unstuffed.
    QList<QByteArray> pop_body() {
        QList<QByteArray> lines;
        for (int i = 0; i < 10000; ++i) {
            QByteArray l = line();
            // The end mark is tested before unstuffing: a body line "." arrives as ".." and
            // becomes "." only below, so it cannot end the list early. Without a reply the lines
            // read so far are returned.
            if (l == "." || l == "<no reply>") break;
            lines << (l.startsWith('.') ? l.mid(1) : l);
        }
        return lines;
    }

    // A whole SMTP reply, "250-a", "250-b", "250 c" joined by newlines.
    QByteArray smtp(const QByteArray& command) {
        // An empty command sends nothing and only reads, for the greeting and for the answer after
        // message data.
        if (!command.isEmpty()) send(command + "\r\n");
        QByteArray reply;
        for (int i = 0; i < 100; ++i) {
            const QByteArray l = line();
            reply += (reply.isEmpty() ? "" : "\n") + l;
            // A hyphen after the code means more lines follow: "250-a" goes on, "250 c" ends the
            // reply. "<no reply>" has a space in that place, so a timeout ends the loop as well.
            if (l.size() < 4 || l[3] != '-') break;
        }
        return reply;
    }

    // Call only after the server's positive answer to STLS or STARTTLS has been read; the next
    // bytes on the socket belong to the handshake.
    bool starttls() {
        socket_.startClientEncryption();
        return socket_.waitForEncrypted(kWaitMs);
    }

private:
    static constexpr int kWaitMs = 5000;
    QSslSocket socket_;
    bool ok_ = false;
};

QByteArray b64(const QByteArray& s) {
    return s.toBase64();
}

bool port_refuses(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(kLoopback, port);
    return !socket.waitForConnected(1000);
}

} // namespace

TEST(DovecotTest, ServesDeliveredMailInOrderOverPop3AndStopsCleanly) {
    Dovecot pop;
    ASSERT_TRUE(pop.add_user("alice", "pop-pass-7"));
    ASSERT_FALSE(pop.add_user("eve", "pass:with:colons"));
    ORV_START_OR_SKIP(pop);

    // Bare LF on disk, CRLF on the wire; the leading dot comes back stuffed.
    const QList<QByteArray> mail = {
        "Subject: one\n\nfirst body\n",
        "Subject: two\r\n\r\n.starts with a dot\r\n",
        "Subject: three\n\nthird\nbody\n",
    };
    for (const QByteArray& m : mail)
        ASSERT_TRUE(pop.deliver("alice", m));
    EXPECT_FALSE(pop.deliver("nobody", mail[0]));
    EXPECT_EQ(pop.mailbox_count("alice"), 3);
    EXPECT_EQ(pop.mailbox_count("nobody"), -1);

    Wire wire(pop.port(), Tls::None, {});
    ASSERT_TRUE(wire.ok()) << qPrintable(wire.error());
    EXPECT_TRUE(wire.line().startsWith("+OK"));
    EXPECT_TRUE(wire.ask("USER alice").startsWith("+OK"));
    EXPECT_TRUE(wire.ask("PASS wrong").startsWith("-ERR"));
    // The failed PASS does not log in, so the name is given again before the second try.
    EXPECT_TRUE(wire.ask("USER alice").startsWith("+OK"));
    ASSERT_TRUE(wire.ask("PASS pop-pass-7").startsWith("+OK")) << qPrintable(pop.log());

    qsizetype octets = 0;
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(wire.ask("RETR " + QByteArray::number(n)).startsWith("+OK"));
        const QByteArray got = wire.pop_body().join("\r\n") + "\r\n";
        // Folding to LF first keeps the second message, already CRLF, from ending up with CR CR
        // LF. The first message is expected as "Subject: one", an empty line and "first body", 28
        // octets in all; the three add up to 28 + 36 + 31 = 95.
        EXPECT_EQ(got, QByteArray(mail[n - 1]).replace("\r\n", "\n").replace("\n", "\r\n")) << n;
        octets += got.size();
    }
    // STAT counts octets as sent, so sizes named in the Maildir file names must match.
    EXPECT_EQ(wire.ask("STAT"), "+OK 3 " + QByteArray::number(octets));
    EXPECT_TRUE(wire.ask("DELE 1").startsWith("+OK"));
    EXPECT_TRUE(wire.ask("QUIT").startsWith("+OK"));
    // DELE only marks a message; the server removes it at QUIT, so the count falls from 3 to 2
    // only now.
    EXPECT_EQ(pop.mailbox_count("alice"), 2);

    const quint16 port = pop.port();
    pop.stop();
    EXPECT_FALSE(pop.running());
    EXPECT_TRUE(port_refuses(port));
}

TEST(DovecotTest, TlsModesVerifyWithTheTestCertificate) {
    for (Tls tls : {Tls::Starttls, Tls::Implicit}) {
        SCOPED_TRACE(tls == Tls::Starttls ? "STLS" : "pop3s");
        Dovecot pop({tls});
        ASSERT_TRUE(pop.add_user("bob", "tls-pass-3"));
        // A skip or failure here returns from the whole test, not just from this round of the
        // loop.
        ORV_START_OR_SKIP(pop);
        ASSERT_TRUE(pop.deliver("bob", "Subject: s\n\nx\n"));

        Wire wire(pop.port(), tls, pop.certificate());
        ASSERT_TRUE(wire.ok()) << qPrintable(wire.error());
        EXPECT_TRUE(wire.line().startsWith("+OK"));
        if (tls == Tls::Starttls) {
            ASSERT_TRUE(wire.ask("CAPA").startsWith("+OK"));
            // Reading the list to its end also clears it from the socket; otherwise its lines
            // would be taken for the answer to STLS.
            EXPECT_TRUE(wire.pop_body().contains("STLS"));
            ASSERT_TRUE(wire.ask("STLS").startsWith("+OK"));
            ASSERT_TRUE(wire.starttls()) << qPrintable(wire.error());
        }
        EXPECT_TRUE(wire.ask("USER bob").startsWith("+OK"));
        EXPECT_TRUE(wire.ask("PASS tls-pass-3").startsWith("+OK")) << qPrintable(pop.log());
        // The space after the 1 keeps a count such as 10 from matching.
        EXPECT_TRUE(wire.ask("STAT").startsWith("+OK 1 "));
        EXPECT_TRUE(wire.ask("QUIT").startsWith("+OK"));
    }
}

TEST(SmtpSinkTest, StoresWhatArrivesWithAuthPlainAndRefusesListedRecipientsAndSenders) {
    SmtpSink smtp({.user = "owner@orvane.test",
                   .password = "smtp-pass-9",
                   .refused = {"Nobody@Example.org", "450 busy@example.org"},
                   .refused_senders = {"boss@orvane.test"}});
    ORV_START_OR_SKIP(smtp);

    Wire wire(smtp.port(), Tls::None, {});
    ASSERT_TRUE(wire.ok()) << qPrintable(wire.error());
    EXPECT_TRUE(wire.smtp({}).startsWith("220"));
    const QByteArray ehlo = wire.smtp("EHLO client.test");
    EXPECT_TRUE(ehlo.contains("250-AUTH LOGIN PLAIN")) << ehlo.constData();
    EXPECT_TRUE(wire.smtp("MAIL FROM:<owner@orvane.test>").startsWith("530"));
    // The length is given because the text holds NUL bytes, which would end a C string: 1 + 17 + 1
    // + 5 = 24 here, and 30 with the 11-character password below.
    EXPECT_TRUE(wire.smtp("AUTH PLAIN " + b64(QByteArray("\0owner@orvane.test\0wrong", 24)))
                    .startsWith("535"));
    EXPECT_TRUE(wire.smtp("AUTH PLAIN " + b64(QByteArray("\0owner@orvane.test\0smtp-pass-9", 30)))
                    .startsWith("235"));

    EXPECT_EQ(wire.smtp("MAIL FROM:<boss@orvane.test>"),
              "553 5.7.1 <boss@orvane.test>: Sender address rejected: not owned by user "
              "owner@orvane.test");
    EXPECT_TRUE(wire.smtp("MAIL FROM:<owner@orvane.test>").startsWith("250"));
    EXPECT_TRUE(wire.smtp("RCPT TO:<a@example.org>").startsWith("250"));
    EXPECT_TRUE(wire.smtp("RCPT TO:<nobody@example.org>").startsWith("550 5.1.1"));
    EXPECT_TRUE(wire.smtp("RCPT TO:<busy@example.org>").startsWith("450 4.2.1"));
    EXPECT_TRUE(wire.smtp("RCPT TO:<b@example.org>").startsWith("250"));
    EXPECT_TRUE(wire.smtp("DATA").startsWith("354"));
    // Sent in one piece, as the server answers only after the lone dot. The stuffed "..dot line"
    // must be stored as ".dot line", without the end mark.
    wire.send("Subject: hi\r\n\r\n..dot line\r\nend\r\n.\r\n");
    EXPECT_TRUE(wire.smtp({}).startsWith("250"));

    // The refusal list is read at every RCPT.
    ASSERT_TRUE(smtp.set_refused({}));
    // The empty sender, as bounces use it, must be accepted and stored as an empty string.
    EXPECT_TRUE(wire.smtp("MAIL FROM:<>").startsWith("250"));
    EXPECT_TRUE(wire.smtp("RCPT TO:<nobody@example.org>").startsWith("250"));
    EXPECT_TRUE(wire.smtp("DATA").startsWith("354"));
    wire.send("Subject: again\r\n\r\n.\r\n");
    EXPECT_TRUE(wire.smtp({}).startsWith("250"));
    EXPECT_TRUE(wire.smtp("QUIT").startsWith("221"));

    const QList<SmtpMessage> got = smtp.messages();
    ASSERT_EQ(got.size(), 2) << qPrintable(smtp.log());
    EXPECT_EQ(got[0].from, "owner@orvane.test");
    EXPECT_EQ(got[0].recipients, QStringList({"a@example.org", "b@example.org"}));
    EXPECT_EQ(got[0].bytes, "Subject: hi\r\n\r\n.dot line\r\nend\r\n");
    EXPECT_EQ(got[0].login, "owner@orvane.test");
    EXPECT_EQ(got[0].helo, "client.test");
    EXPECT_EQ(got[1].from, "");
    EXPECT_EQ(got[1].recipients, QStringList({"nobody@example.org"}));
    smtp.clear_messages();
    EXPECT_TRUE(smtp.messages().isEmpty());

    const quint16 port = smtp.port();
    smtp.stop();
    EXPECT_FALSE(smtp.running());
    EXPECT_TRUE(port_refuses(port));
}

TEST(SmtpSinkTest, TlsVariantsOfferAuthOnlyUnderTls) {
    for (Tls tls : {Tls::Starttls, Tls::Implicit}) {
        SCOPED_TRACE(tls == Tls::Starttls ? "STARTTLS" : "smtps");
        SmtpSink::Options options;
        options.tls = tls;
        SmtpSink smtp(options);
        ORV_START_OR_SKIP(smtp);

        Wire wire(smtp.port(), tls, smtp.certificate());
        ASSERT_TRUE(wire.ok()) << qPrintable(wire.error());
        EXPECT_TRUE(wire.smtp({}).startsWith("220"));
        QByteArray ehlo = wire.smtp("EHLO client.test");
        if (tls == Tls::Starttls) {
            EXPECT_TRUE(ehlo.contains("250-STARTTLS")) << ehlo.constData();
            EXPECT_FALSE(ehlo.contains("AUTH")) << ehlo.constData();
            ASSERT_TRUE(wire.smtp("STARTTLS").startsWith("220"));
            ASSERT_TRUE(wire.starttls()) << qPrintable(wire.error());
            // The session starts afresh after the upgrade, so the client greets again and the
            // checks below look at the new list of extensions.
            ehlo = wire.smtp("EHLO client.test");
        }
        EXPECT_FALSE(ehlo.contains("STARTTLS")) << ehlo.constData();
        EXPECT_TRUE(ehlo.contains("AUTH LOGIN PLAIN")) << ehlo.constData();
        // AUTH LOGIN is a dialogue: each 334 asks for the next value, first the user name and then
        // the password, both as bare base64 lines.
        EXPECT_TRUE(wire.smtp("AUTH LOGIN").startsWith("334"));
        EXPECT_TRUE(wire.smtp(b64(smtp.user().toUtf8())).startsWith("334"));
        EXPECT_TRUE(wire.smtp(b64(smtp.password().toUtf8())).startsWith("235"));
        EXPECT_TRUE(wire.smtp("QUIT").startsWith("221"));
    }
}
