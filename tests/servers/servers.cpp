/*
 * Runs a Dovecot POP3 server and a Python SMTP sink as child processes on loopback, each with a
 * temporary folder of its own. Starting one makes a certificate if TLS is wanted, writes the files
 * the server needs, launches it and waits for its greeting; the result tells a missing
 * prerequisite (Skipped) from a real fault (Failed). Tests then talk to the servers through files:
 * accounts and Maildir folders for Dovecot, a spool folder for the sink. Stopping, which the
 * destructors also do, ends the process and waits for its port to close.
 */
#include "servers.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace orv::test {

namespace {

// Limits each wait, not the whole start: launching and greeting may take this long one after the
// other.
constexpr int kStartMs = 10000;
constexpr int kStopMs = 5000;
constexpr int kStartAttempts = 3;

// A crashed test must not leave a server behind on the machine.
void die_with_parent(QProcess& process) {
    // The modifier runs in the child between fork and exec, so it has to be set before start().
    // The kernel sends the signal when the thread that started the child ends.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// A file that is missing or cannot be opened reads as empty, so callers can ask for logs or
// accounts that do not exist yet.
QString read_text(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// QSaveFile writes to a temporary file and renames it on commit, so a running server sees the old
// content or the new, not half of it. Permissions are set before the commit, so the file does not
// appear under its name with wider ones. Leaving early drops the temporary file and keeps the old
// content.
bool write_file(const QString& file, const QByteArray& bytes, QFile::Permissions perms = {}) {
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return false;
    if (perms && !f.setPermissions(perms)) return false;
    return f.commit();
}

// Empty lines are dropped before counting: of 20 filled lines the first 5 go and the last 15 stay.
QString tail(const QString& text, int lines = 15) {
    QStringList all = text.split('\n', Qt::SkipEmptyParts);
    if (all.size() > lines) all = all.mid(all.size() - lines);
    return all.join('\n');
}

// True once the port answers with a line that starts with `greeting`.
bool greets(quint16 port, Tls tls, const TestCertificate& cert, const QByteArray& greeting,
            int timeout_ms) {
    QSslSocket socket;
    if (tls == Tls::Implicit) {
        QSslConfiguration config = socket.sslConfiguration();
        // The certificate is self-signed, so it has to be named as its own authority before
        // connecting, or the handshake fails.
        config.setCaCertificates({cert.certificate()});
        socket.setSslConfiguration(config);
        socket.connectToHostEncrypted(kLoopback, port);
        if (!socket.waitForEncrypted(timeout_ms)) return false;
    } else {
        // STARTTLS servers come this way too: they greet in the clear and switch to TLS later.
        socket.connectToHost(kLoopback, port);
        if (!socket.waitForConnected(timeout_ms)) return false;
    }
    // The deadline starts afresh after connecting, so one call can last about twice timeout_ms.
    QDeadlineTimer deadline(timeout_ms);
    while (!socket.canReadLine() && !deadline.hasExpired())
        if (!socket.waitForReadyRead(int(deadline.remainingTime()))) break;
    // Checked again after the loop because a break or an expired deadline may leave only part of a
    // line, and that does not count as a greeting.
    return socket.canReadLine() && socket.readLine().startsWith(greeting);
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(kLoopback, port);
    return socket.waitForConnected(200);
}

// Waits until `port` greets, giving up early when the process has gone.
bool wait_for_greeting(QProcess& process, quint16 port, Tls tls, const TestCertificate& cert,
                       const QByteArray& greeting) {
    QDeadlineTimer deadline(kStartMs);
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::Running) return false;
        if (greets(port, tls, cert, greeting, 1000)) return true;
        // A refused connection fails at once; without the pause this loop would spin until the
        // server listens.
        QThread::msleep(20);
    }
    return false;
}

// Asks with SIGTERM first and kills only after kStopMs. A pid of 0 leaves the signalling to
// QProcess.
void end_process(QProcess& process, qint64 pid) {
    if (process.state() == QProcess::NotRunning) return;
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    else
        process.terminate();
    if (!process.waitForFinished(kStopMs)) {
        process.kill();
        process.waitForFinished(kStopMs);
    }
}

// Children of a server may hold the listening socket a moment after it has gone.
void wait_until_closed(quint16 port) {
    // Gives up quietly after kStopMs. Port 0 means no port was ever obtained, so there is nothing
    // to wait for.
    QDeadlineTimer deadline(kStopMs);
    while (port != 0 && !deadline.hasExpired() && accepts(port))
        QThread::msleep(20);
}

QString find_program(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    // The system folders are often not in an ordinary user's PATH, though daemons are installed
    // there.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {"/usr/sbin", "/usr/local/sbin", "/sbin"});
    return found;
}

// Maildir names sort by time first; keep them strictly increasing within the process
// so messages delivered in a quick loop keep their order.
QString next_maildir_name() {
    static qint64 last_us = 0;
    qint64 now_us = QDateTime::currentMSecsSinceEpoch() * 1000;
    // The clock gives whole milliseconds, so two calls within one millisecond would tie; the
    // second takes the previous value plus 1, for example 5000000 and then 5000001. The same rule
    // covers a clock that is set back.
    last_us = std::max(now_us, last_us + 1);
    static quint64 seq = 0;
    // The microseconds are padded to six digits so that names sort as text in the same order as in
    // time: 1700000000000001 becomes 1700000000.M000001 and so on.
    return QStringLiteral("%1.M%2P%3Q%4.orvane")
        .arg(last_us / 1000000)
        .arg(last_us % 1000000, 6, 10, QLatin1Char('0'))
        .arg(::getpid())
        .arg(++seq, 8, 10, QLatin1Char('0'));
}

// The size as POP3 reports it, with every bare LF counted as CRLF.
qint64 virtual_size(const QByteArray& raw) {
    qint64 size = raw.size();
    // Takes "a\nb\r\n" from 5 bytes to 6: the first LF has no CR before it and counts twice, the
    // second already has one. The test for i == 0 keeps the look-back inside the array.
    for (qsizetype i = 0; i < raw.size(); ++i)
        if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) ++size;
    return size;
}

} // namespace

// ---------------------------------------------------------------------------------

QSslCertificate TestCertificate::certificate() const {
    // An unreadable file gives a null certificate, which make_test_certificate uses as its final
    // check.
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(cert_file);
    return certs.isEmpty() ? QSslCertificate() : certs.first();
}

// Reads the key as PEM with an elliptic curve, which is what make_test_certificate asks openssl
// for; another key type would need a change here as well.
QSslKey TestCertificate::key() const {
    QFile f(key_file);
    return f.open(QIODevice::ReadOnly) ? QSslKey(f.readAll(), QSsl::Ec, QSsl::Pem) : QSslKey();
}

// Fills in *out only on full success and *why only on failure, so a caller's certificate stays as
// it was when openssl fails.
bool make_test_certificate(const QString& dir, TestCertificate* out, QString* why, bool for_ip) {
    const QString openssl = find_program("openssl");
    if (openssl.isEmpty()) {
        *why = "openssl not found (scripts/install-deps.sh installs it)";
        return false;
    }
    TestCertificate cert{dir + "/test-cert.pem", dir + "/test-key.pem"};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString names =
        for_ip ? "subjectAltName=DNS:localhost,IP:127.0.0.1" : "subjectAltName=DNS:localhost";
    // The -nodes option leaves the key unencrypted, so a server can load it without asking for a
    // passphrase.
    process.start(openssl,
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-days", "7", "-subj", "/CN=localhost", "-addext", names, "-keyout",
                   cert.key_file, "-out", cert.cert_file});
    if (!process.waitForFinished(kStartMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // Matters after a timeout, when openssl may still be running; a process that has already
        // ended is not affected.
        process.kill();
        *why = "openssl req failed: " + QString::fromUtf8(process.readAll());
        return false;
    }
    if (cert.certificate().isNull()) {
        *why = "openssl wrote no readable certificate";
        return false;
    }
    *out = cert;
    return true;
}

// Stops at the first failure and leaves what was copied so far. QFile::copy does not overwrite, so
// a file already present in the target counts as a failure, while an existing folder does not.
bool copy_tree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // With from "a" and to "b", the entry a/x/y.txt goes to b/x/y.txt.
        const QString dst = to + u'/' + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir() ? !QDir().mkpath(dst) : !QFile::copy(src, dst)) return false;
    }
    return true;
}

// The port is only known to be free at the moment of the probe: once closed here, another process
// may take it, which is why Dovecot::start() tries more than once. Returns 0 when nothing could be
// bound.
quint16 free_loopback_port() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) return 0;
    // Has to be read before close(), after which the server no longer reports a port.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// ---------------------------------------------------------------------------------

Dovecot::Dovecot() : Dovecot(Options{}) {}

Dovecot::Dovecot(Options options)
    : options_(options), dir_(QDir::tempPath() + "/orvane-dovecot-XXXXXX") {
    // Running as root decides three things later on: which users Dovecot runs as, whether files
    // are handed over with chown, and whether the login processes may use chroot.
    root_ = ::geteuid() == 0;
    if (root_) {
        // Dovecot's own users, as on a real installation; mailboxes belong to "dovecot".
        if (const passwd* pw = ::getpwnam("dovecot")) {
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
        }
        login_user_ = "dovenull";
        internal_user_ = "dovecot";
    } else {
        // Unprivileged, everything runs as the current user.
        uid_ = ::getuid();
        gid_ = ::getgid();
        const passwd* pw = ::getpwuid(uid_);
        const group* gr = ::getgrgid(gid_);
        // A user id without an account entry leaves the name empty, and start() then skips.
        login_user_ = internal_user_ = pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
        internal_group_ = gr ? QString::fromLocal8Bit(gr->gr_name) : QString();
    }
    if (dir_.isValid()) {
        // The mail processes run as another user and must reach the homes below.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther);
        QDir(dir_.path()).mkpath("state");
        QDir(dir_.path()).mkpath("home");
        // An empty account file lets the server start before any user has been added.
        write_passwd(QByteArray());
    }
}

Dovecot::~Dovecot() {
    // Runs before the members are destroyed, so the temporary folder is still there while the
    // server shuts down.
    stop();
}

QString Dovecot::path(const QString& relative) const {
    return dir_.path() + '/' + relative;
}

QString Dovecot::maildir(const QString& user) const {
    return path("home/" + user + "/Maildir");
}

bool Dovecot::running() const {
    return process_.state() == QProcess::Running;
}

// Uses the current port_ and cert_, so it must run again after each new port and only once the
// certificate exists.
bool Dovecot::write_config(QString* why) const {
    QString conf;
    auto line = [&conf](const QString& text) { conf += text + '\n'; };
    line("protocols = pop3");
    line("listen = 127.0.0.1");
    // stop() looks for master.pid in this folder, so the two paths must stay the same.
    line("base_dir = " + path("run"));
    line("state_dir = " + path("state"));
    line("log_path = " + path("dovecot.log"));
    // Lets tests without TLS log in with a plain password.
    line("disable_plaintext_auth = no");
    line("auth_mechanisms = plain login");
    // Tests refuse logins on purpose: answer those fast, and keep the per-address
    // penalty (mode 0 below) from delaying the next good login by seconds.
    line("auth_failure_delay = 0");
    // Dovecot refuses mail users whose id is below this limit, and the system's own dovecot
    // account usually has a low one.
    line("first_valid_uid = 1");
    line("default_login_user = " + login_user_);
    line("default_internal_user = " + internal_user_);
    if (!internal_group_.isEmpty()) line("default_internal_group = " + internal_group_);
    // The tilde is the home written by add_user(), which makes this the same folder that maildir()
    // returns.
    line("mail_location = maildir:~/Maildir");
    // Test mail is thrown away with the folder; syncing it to disk only costs time.
    line("mail_fsync = never");
    if (options_.tls == Tls::None) {
        line("ssl = no");
    } else {
        // Applies to STARTTLS as well: logins are refused until the connection is encrypted.
        line("ssl = required");
        // The "<" makes Dovecot read the value from the file instead of taking the path itself as
        // the value.
        line("ssl_cert = <" + cert_.cert_file);
        line("ssl_key = <" + cert_.key_file);
    }
    line("passdb {");
    line("  driver = passwd-file");
    line("  args = scheme=PLAIN username_format=%u " + path("passwd"));
    line("}");
    // The same file serves twice: above for the password, here for the user id, group id and home.
    line("userdb {");
    line("  driver = passwd-file");
    line("  args = username_format=%u " + path("passwd"));
    line("}");
    const bool implicit = options_.tls == Tls::Implicit;
    line("service pop3-login {");
    // Only root may call chroot, so the setting is emptied for an ordinary user.
    if (!root_) line("  chroot =");
    line("  inet_listener pop3 {");
    // With port_ 40123 and implicit TLS, pop3 gets 0 and pop3s gets 40123; otherwise it is the
    // other way round, so one listener is open at a time.
    line(QStringLiteral("    port = %1").arg(implicit ? 0 : port_));
    line("  }");
    // Port 0 switches a listener off; the stock 995 would clash between instances.
    line("  inet_listener pop3s {");
    line(QStringLiteral("    port = %1").arg(implicit ? port_ : 0));
    if (implicit) line("    ssl = yes");
    line("  }");
    line("}");
    line("service anvil {");
    if (!root_) line("  chroot =");
    line("  unix_listener anvil-auth-penalty {");
    line("    mode = 0");
    line("  }");
    line("}");
    if (!write_file(path("dovecot.conf"), conf.toUtf8())) {
        *why = "cannot write " + path("dovecot.conf");
        return false;
    }
    return true;
}

// Does nothing when the server is already running. After a stop() it can be called again:
// accounts, mail and certificate are kept, but the port is new.
Started Dovecot::start() {
    if (running()) return {Started::Ok, {}};
    const QString dovecot = find_program("dovecot");
    if (dovecot.isEmpty())
        return {Started::Skipped,
                "dovecot not installed (scripts/install-deps.sh installs dovecot-pop3d)"};
    if (!dir_.isValid()) return {Started::Failed, "no temporary folder: " + dir_.errorString()};
    // Here uid_ is 0 when the constructor found no dovecot account to take over from root.
    if (root_ && uid_ == 0)
        return {Started::Skipped,
                "running as root but there is no 'dovecot' user to own the mailboxes"};
    if (login_user_.isEmpty())
        return {Started::Skipped, "the current user has no name for dovecot to run as"};
    QString why;
    if (options_.tls != Tls::None && !cert_.valid() &&
        !make_test_certificate(dir_.path(), &cert_, &why))
        return {Started::Failed, why};

    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        port_ = free_loopback_port();
        if (port_ == 0) return {Started::Failed, "no free port on 127.0.0.1"};
        if (!write_config(&why)) return {Started::Failed, why};
        // A message left from the previous attempt would otherwise be taken for a new port clash
        // and cause a needless retry.
        QFile::remove(path("dovecot.log"));
        process_.setStandardOutputFile(path("dovecot.stderr"));
        process_.setStandardErrorFile(path("dovecot.stderr"));
        die_with_parent(process_);
        // In the foreground so the process stays ours; the master still writes its pid file.
        process_.start(dovecot, {"-F", "-c", path("dovecot.conf")});
        if (process_.waitForStarted(kStartMs) &&
            wait_for_greeting(process_, port_, options_.tls, cert_, "+OK"))
            return {Started::Ok, {}};
        const QString output = log();
        // Also clears away a server that started but did not greet, before the next attempt or the
        // failure report.
        stop();
        // Another process took the port between our probe and dovecot's bind.
        if (!output.contains("Address already in use")) break;
    }
    why = QStringLiteral("dovecot did not greet on 127.0.0.1:%1 within %2 s")
              .arg(port_)
              .arg(kStartMs / 1000);
    const QString output = tail(log());
    if (!output.isEmpty()) why += ":\n" + output;
    // An ordinary user may lack the rights Dovecot needs, so a failure there only skips the test;
    // as root the same failure counts.
    if (!root_)
        return {Started::Skipped,
                "dovecot cannot start as this user (the tests run it as root): " + why};
    return {Started::Failed, why};
}

void Dovecot::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    bool ok = false;
    // The pid file is believed only if it names our own child; when it is missing, unreadable or
    // holds another number, the QProcess id is used instead.
    qint64 pid = read_text(path("run/master.pid")).trimmed().toLongLong(&ok);
    if (!ok || pid != process_.processId()) pid = process_.processId();
    end_process(process_, pid);
    wait_until_closed(port_);
}

bool Dovecot::prepare_home(const QString& user) const {
    const QString home = path("home/" + user);
    // Goes through the levels one by one because mkpath and chown do not hand over the parents:
    // each folder needs the mailbox owner. Existing folders are fine, so adding a user again keeps
    // the mail.
    for (const QString& sub :
         {QString(), QStringLiteral("/Maildir"), QStringLiteral("/Maildir/new"),
          QStringLiteral("/Maildir/cur"), QStringLiteral("/Maildir/tmp")}) {
        const QString dir = home + sub;
        if (!QDir().mkpath(dir)) return false;
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (root_ && ::chown(QFile::encodeName(dir).constData(), uid_, gid_) != 0) return false;
    }
    return true;
}

// Adding a name that exists replaces its password and keeps its mailbox.
bool Dovecot::add_user(const QString& name, const QString& password) {
    static const QRegularExpression bad_name("[^A-Za-z0-9._@+-]");
    // A colon separates the fields of an account line and a line break ends it, so neither may
    // occur in a value. The name also becomes a folder name, so a slash is refused.
    if (!dir_.isValid() || name.isEmpty() || name.contains(bad_name) || password.contains(':') ||
        password.contains('\n') || password.contains('\r'))
        return false;
    if (!prepare_home(name)) return false;
    users_.removeAll(name);
    users_.append(name);
    // Dovecot rereads the file when it changes, so this works on a running server too.
    QByteArray passwd;
    const QStringList lines = read_text(path("passwd")).split('\n', Qt::SkipEmptyParts);
    // The colon is part of the comparison, so adding "ann" drops the old "ann:" line and leaves
    // "anna:" alone.
    for (const QString& entry : lines)
        if (!entry.startsWith(name + ':')) passwd += entry.toUtf8() + '\n';
    // With ids 100 and 101, sally's line reads sally:{PLAIN}password:100:101::home folder::, where
    // the empty fields are ones Dovecot does not need here.
    passwd += QStringLiteral("%1:{PLAIN}%2:%3:%4::%5::\n")
                  .arg(name, password)
                  .arg(uid_)
                  .arg(gid_)
                  .arg(path("home/" + name))
                  .toUtf8();
    return write_passwd(passwd);
}

// Read by the auth processes, which run as the mailbox owner.
bool Dovecot::write_passwd(const QByteArray& bytes) const {
    const QString file = path("passwd");
    // Each write puts a new file in place, owned by whoever runs the test. As root it must
    // therefore be handed over every time, since only its owner may read it.
    return write_file(file, bytes, QFile::ReadOwner | QFile::WriteOwner) &&
           (!root_ || ::chown(QFile::encodeName(file).constData(), uid_, gid_) == 0);
}

// Puts the mail straight into the Maildir, so the server need not be running, but the user must
// have been added first.
bool Dovecot::deliver(const QString& user, const QByteArray& raw) {
    if (!users_.contains(user)) return false;
    const QString name = next_maildir_name();
    const QString tmp = maildir(user) + "/tmp/" + name;
    // S= and W= spare Dovecot reading every file to answer STAT and LIST.
    const QString target =
        maildir(user) + "/new/" +
        QStringLiteral("%1,S=%2,W=%3").arg(name).arg(raw.size()).arg(virtual_size(raw));
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly) || f.write(raw) != raw.size()) return false;
    // Closing flushes what QFile still holds in its buffer, so the file is complete before it is
    // moved.
    f.close();
    // Changes the owner before the move, so a message is readable for Dovecot as soon as it shows
    // up in new/.
    if (root_ && ::chown(QFile::encodeName(tmp).constData(), uid_, gid_) != 0) return false;
    // Written in tmp/ and moved, so Dovecot never sees half a message.
    return ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) == 0;
}

int Dovecot::mailbox_count(const QString& user) const {
    // Keeps a mistyped user name apart from an empty mailbox.
    if (!users_.contains(user)) return -1;
    int count = 0;
    // Dovecot moves messages from new/ to cur/ once a session has seen them, so both are counted.
    for (const char* sub : {"/new", "/cur"})
        count += int(QDir(maildir(user) + sub).entryList(QDir::Files).size());
    return count;
}

QString Dovecot::log() const {
    return read_text(path("dovecot.stderr")) + read_text(path("dovecot.log"));
}

// ---------------------------------------------------------------------------------

SmtpSink::SmtpSink() : SmtpSink(Options{}) {}

SmtpSink::SmtpSink(Options options)
    : options_(std::move(options)), dir_(QDir::tempPath() + "/orvane-smtp-XXXXXX") {
    if (dir_.isValid()) {
        QDir(dir_.path()).mkpath("spool");
        // Written before the server starts, so the refusals hold from the first connection on.
        set_refused(options_.refused);
        set_refused_senders(options_.refused_senders);
    }
}

SmtpSink::~SmtpSink() {
    stop();
}

QString SmtpSink::path(const QString& relative) const {
    return dir_.path() + '/' + relative;
}

bool SmtpSink::running() const {
    return process_.state() == QProcess::Running;
}

Started SmtpSink::start() {
    if (running()) return {Started::Ok, {}};
    // A fixed path rather than the first python3 in PATH, because the python3-aiosmtpd package
    // installs for the system's interpreter.
    const QString python = "/usr/bin/python3";
    if (!QFileInfo(python).isExecutable()) return {Started::Skipped, python + " not found"};
    if (!dir_.isValid()) return {Started::Failed, "no temporary folder: " + dir_.errorString()};
    QString why;
    if (options_.tls != Tls::None && !cert_.valid() &&
        !make_test_certificate(dir_.path(), &cert_, &why))
        return {Started::Failed, why};
    // The password is passed in a file only its owner can read, so it does not show among the
    // process arguments.
    if (!write_file(path("password"), options_.password.toUtf8(),
                    QFile::ReadOwner | QFile::WriteOwner))
        return {Started::Failed, "cannot write " + path("password")};

    QStringList args = {
        ORVANE_SMTP_SERVER_SCRIPT, "--spool",       path("spool"), "--user", options_.user,
        "--password-file",         path("password")};
    if (options_.tls != Tls::None)
        args << "--tls" << (options_.tls == Tls::Starttls ? "starttls" : "implicit") << "--cert"
             << cert_.cert_file << "--key" << cert_.key_file;
    args << "--size-limit" << QString::number(options_.size_limit);
    // Only the error output goes to a file; standard output stays a pipe because the port is read
    // from it below.
    process_.setStandardErrorFile(path("smtp.log"));
    die_with_parent(process_);
    process_.start(python, args);

    // The server binds port 0 itself and tells which port it got.
    QDeadlineTimer deadline(kStartMs);
    QByteArray out;
    if (process_.waitForStarted(kStartMs)) {
        // Reads until a whole line is there, since "PORT 40" and "123" may arrive separately. Ends
        // early if the process stops.
        while (!out.contains('\n') && !deadline.hasExpired() &&
               process_.state() == QProcess::Running) {
            process_.waitForReadyRead(100);
            out += process_.readAllStandardOutput();
        }
    }
    // "PORT 40123" gives 40123; other output or a number that cannot be parsed gives 0, which
    // counts as a failed start.
    port_ = out.startsWith("PORT ") ? quint16(out.mid(5).trimmed().toUInt()) : 0;
    if (port_ != 0 && wait_for_greeting(process_, port_, options_.tls, cert_, "220"))
        return {Started::Ok, {}};

    why = "the SMTP sink did not start within " + QString::number(kStartMs / 1000) + " s";
    const QString output = tail(log());
    stop();
    // Python's own message for a missing module: the package is not installed, so the test is
    // skipped. Any other output is a real failure.
    if (output.contains("No module named 'aiosmtpd'"))
        return {Started::Skipped,
                "aiosmtpd is missing (scripts/install-deps.sh installs python3-aiosmtpd)"};
    return {Started::Failed, output.isEmpty() ? why : why + ":\n" + output};
}

void SmtpSink::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    end_process(process_, 0);
    wait_until_closed(port_);
}

bool SmtpSink::set_reply_delay(int ms) {
    return write_file(path("spool/delay.txt"), QByteArray::number(ms) + '\n');
}

// Counts the description files only, as messages() does, so the two agree on the number.
int SmtpSink::message_count() const {
    return int(QDir(path("spool")).entryList({"*.json"}, QDir::Files).size());
}

bool SmtpSink::set_refused(const QStringList& recipients) {
    return write_file(path("spool/refused.txt"), recipients.join('\n').toUtf8() + '\n');
}

bool SmtpSink::set_refused_senders(const QStringList& senders) {
    return write_file(path("spool/refused_senders.txt"), senders.join('\n').toUtf8() + '\n');
}

// The constructor does not write this list, so its file exists only after the first call.
bool SmtpSink::set_refused_data(const QStringList& recipients) {
    return write_file(path("spool/refused_data.txt"), recipients.join('\n').toUtf8() + '\n');
}

QList<SmtpMessage> SmtpSink::messages() const {
    QList<SmtpMessage> list;
    const QDir spool(path("spool"));
    // Sorted by file name, which fixes the order; tests that pick a message by index depend on it.
    for (const QString& meta_name : spool.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        // Strips only the last suffix, so a name with further dots still finds its .eml partner.
        const QString base = spool.filePath(QFileInfo(meta_name).completeBaseName());
        // Unreadable JSON gives an empty object: the entry stays in the list with blank fields.
        const QJsonObject meta =
            QJsonDocument::fromJson(read_text(base + ".json").toUtf8()).object();
        SmtpMessage message;
        message.from = meta.value("from").toString();
        for (const QJsonValue& to : meta.value("recipients").toArray())
            message.recipients << to.toString();
        message.login = meta.value("login").toString();
        message.helo = meta.value("helo").toString();
        message.connection = meta.value("connection").toString();
        QFile eml(base + ".eml");
        if (eml.open(QIODevice::ReadOnly)) message.bytes = eml.readAll();
        list << message;
    }
    return list;
}

// Leaves the .txt files alone, so refusals and the reply delay stay in force.
void SmtpSink::clear_messages() {
    QDir spool(path("spool"));
    for (const QString& name : spool.entryList({"*.json", "*.eml"}, QDir::Files))
        spool.remove(name);
}

QString SmtpSink::log() const {
    return read_text(path("smtp.log"));
}

} // namespace orv::test
