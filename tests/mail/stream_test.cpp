/*
 * Drives SocketStream against real sockets on the loopback interface and checks what it reads,
 * writes and reports, in the clear, over TLS and through a STARTTLS upgrade. In most tests a
 * LoopbackServer is set up first (greeting, on_line handler, TLS), then the stream connects, and
 * the server's answers come from handlers and timers that run while the stream waits. A failed
 * step is judged by the false or empty result, then by fault(), error() and is_open(). The last
 * two tests put an SmtpClient on top, to look at TLS sessions kept between connections.
 */
#include "mail/pop3.h"
#include "mail/smtp.h"
#include "mail/stream.h"

#include "fake_server.h"
#include "servers.h"

#include <QElapsedTimer>
#include <QTimer>

#include <openssl/x509_vfy.h>

#include <arpa/inet.h>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orv;
using orv::test::LoopbackServer;

namespace {

// One row of the table: the text as stored and the choice it must read as. A want of nullopt means
// the text has to be refused.
struct NameCase {
    const char* name;
    QString stored;
    std::optional<Security> want;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase. Without it a failure would print the row as raw bytes.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class SecurityNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SecurityNames, ReadBackOnlyTheThreeChoices) {
    EXPECT_EQ(security_from_name(GetParam().stored), GetParam().want);
    // A refused text has no value to dereference. For the others the name written back must read
    // as the same choice: " SSL/TLS " gives Security::Tls, and security_name of that must give
    // Security::Tls again.
    if (GetParam().want) {
        EXPECT_EQ(security_from_name(security_name(*GetParam().want)), GetParam().want);
    }
}

// The lambda turns the row's name into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Stored, SecurityNames,
                         ::testing::Values(NameCase{"None", "None", Security::None},
                                           NameCase{"StartTlsAnyCase", "starttls",
                                                    Security::StartTls},
                                           NameCase{"TlsWithBlanks", " SSL/TLS ", Security::Tls},
                                           NameCase{"BareTlsIsNotAChoice", "TLS", std::nullopt},
                                           NameCase{"EmptyIsNotNone", "", std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

class PlainStream : public ::testing::Test {
protected:
    // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor does
    // not allow that.
    PlainStream() { EXPECT_TRUE(server.isListening()) << server.errorString().toStdString(); }

    // The port is asked for at the time of the call, so the server must still be listening. Tests
    // that close it first keep the port themselves.
    bool connect() { return stream.connect("127.0.0.1", server.serverPort(), Security::None); }

    // Declared before the stream, so it is destroyed after it and outlives the client end of the
    // connection.
    LoopbackServer server;
    SocketStream stream{StreamTimeouts{2'000, 2'000}};
};

TEST_F(PlainStream, LinesArriveWholeWhateverTheirEndsAndChunks) {
    // The greeting stops in the middle of the second line. The timer below sends the rest 50 ms
    // later, so "two" has to be joined from "tw" and "o".
    server.greeting = "one\r\ntw";
    server.on_line = [](LoopbackServer& s, const QByteArray& line) {
        if (line == "ping") s.send("pong\r\n");
    };
    ASSERT_TRUE(connect()) << stream.error().toStdString();
    QTimer::singleShot(50, &server, [this] { server.send("o\nthree\r\n"); });
    EXPECT_EQ(stream.read_line(), QByteArray("one"));
    EXPECT_EQ(stream.read_line(), QByteArray("two")); // split across writes, bare LF
    EXPECT_EQ(stream.read_line(), QByteArray("three"));
    EXPECT_TRUE(stream.write_line("ping"));
    EXPECT_EQ(stream.read_line(), QByteArray("pong"));
    // The server saw one line, without its line end and with nothing extra around it.
    EXPECT_EQ(server.lines, QList<QByteArray>{"ping"});
    EXPECT_FALSE(stream.is_encrypted());
}

TEST_F(PlainStream, ReadTimeOutEndsTheWaitWhileEventsKeepFlowing) {
    // Two different limits, so the test can tell which one ended the wait: the reply wait has to
    // follow the second, 300 ms, and not the first, 2 s.
    stream.set_timeouts({2'000, 300});
    ASSERT_TRUE(connect());
    bool ticked = false;
    QTimer::singleShot(30, &server, [&] { ticked = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(stream.read_line(), std::nullopt);
    // 20 ms of slack below the limit allows for a timer that fires slightly early. The upper bound
    // lies under 2,000 ms, so waiting for the wrong limit would fail here.
    EXPECT_GE(clock.elapsed(), 280);
    EXPECT_LT(clock.elapsed(), 1'500);
    EXPECT_TRUE(ticked) << "the wait must let other events run";
    EXPECT_EQ(stream.fault(), StreamFault::TimedOut);
    EXPECT_EQ(stream.error(), "no reply within 300 ms");
    EXPECT_FALSE(stream.is_open()) << "a late reply must not be taken for the next one";
}

TEST_F(PlainStream, PeerCloseGivesTheLastWholeLineThenClosed) {
    // Two pieces are on their way before the server drops the connection: a whole line, which must
    // still be delivered, and "partial", which has no line end and must not be passed off as a
    // line.
    server.greeting = "last\r\npartial";
    server.on_line = [](LoopbackServer& s, const QByteArray&) { s.drop(); };
    ASSERT_TRUE(connect());
    EXPECT_TRUE(stream.write_line("bye"));
    EXPECT_EQ(stream.read_line(), QByteArray("last"));
    EXPECT_EQ(stream.read_line(), std::nullopt);
    EXPECT_EQ(stream.fault(), StreamFault::Closed);
    EXPECT_FALSE(stream.write_line("more"));
}

// Sent as it stands, the text would reach the server as two commands, the second being "DELE 1".
// The refusal costs only that line: the connection stays usable, and the server's list shows that
// no part of it went out.
TEST_F(PlainStream, LineBreaksInsideALineAreRefusedBeforeSending) {
    server.on_line = [](LoopbackServer& s, const QByteArray&) { s.send("ok\r\n"); };
    ASSERT_TRUE(connect());
    EXPECT_FALSE(stream.write_line("USER a\r\nDELE 1"));
    EXPECT_EQ(stream.fault(), StreamFault::BadLine);
    EXPECT_TRUE(stream.write_line("NOOP"));
    EXPECT_EQ(stream.read_line(), QByteArray("ok"));
    EXPECT_EQ(server.lines, QList<QByteArray>{"NOOP"});
}

// More than the output queue holds: writing waits for the peer instead of buffering it all.
TEST_F(PlainStream, LargeOutputReachesThePeerWholeAndInOrder) {
    // Silent until the closing dot, so the single reply shows that the server has read everything
    // before it.
    server.on_line = [](LoopbackServer& s, const QByteArray& line) {
        if (line == ".") s.send("250 ok\r\n");
    };
    ASSERT_TRUE(connect());
    // Each line is its number and 999 letters, about 1,000 bytes, which makes roughly 3 MB over
    // 3,000 lines. The number in front shows the order.
    const QByteArray body(999, 'x');
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(stream.write_line(QByteArray::number(i) + body));
    EXPECT_TRUE(stream.write_line("."));
    EXPECT_EQ(stream.read_line(), QByteArray("250 ok"));
    // 3,000 numbered lines and the dot. This must stop the test on failure, since the next check
    // indexes the list; index 2999 is the last numbered line and 3000 the dot.
    ASSERT_EQ(server.lines.size(), 3001);
    EXPECT_EQ(server.lines[2999], QByteArray::number(2999) + body);
}

// A peer that takes nothing: the queue is not kept growing, the write gives up at the time-out.
TEST(SocketStreamWrites, APeerThatStopsReadingMeetsTheTimeOut) {
    // Never accepted: the kernel takes what its buffers hold, then no more.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // The port stays zero, so the kernel picks a free one at bind, and getsockname below reads it
    // back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), size), 0);
    // The kernel completes connections for a listening socket by itself, which is why connect
    // succeeds although accept is never called.
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size), 0);
    SocketStream stream{StreamTimeouts{2'000, 300}};
    ASSERT_TRUE(stream.connect("127.0.0.1", ntohs(a.sin_port), Security::None));
    const QByteArray line(999, 'x');
    qint64 sent = 0;
    // The loop is meant to end by a failed write. The cap of 1 GiB ends it if writes never fail,
    // and then the fault check below reports it. The 2 counts the line end added to each line.
    while (stream.write_line(line) && sent < (qint64(1) << 30))
        sent += line.size() + 2;
    EXPECT_EQ(stream.fault(), StreamFault::TimedOut);
    EXPECT_EQ(stream.error(), "the server took no data within 300 ms");
    EXPECT_FALSE(stream.is_open());
    ::close(listener);
}

TEST_F(PlainStream, EndlessLineIsCutOff) {
    // Longer than the limit and without any line break, so the stream has to give up on length
    // alone, while the server is still connected.
    server.greeting = QByteArray(SocketStream::kMaxLine + 100, 'a');
    ASSERT_TRUE(connect());
    EXPECT_EQ(stream.read_line(), std::nullopt);
    EXPECT_EQ(stream.fault(), StreamFault::TooLong);
    EXPECT_FALSE(stream.is_open());
}

TEST_F(PlainStream, NoListenerIsAConnectFailure) {
    // Taken before close(), since a server that no longer listens has no port to report.
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_FALSE(stream.connect("127.0.0.1", port, Security::None));
    EXPECT_EQ(stream.fault(), StreamFault::ConnectFailed);
    // Only the start is compared, because the reason that follows is not fixed here.
    EXPECT_TRUE(
        stream.error().startsWith(QStringLiteral("cannot connect to 127.0.0.1:%1").arg(port)))
        << stream.error().toStdString();
    EXPECT_EQ(stream.read_line(), std::nullopt);
}

// A name looked up off the window's thread: the window's timers go on meanwhile, and a name
// that does not exist is a failure to connect, whether the name server says so or is slow to.
TEST_F(PlainStream, AnUnknownHostIsAConnectFailure) {
    stream.set_timeouts({1'000, 1'000});
    // The top-level name "invalid" is reserved and never resolves, so the test does not depend on
    // which names happen to exist.
    EXPECT_FALSE(stream.connect("no-such-host.invalid", 110, Security::None));
    EXPECT_EQ(stream.fault(), StreamFault::ConnectFailed);
    EXPECT_TRUE(stream.error() == "cannot connect to no-such-host.invalid:110: Host not found" ||
                stream.error() == "no connection to no-such-host.invalid:110 within 1 s")
        << stream.error().toStdString();
    EXPECT_FALSE(stream.is_open());
}

// The reason the logs and `--once` show names the server once.
TEST_F(PlainStream, ClientsNameTheServerOnceWhenNothingListens) {
    const quint16 port = server.serverPort();
    server.close();
    const QString want = QStringLiteral("cannot connect to 127.0.0.1:%1: ").arg(port);
    const MailServer s{QStringLiteral("127.0.0.1"), port, QStringLiteral("sally"),
                       QStringLiteral("pw"), Security::None};
    SocketStream pop_stream, smtp_stream;
    Pop3Client pop(pop_stream);
    SmtpClient smtp(smtp_stream);
    // Both connects run while the list is built, before the loop body starts, and the list keeps
    // both results alive for the whole loop.
    for (const MailResult& r : {pop.connect(s), smtp.connect(s, SmtpAuth::None)}) {
        EXPECT_EQ(r.status, MailStatus::ConnectFailed);
        EXPECT_TRUE(r.error.startsWith(want)) << r.error.toStdString();
        // Catches a client that puts the address in front of a stream error that already names it.
        EXPECT_EQ(r.error.count(QStringLiteral("127.0.0.1:%1").arg(port)), 1)
            << r.error.toStdString();
    }
}

// TLS against a certificate made for this run. Verification must fail unless the test trusts the
// certificate, and pass when it does, so a failure is known to come from the check.
class TlsStream : public ::testing::Test {
protected:
    // Runs once for each suite, and StartTlsStream inherits it, so the static members are filled
    // again for that suite after the first one has freed them.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        cert_ = new test::TestCertificate;
        // An emptied certificate is not valid(), so SetUp then fails each test with problem_ as
        // the reason instead of letting it run without a certificate.
        if (!test::make_test_certificate(dir_->path(), cert_, &problem_, false)) *cert_ = {};
    }
    static void TearDownTestSuite() {
        delete cert_;
        delete dir_;
    }
    void SetUp() override { ASSERT_TRUE(cert_->valid()) << problem_.toStdString(); }

    // Call before connecting. With implicit set the server speaks TLS from the first byte;
    // otherwise it stays in the clear until its start_tls() is called.
    void serve(bool implicit) {
        server.use_tls(cert_->certificate(), cert_->key(), implicit);
        server.greeting = "+OK ready\r\n";
    }

    static QTemporaryDir* dir_;
    static test::TestCertificate* cert_;
    static QString problem_;
    LoopbackServer server;
    SocketStream stream{StreamTimeouts{5'000, 5'000}};
};

QTemporaryDir* TlsStream::dir_ = nullptr;
test::TestCertificate* TlsStream::cert_ = nullptr;
QString TlsStream::problem_;

// Nothing is trusted here, while the host name is the same one that passes in the next test, so
// trust is the only difference. The empty list at the end shows that no line reached the server.
TEST_F(TlsStream, SelfSignedCertificateFailsVerification) {
    serve(true);
    EXPECT_FALSE(stream.connect("localhost", server.serverPort(), Security::Tls));
    EXPECT_EQ(stream.fault(), StreamFault::Tls);
    EXPECT_TRUE(stream.error().contains("self-signed")) << stream.error().toStdString();
    EXPECT_FALSE(stream.is_open());
    EXPECT_TRUE(server.lines.isEmpty());
}

TEST_F(TlsStream, TrustedCertificateCarriesLines) {
    serve(true);
    server.on_line = [](LoopbackServer& s, const QByteArray& line) {
        s.send("+OK " + line + "\r\n");
    };
    // Has to come before connect, because the certificate is checked during the handshake inside
    // it.
    stream.add_trusted_certificates({cert_->certificate()});
    ASSERT_TRUE(stream.connect("localhost", server.serverPort(), Security::Tls))
        << stream.error().toStdString();
    EXPECT_TRUE(stream.is_encrypted());
    EXPECT_EQ(stream.read_line(), QByteArray("+OK ready"));
    EXPECT_TRUE(stream.write_line("STAT"));
    EXPECT_EQ(stream.read_line(), QByteArray("+OK STAT"));
}

// As for every OpenSSL program: the certificates of the file SSL_CERT_FILE names are trusted too.
TEST_F(TlsStream, CertificatesTheSslCertFileNamesAreTrusted) {
    serve(true);
    qputenv("SSL_CERT_FILE", cert_->cert_file.toLocal8Bit());
    // The result is kept so that the variable can be unset before the assertion. A failing ASSERT
    // returns at once and would leave the variable set for later tests.
    const bool connected = stream.connect("localhost", server.serverPort(), Security::Tls);
    qunsetenv("SSL_CERT_FILE");
    ASSERT_TRUE(connected) << stream.error().toStdString();
    EXPECT_EQ(stream.read_line(), QByteArray("+OK ready"));
}

// The certificate is trusted and the server is the same as for "localhost", so only the comparison
// with the name passed to connect can fail.
TEST_F(TlsStream, CertificateForAnotherHostNameFails) {
    serve(true);
    stream.add_trusted_certificates({cert_->certificate()});
    EXPECT_FALSE(stream.connect("127.0.0.1", server.serverPort(), Security::Tls));
    EXPECT_EQ(stream.fault(), StreamFault::Tls);
    EXPECT_TRUE(stream.error().contains("host name")) << stream.error().toStdString();
}

class StartTlsStream : public TlsStream {
protected:
    // The server answers "STARTTLS" with reply (and whatever follows it in the same write), then
    // starts the handshake; after it, it echoes.
    void serve_upgrade(const QByteArray& reply) {
        // Goes first because serve() sets a POP3 greeting, which the next line replaces with an
        // SMTP one.
        serve(false);
        server.greeting = "220 ready\r\n";
        // The reply is captured by value, since the handler stays in the server after this
        // function and its argument are gone.
        server.on_line = [reply](LoopbackServer& s, const QByteArray& line) {
            if (line == "STARTTLS") {
                // The order matters: the reply must leave in the clear before the server switches
                // to the handshake.
                s.send(reply);
                s.start_tls();
            } else {
                s.send("250 " + line + "\r\n");
            }
        };
        // With Security::StartTls, connect only opens the connection in the clear. The test itself
        // calls stream.start_tls() after this helper has read the go-ahead.
        ASSERT_TRUE(stream.connect("localhost", server.serverPort(), Security::StartTls));
        EXPECT_EQ(stream.read_line(), QByteArray("220 ready"));
        EXPECT_TRUE(stream.write_line("STARTTLS"));
        EXPECT_EQ(stream.read_line(), QByteArray("220 go ahead"));
        EXPECT_FALSE(stream.is_encrypted());
    }
};

TEST_F(StartTlsStream, UpgradesTheOpenConnection) {
    stream.add_trusted_certificates({cert_->certificate()});
    serve_upgrade("220 go ahead\r\n");
    ASSERT_TRUE(stream.start_tls()) << stream.error().toStdString();
    EXPECT_TRUE(stream.is_encrypted());
    EXPECT_TRUE(stream.write_line("EHLO me"));
    EXPECT_EQ(stream.read_line(), QByteArray("250 EHLO me"));
}

// Connecting and the exchange in the clear succeed without trust. The certificate first matters in
// start_tls(), and a failure there closes the stream instead of falling back to clear text.
TEST_F(StartTlsStream, UntrustedCertificateFailsTheUpgrade) {
    serve_upgrade("220 go ahead\r\n");
    EXPECT_FALSE(stream.start_tls());
    EXPECT_EQ(stream.fault(), StreamFault::Tls);
    EXPECT_TRUE(stream.error().contains("self-signed")) << stream.error().toStdString();
    EXPECT_FALSE(stream.is_open());
}

TEST_F(StartTlsStream, BytesSentInTheClearBeforeTheHandshakeAreRefused) {
    stream.add_trusted_certificates({cert_->certificate()});
    // The helper reads only "220 go ahead", so the second line is left over when start_tls() is
    // called. Kept, it could later pass for a reply received under TLS. The certificate is
    // trusted, so the refusal is not about verification.
    serve_upgrade("220 go ahead\r\n250-AUTH PLAIN\r\n");
    EXPECT_FALSE(stream.start_tls());
    EXPECT_EQ(stream.fault(), StreamFault::Tls);
    EXPECT_FALSE(stream.is_open());
}

} // namespace

namespace {

// Connections to one server through one SocketStreams: the first does a full handshake, the
// next resume its session, and every one checks the certificate.
TEST(TlsSessions, LaterConnectionsToAServerResumeAndStillCheckTheCertificate) {
    test::SmtpSink::Options options;
    options.tls = test::Tls::Starttls;
    test::SmtpSink sink(options);
    ORV_START_OR_SKIP(sink);
    SocketStreams streams;
    streams.trusted_certificates = {sink.certificate().certificate()};
    const MailServer server{QString::fromLatin1(test::kLoopback), sink.port(), sink.user(),
                            sink.password(), Security::StartTls};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A new stream each round, destroyed at its end, so what is needed to resume must outlive
        // it in streams. It is declared before the client, which refers to it.
        const std::unique_ptr<ByteStream> stream = streams.make_stream();
        SmtpClient client(*stream);
        client.set_helo_name("client.test");
        const MailResult r = client.connect(server, SmtpAuth::Login);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // False for round 0, true for rounds 1 and 2. The cast relies on make_stream() handing out
        // a SocketStream.
        EXPECT_EQ(static_cast<SocketStream&>(*stream).resumed(), i > 0);
        EXPECT_FALSE(stream->peer_certificate().isNull());
        EXPECT_TRUE(client.quit().ok());
    }
}

// A resumed session brings no certificate, so the one it was made with is checked again: once it
// has expired (the clock moved past it), the resumed connection is refused too.
TEST(TlsSessions, AResumedSessionWhoseCertificateNoLongerPassesIsRefused) {
    test::SmtpSink::Options options;
    options.tls = test::Tls::Starttls;
    test::SmtpSink sink(options);
    ORV_START_OR_SKIP(sink);
    // Shared with the stream, so the test can later change the very context that the second
    // connection uses.
    const auto tls = std::make_shared<TlsContexts>(QList{sink.certificate().certificate()});
    SocketStream stream(StreamTimeouts{5'000, 5'000}, tls);
    SmtpClient client(stream);
    client.set_helo_name("client.test");
    const MailServer server{QString::fromLatin1(test::kLoopback), sink.port(), sink.user(),
                            sink.password(), Security::StartTls};
    // This connection has to succeed, as it makes the session that the second one would resume.
    ASSERT_TRUE(client.connect(server, SmtpAuth::Login).ok());
    EXPECT_TRUE(client.quit().ok());

    QString why;
    // Host and port must be those of the first connection, to get the context that belongs to this
    // server.
    X509_STORE* store = tls->context_for(server.host, server.port, &why)->store();
    // Moves the time used for verification 30 days ahead, 2,592,000 seconds, without touching the
    // system clock. The certificate has to expire within that span for the test to hold.
    X509_VERIFY_PARAM_set_time(X509_STORE_get0_param(store), std::time(nullptr) + 30 * 86'400);
    // Drops the lines of the first connection, so the last check sees the second attempt alone.
    client.clear_sent_lines();
    const MailResult r = client.connect(server, SmtpAuth::Login);
    EXPECT_EQ(r.status, MailStatus::TlsFailed);
    EXPECT_TRUE(r.error.contains("The certificate has expired")) << r.error.toStdString();
    // The attempt ends at the handshake: no second EHLO and no login follow STARTTLS, so the user
    // name and password are not sent.
    EXPECT_EQ(client.sent_lines(), QStringList({"EHLO client.test", "STARTTLS"}));
}

} // namespace
