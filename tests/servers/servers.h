// Real mail servers on loopback for the mail tests: Dovecot for POP3 and an aiosmtpd
// sink for SMTP. Each instance lives in its own temporary folder on its own port and
// is stopped by its destructor, also when a test fails.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv::test {

inline constexpr const char* kLoopback = "127.0.0.1";

enum class Tls {
    None,     // plain connection
    Starttls, // plain greeting, then STLS / STARTTLS
    Implicit, // TLS from the first byte (pop3s, smtps)
};

// Skipped: this machine cannot run the server (not installed, or not as this user).
// Failed: it should have started and did not, which is a fault.
struct Started {
    enum Status { Ok, Skipped, Failed };
    Status status = Failed;
    QString why;
    bool ok() const { return status == Ok; }
};

// Starts the server or ends the calling test: skipped or failed as start() says.
#define ORV_START_OR_SKIP(server)                                                                  \
    do {                                                                                           \
        const ::orv::test::Started orv_started_ = (server).start();                                \
        if (orv_started_.status == ::orv::test::Started::Skipped)                                  \
            GTEST_SKIP() << qPrintable(orv_started_.why);                                          \
        ASSERT_TRUE(orv_started_.ok()) << qPrintable(orv_started_.why);                            \
    } while (false)

// A self-signed certificate for "localhost" and 127.0.0.1. A client that adds it as
// its only CA can verify the test servers the way it verifies real ones.
struct TestCertificate {
    QString cert_file;
    QString key_file;
    bool valid() const { return !cert_file.isEmpty(); }
    QSslCertificate certificate() const;
    QSslKey key() const;
};

// Makes the certificate and key in `dir` with the openssl tool; without `for_ip` it names only
// "localhost", so a connection to 127.0.0.1 must fail its host-name check.
bool make_test_certificate(const QString& dir, TestCertificate* out, QString* why,
                           bool for_ip = true);

// A port on 127.0.0.1 that was free a moment ago.
quint16 free_loopback_port();

// Copies a folder with everything in it (the sample data home, for a run that may change it).
bool copy_tree(const QString& from, const QString& to);

class Dovecot {
public:
    struct Options {
        Tls tls = Tls::None;
    };

    Dovecot();
    explicit Dovecot(Options options);
    ~Dovecot();
    Dovecot(const Dovecot&) = delete;
    Dovecot& operator=(const Dovecot&) = delete;

    // Returns once the port greets with "+OK" (at most about 10 s).
    Started start();
    // Stops the master by its pid file and waits until the port is closed.
    void stop();
    bool running() const;

    quint16 port() const { return port_; }
    Tls tls() const { return options_.tls; }
    const TestCertificate& certificate() const { return cert_; }

    // Users can be added and mail delivered before or after start().
    // The password may not hold ':' or a line break (passwd-file fields).
    bool add_user(const QString& name, const QString& password);
    // Drops one message into the user's Maildir/new/; POP3 numbers messages in
    // the order they were delivered.
    bool deliver(const QString& user, const QByteArray& raw);
    // Messages in the mailbox (new and seen), -1 for an unknown user.
    int mailbox_count(const QString& user) const;

    // Dovecot's own log and its standard error, for failure messages.
    QString log() const;

private:
    QString path(const QString& relative) const;
    bool write_config(QString* why) const;
    bool prepare_home(const QString& user) const;
    bool write_passwd(const QByteArray& bytes) const;
    QString maildir(const QString& user) const;

    Options options_;
    QTemporaryDir dir_;
    QProcess process_;
    TestCertificate cert_;
    quint16 port_ = 0;
    bool root_ = false;
    uint uid_ = 0;
    uint gid_ = 0;
    QString login_user_;
    QString internal_user_;
    QString internal_group_;
    QStringList users_;
};

struct SmtpMessage {
    QString from;
    QStringList recipients;
    QByteArray bytes;   // as received, dot-unstuffed, CRLF line ends
    QString login;      // the AUTH user name, empty when the client did not log in
    QString helo;       // the name the client gave in EHLO or HELO
    QString connection; // the client's address and port: the same for one session's messages
};

class SmtpSink {
public:
    struct Options {
        QString user = QStringLiteral("sender@orvane.test");
        QString password = QStringLiteral("sink-pass-42");
        Tls tls = Tls::None; // with Starttls, AUTH is offered only after STARTTLS
        // Recipients refused at RCPT: "address" is answered with 550, "450 address" with that
        // code (a 4xx is a refusal for now).
        QStringList refused;
        // Senders refused at MAIL FROM with 553, as a server that checks the login owns the sender;
        // "rcpt address" refuses that sender at every RCPT instead, as Postfix does with
        // smtpd_delay_reject.
        QStringList refused_senders;
        // The SIZE the server announces and holds to.
        qint64 size_limit = 33554432;
    };

    SmtpSink();
    explicit SmtpSink(Options options);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    // Returns once the port greets with "220" (at most about 10 s).
    Started start();
    void stop();
    bool running() const;

    quint16 port() const { return port_; }
    Tls tls() const { return options_.tls; }
    const QString& user() const { return options_.user; }
    const QString& password() const { return options_.password; }
    const TestCertificate& certificate() const { return cert_; }

    // Take effect at the next RCPT or MAIL FROM, also while the server runs; entries as in
    // Options.
    bool set_refused(const QStringList& recipients);
    bool set_refused_senders(const QStringList& senders);
    // Messages for these recipients ("code address") are refused at the end of their data: 552
    // as too big, another 5xx as a content check, a 4xx for now.
    bool set_refused_data(const QStringList& recipients);
    // The pause between storing a message and answering 250 to it, from the next message on: a
    // client killed meanwhile has sent a message it never heard was taken.
    bool set_reply_delay(int ms);
    // How many messages were taken, without reading them.
    int message_count() const;
    // Every message accepted so far, oldest first. A message is stored before the
    // server answers 250 to its data, so no waiting is needed.
    QList<SmtpMessage> messages() const;
    void clear_messages();

    QString log() const;

private:
    QString path(const QString& relative) const;

    Options options_;
    QTemporaryDir dir_;
    QProcess process_;
    TestCertificate cert_;
    quint16 port_ = 0;
};

} // namespace orv::test
