// Mail-pass speed: a mailbox of CmdMsgs in a real Dovecot, answered through a real aiosmtpd,
// by three programs on the same servers: the protocol floor (a Python script that does only
// the wire work), fetchmail, and `orvane --headless --once` on a data home that has started
// once before. Each runs in the clear and with STARTTLS on both servers (certificates checked
// against the test servers' own; fetchmail cannot upgrade its SMTP side, so it hands the mail
// to the plain aiosmtpd there). Each figure is one whole process run, start-up included; peak
// memory is that process's own maximum resident set. The phase split is the time until the
// first reply arrived (start-up and reading the mailbox: the replies wait until it is read)
// and the time from then to the end (sending, then QUIT to the mailbox).
//
//   bench_mailpass [--messages=250,1000] [Google Benchmark flags]
//   --benchmark_filter=starttls/orvane runs one mode of one program.
//   For figures: --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true, so
//   a change in the machine's load falls on all three programs alike.
//   ORVANE_BENCH_BASELINE=/path/to/orvane also runs another build of the program (an earlier
//   commit's) in the same rounds, and prints this build's ratio to it.
//   ORVANE_BENCH_KEEP=1 keeps each run's folder (data home, output) and names it;
//   ORVANE_BENCH_WRAP="perf record -g -o FILE --" runs the program under a profiler.
//
// Exits 77 when the servers cannot run on this machine (CTest shows a skip), 1 when a run
// did not deliver every reply or left mail behind.
#include "core/files.h"
#include "core/ini.h"

#include "servers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

using orv::test::Dovecot;
using orv::test::SmtpSink;

const QString kPopUser = QStringLiteral("sally");
const QString kPopPassword = QStringLiteral("bench-pop-pass-7");
constexpr int kTimeoutSeconds = 900;

orv::test::SmtpSink::Options tls_sink() {
    orv::test::SmtpSink::Options o;
    o.tls = orv::test::Tls::Starttls;
    return o;
}

struct Servers {
    Dovecot pop;
    SmtpSink smtp;
    Dovecot pop_tls{Dovecot::Options{orv::test::Tls::Starttls}};
    SmtpSink smtp_tls{tls_sink()};
    QTemporaryDir dir;
    QString ca_file; // both TLS servers' certificates
};
Servers* g_servers = nullptr;
bool g_failed = false;

enum class Mode { Clear, StartTls };

const char* mode_name(Mode m) {
    return m == Mode::Clear ? "clear" : "starttls";
}

Dovecot& pop_of(Mode m) {
    return m == Mode::Clear ? g_servers->pop : g_servers->pop_tls;
}

SmtpSink& smtp_of(Mode m) {
    return m == Mode::Clear ? g_servers->smtp : g_servers->smtp_tls;
}

enum class Tool { Floor, Fetchmail, Orvane, Baseline };

// Another build of the program, to compare with in the same run; empty when none is given.
QString baseline_program() {
    return qEnvironmentVariable("ORVANE_BENCH_BASELINE");
}

bool is_orvane(Tool t) {
    return t == Tool::Orvane || t == Tool::Baseline;
}

const char* tool_name(Tool t) {
    switch (t) {
    case Tool::Floor:
        return "floor (poplib+smtplib)";
    case Tool::Fetchmail:
        return "fetchmail";
    case Tool::Orvane:
        return "orvane --once";
    case Tool::Baseline:
        return "baseline orvane";
    }
    return "";
}

struct Figure {
    double per_second = 0;
    double peak_mib = 0;
    double cpu_seconds = 0;
    double read_ms = 0; // per message, until the first reply; 0 when unknown
    double send_ms = 0; // per message, from the first reply to the end
};
// Every good run, by mode, tool and message count, for the closing summary.
std::map<std::tuple<Mode, Tool, int>, std::vector<Figure>> g_figures;

// ---------------------------------------------------------------------------------------
// One child process, timed and measured on its own. Its peak memory is read from
// /proc/PID/status (VmHWM) while it runs: wait4's ru_maxrss would also count the memory of
// this process, which the child shares until its exec, and RUSAGE_CHILDREN mixes in every
// earlier child.

struct Run {
    bool started = false;
    bool timed_out = false;
    int exit_code = -1; // -1 when it died by a signal
    int signal = 0;
    double seconds = 0;
    double peak_mib = 0;
    double cpu_seconds = 0;
    double first_reply = 0; // seconds from the start, 0 when not watched or none came
    QString out;
    QString err;
};

QString read_all(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The process's peak resident set in KiB, 0 once it has ended.
long vm_hwm_kib(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE* f = std::fopen(path, "re");
    if (!f) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

// With `replies`, the time the first message reaches that sink is noted too.
Run run_child(const QString& program, const QStringList& args, const QStringList& extra_env,
              const QString& dir, const SmtpSink* replies = nullptr) {
    Run r;
    std::vector<std::string> argv_s{program.toStdString()};
    for (const QString& a : args)
        argv_s.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& s : argv_s)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced =
            std::any_of(extra_env.begin(), extra_env.end(), [&](const QString& x) {
                return x.toStdString().substr(0, x.indexOf('=')) == name;
            });
        if (!replaced) env_s.push_back(entry);
    }
    for (const QString& x : extra_env)
        env_s.push_back(x.toStdString());
    std::vector<char*> envp;
    for (std::string& s : env_s)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    const std::string out_file = (dir + "/stdout.txt").toStdString();
    const std::string err_file = (dir + "/stderr.txt").toStdString();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        r.err = QStringLiteral("cannot start %1: %2")
                    .arg(program, QString::fromLocal8Bit(std::strerror(rc)));
        return r;
    }
    r.started = true;

    // Polled so a hung child can be ended and its high-water mark followed; a poll step of
    // 1 ms is lost in seconds of work.
    int status = 0;
    rusage usage{};
    long hwm_kib = 0;
    const auto deadline = begin + std::chrono::seconds(kTimeoutSeconds);
    for (;;) {
        hwm_kib = std::max(hwm_kib, vm_hwm_kib(pid));
        if (replies && r.first_reply == 0 && replies->message_count() > 0)
            r.first_reply =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        const pid_t got = ::wait4(pid, &status, WNOHANG, &usage);
        if (got == pid) break;
        if (got < 0 && errno != EINTR) break;
        if (!r.timed_out && std::chrono::steady_clock::now() > deadline) {
            r.timed_out = true;
            ::kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    r.peak_mib = double(hwm_kib) / 1024.0;
    r.cpu_seconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = read_all(dir + "/stdout.txt");
    r.err = read_all(dir + "/stderr.txt");
    return r;
}

QString describe(const Run& r) {
    QString s = r.timed_out ? QStringLiteral("timed out after %1 s").arg(kTimeoutSeconds)
                : r.signal  ? QStringLiteral("killed by signal %1").arg(r.signal)
                            : QStringLiteral("exit %1").arg(r.exit_code);
    const QString err = r.err.trimmed();
    if (!err.isEmpty()) s += "; stderr: " + err.right(1500);
    return s;
}

bool write_secret(const QString& file, const QString& secret) {
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
           f.write(secret.toUtf8()) == secret.toUtf8().size();
}

// ---------------------------------------------------------------------------------------
// The mailbox: CmdMsgs like examples/quote.txt, each with its own reply address.

QString reply_address(int i) {
    return QStringLiteral("reader%1@example.com").arg(i);
}

QByteArray cmdmsg(const QStringList& body, int i) {
    QByteArray mail;
    auto line = [&mail](const QString& text) { mail += text.toUtf8() + "\r\n"; };
    line("Return-Path: <jane.doe@example.com>");
    line("From: Jane Doe <jane.doe@example.com>");
    line("To: Sally <sally@example.com>");
    line(QStringLiteral("Subject: W-100 quote %1").arg(i));
    line("Date: Mon, 02 Jun 2025 09:00:00 +0000");
    line(QStringLiteral("Message-ID: <bench-%1@orvane.test>").arg(i));
    line("MIME-Version: 1.0");
    line("Content-Type: text/plain; charset=utf-8");
    line("Content-Transfer-Encoding: 7bit");
    line("");
    for (const QString& text : body)
        line(text.startsWith(QLatin1String("email ")) ? "email " + reply_address(i) : text);
    return mail;
}

QStringList example_body() {
    QStringList lines = read_all(QStringLiteral(ORVANE_EXAMPLES_DIR "/quote.txt")).split('\n');
    for (QString& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList floor_tls_args(Mode mode) {
    return mode == Mode::StartTls ? QStringList{"--starttls", "--ca-file", g_servers->ca_file}
                                  : QStringList{};
}

// Empties the mailbox after a failed run, so the next run starts from nothing.
void drain(Mode mode, const QString& dir) {
    const QString secret = dir + "/drain-pop.secret";
    write_secret(secret, kPopPassword);
    run_child("/usr/bin/python3",
              QStringList{ORVANE_MAIL_FLOOR, "--pop-port", QString::number(pop_of(mode).port()),
                          "--pop-user", kPopUser, "--pop-password-file", secret, "--drain"} +
                  floor_tls_args(mode),
              {}, dir);
}

// ---------------------------------------------------------------------------------------
// What each tool needs besides the servers.

// A copy of the sample home pointed at the two servers, processing online, and monitoring
// its mailbox when `monitor`.
bool prepare_home(Mode mode, const QString& home, bool monitor, QString* why) {
    if (!QFileInfo::exists(home) &&
        !orv::test::copy_tree(QStringLiteral(ORVANE_EXAMPLES_DIR "/home"), home)) {
        *why = "cannot copy the sample home to " + home;
        return false;
    }
    const QString file = home + "/0A5.adf";
    orv::IniFile ini;
    if (!ini.load(file)) {
        *why = "cannot read " + file;
        return false;
    }
    const QString host = orv::test::kLoopback;
    const QString security = mode == Mode::Clear ? "None" : "STARTTLS";
    ini.set("Pop3", "ServerName", host);
    ini.set("Pop3", "ServerPort", QString::number(pop_of(mode).port()));
    ini.set("Pop3", "ServerUser", kPopUser);
    ini.set("Pop3", "ServerPassword", kPopPassword);
    ini.set("Pop3", "ServerSecurity", security);
    ini.set("Smtp", "SMTPName", host);
    ini.set("Smtp", "SMTPPort", QString::number(smtp_of(mode).port()));
    ini.set("Smtp", "SMTPUser", smtp_of(mode).user());
    ini.set("Smtp", "SMTPPassword", smtp_of(mode).password());
    ini.set("Smtp", "SMTPSecurity", security);
    ini.set("Smtp", "SMTPtype", "1"); // AUTH LOGIN
    // Switches are stored as true/false; "Monitor Email Account" and "Process while online".
    ini.set("CT", "Rt", monitor ? "true" : "false");
    ini.set("CT", "pr", "true");
    try {
        ini.save(file);
    } catch (const orv::FileError& e) {
        *why = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

QString fetchmail_program() {
    for (const char* p : {"/usr/bin/fetchmail", "/usr/local/bin/fetchmail"})
        if (QFileInfo(p).isExecutable()) return p;
    return {};
}

// fetchmail has no form for a password but its rc file, which it wants private. It cannot
// upgrade the connection it hands the mail over, so it always uses the plain aiosmtpd.
bool write_fetchmailrc(Mode mode, const QString& file) {
    const QString tls =
        mode == Mode::Clear
            ? QStringLiteral("sslproto \"\"")
            // It matches the name only: the certificate is for "localhost" and 127.0.0.1.
            : QStringLiteral("sslproto \"tls1.2+\" sslcertck sslcertfile \"%1\" "
                             "sslcommonname \"localhost\"")
                  .arg(g_servers->ca_file);
    const QString rc = QStringLiteral("set no syslog\n"
                                      "set no bouncemail\n"
                                      "poll %1 port %2 protocol pop3 auth password\n"
                                      "  esmtpname \"%6\" esmtppassword \"%7\"\n"
                                      "  user \"%3\" there with password \"%4\" is \"bench\" here\n"
                                      "  smtphost \"%1/%5\" smtpname \"bench@example.com\"\n"
                                      "  no keep fetchall %8\n")
                           .arg(orv::test::kLoopback)
                           .arg(pop_of(mode).port())
                           .arg(kPopUser, kPopPassword)
                           .arg(g_servers->smtp.port())
                           .arg(g_servers->smtp.user(), g_servers->smtp.password(), tls);
    return write_secret(file, rc);
}

// Where the tool hands its mail over.
SmtpSink& sink_for(Tool tool, Mode mode) {
    return tool == Tool::Fetchmail ? g_servers->smtp : smtp_of(mode);
}

struct Launch {
    QString program;
    QStringList args;
    QStringList env;
};

bool launch_for(Tool tool, Mode mode, const QString& dir, Launch* l, double* first_start,
                QString* why) {
    switch (tool) {
    case Tool::Floor: {
        const QString pop = dir + "/pop.secret", smtp = dir + "/smtp.secret";
        if (!write_secret(pop, kPopPassword) || !write_secret(smtp, smtp_of(mode).password())) {
            *why = "cannot write the password files";
            return false;
        }
        *l = {"/usr/bin/python3",
              QStringList{ORVANE_MAIL_FLOOR, "--pop-port", QString::number(pop_of(mode).port()),
                          "--pop-user", kPopUser, "--pop-password-file", pop, "--smtp-port",
                          QString::number(smtp_of(mode).port()), "--smtp-user",
                          smtp_of(mode).user(), "--smtp-password-file", smtp} +
                  floor_tls_args(mode),
              {}};
        return true;
    }
    case Tool::Fetchmail: {
        const QString program = fetchmail_program();
        if (program.isEmpty()) {
            *why = "fetchmail not installed (scripts/install-deps.sh installs it)";
            return false;
        }
        const QString rc = dir + "/fetchmailrc";
        if (!write_fetchmailrc(mode, rc)) {
            *why = "cannot write " + rc;
            return false;
        }
        *l = {program,
              {"--nodetach", "--nosyslog", "-f", rc, "--pidfile", dir + "/fetchmail.pid"},
              {"FETCHMAILHOME=" + dir, "HOME=" + dir}};
        return true;
    }
    case Tool::Orvane:
    case Tool::Baseline: {
        const QString home = dir + "/home";
        // The test servers' certificates are trusted as OpenSSL's SSL_CERT_FILE names them.
        *l = {tool == Tool::Orvane ? QStringLiteral(ORVANE_PROGRAM) : baseline_program(),
              {"--home", home, "--headless", "--once"},
              {"QT_QPA_PLATFORM=offscreen", "ORVANE_SECRET_SERVICE=off",
               "XDG_CONFIG_HOME=" + dir + "/config", "XDG_DATA_HOME=" + dir + "/data",
               "XDG_RUNTIME_DIR=" + dir, "SSL_CERT_FILE=" + g_servers->ca_file}};
        // The first start of a new home does its one-time setup; a pass is measured on a home
        // that has started before, as an installed Assistant's is.
        if (!prepare_home(mode, home, false, why)) return false;
        const Run first = run_child(l->program, l->args, l->env, dir);
        if (!first.started || first.exit_code != 0) {
            *why = "the first start of the data home failed: " + describe(first);
            return false;
        }
        *first_start = first.seconds;
        return prepare_home(mode, home, true, why);
    }
    }
    return false;
}

// Every reply arrived (for the floor and the program: each CmdMsg's own reply, once), and
// the mailbox is empty. Mail to other addresses is counted in `extra`.
bool check_pass(Tool tool, Mode mode, int n, int* extra, QString* why) {
    const QList<orv::test::SmtpMessage> got = sink_for(tool, mode).messages();
    *extra = 0;
    int replies = 0;
    if (tool == Tool::Fetchmail) {
        replies = int(got.size());
    } else {
        QSet<QString> expected;
        for (int i = 1; i <= n; ++i)
            expected.insert(reply_address(i));
        for (const orv::test::SmtpMessage& m : got) {
            bool reply = false;
            for (const QString& to : m.recipients)
                reply = expected.remove(to.toLower()) || reply;
            reply ? ++replies : ++*extra;
        }
        if (!expected.isEmpty() && why->isEmpty())
            *why = QStringLiteral("no reply to %1 of %2 CmdMsgs (first: %3)")
                       .arg(expected.size())
                       .arg(n)
                       .arg(*std::min_element(expected.begin(), expected.end()));
    }
    const int left = pop_of(mode).mailbox_count(kPopUser);
    if (replies != n && why->isEmpty())
        *why = QStringLiteral("%1 replies arrived for %2 messages").arg(replies).arg(n);
    if (left != 0)
        *why += QStringLiteral("%1%2 messages left in the mailbox")
                    .arg(why->isEmpty() ? "" : "; ")
                    .arg(left);
    return why->isEmpty();
}

void fail(benchmark::State& state, const QString& why, bool counts = true) {
    if (counts) g_failed = true;
    state.SkipWithError(why.toStdString().c_str());
}

void BM_MailPass(benchmark::State& state, Tool tool, Mode mode) {
    const int n = int(state.range(0));
    static const QStringList body = example_body();
    if (body.isEmpty()) return fail(state, "cannot read " ORVANE_EXAMPLES_DIR "/quote.txt");
    Figure fig;
    int extra = 0;
    double first_start = 0;
    for (auto _ : state) {
        QTemporaryDir dir(QDir::tempPath() + "/orvane-bench-XXXXXX");
        // For a look at the data home, the logs and the output after the run.
        if (qEnvironmentVariableIsSet("ORVANE_BENCH_KEEP")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "%s/%s/%d: kept %s\n", tool_name(tool), mode_name(mode), n,
                         qPrintable(dir.path()));
        }
        Dovecot& pop = pop_of(mode);
        SmtpSink& sink = sink_for(tool, mode);
        if (pop.mailbox_count(kPopUser) != 0) drain(mode, dir.path());
        for (int i = 1; i <= n; ++i)
            if (!pop.deliver(kPopUser, cmdmsg(body, i)))
                return fail(state, "cannot deliver the CmdMsgs to the mailbox");
        sink.clear_messages();

        Launch l;
        QString why;
        if (!launch_for(tool, mode, dir.path(), &l, &first_start, &why)) {
            drain(mode, dir.path());
            // A baseline that is not installed is not the program's failure.
            return fail(state, why, tool != Tool::Fetchmail || !fetchmail_program().isEmpty());
        }
        // For profiling: ORVANE_BENCH_WRAP="perf record -g -o /tmp/orvane.data --" runs the
        // program under the wrapper (its figures then include the wrapper's cost).
        const QStringList wrap =
            qEnvironmentVariable("ORVANE_BENCH_WRAP").split(' ', Qt::SkipEmptyParts);
        if (is_orvane(tool) && !wrap.isEmpty()) {
            l.args = wrap.mid(1) + QStringList{l.program} + l.args;
            l.program = QStandardPaths::findExecutable(wrap.first());
        }
        const Run r = run_child(l.program, l.args, l.env, dir.path(), &sink);
        state.SetIterationTime(r.seconds);
        // fetchmail ends with 0 when it fetched mail; the others with 0 on a good pass.
        if (!r.started || r.exit_code != 0) why = describe(r);
        check_pass(tool, mode, n, &extra, &why);
        if (!dir.autoRemove()) {
            const QList<orv::test::SmtpMessage> got = sink.messages();
            QFile first(dir.path() + "/first-mail.eml");
            if (!got.isEmpty() && first.open(QIODevice::WriteOnly)) first.write(got.first().bytes);
        }
        if (!why.isEmpty()) {
            drain(mode, dir.path());
            return fail(state,
                        QStringLiteral("%1 (%2): %3").arg(tool_name(tool), mode_name(mode), why));
        }
        if (tool == Tool::Floor)
            std::fprintf(stderr, "floor/%s/%d: %s\n", mode_name(mode), n,
                         qPrintable(r.out.trimmed()));
        if (is_orvane(tool) && !r.err.trimmed().isEmpty())
            std::fprintf(stderr, "orvane said on stderr: %s\n",
                         qPrintable(r.err.trimmed().left(800)));
        fig = {n / r.seconds, r.peak_mib, r.cpu_seconds, 0, 0};
        // fetchmail sends each message as it reads it: it has no phases.
        if (tool != Tool::Fetchmail && r.first_reply > 0) {
            fig.read_ms = r.first_reply * 1000.0 / n;
            fig.send_ms = (r.seconds - r.first_reply) * 1000.0 / n;
        }
        g_figures[{mode, tool, n}].push_back(fig);
    }
    state.counters["msgs_per_s"] = fig.per_second;
    state.counters["peak_MiB"] = fig.peak_mib;
    state.counters["cpu_s"] = fig.cpu_seconds;
    if (fig.read_ms > 0) {
        state.counters["read_ms_per_msg"] = fig.read_ms;
        state.counters["send_ms_per_msg"] = fig.send_ms;
    }
    if (extra) state.counters["extra_mails"] = extra;
    if (first_start > 0) state.counters["first_start_s"] = first_start;
}

// The median of one figure over the runs.
double median(const std::vector<Figure>& v, double Figure::*field) {
    std::vector<double> r;
    for (const Figure& f : v)
        r.push_back(f.*field);
    std::sort(r.begin(), r.end());
    return r.empty() ? 0 : r[r.size() / 2];
}

double max_peak(const std::vector<Figure>& v) {
    double m = 0;
    for (const Figure& f : v)
        m = std::max(m, f.peak_mib);
    return m;
}

void print_summary(const std::vector<int>& counts) {
    for (Mode mode : {Mode::Clear, Mode::StartTls}) {
        std::printf("\nMail pass, %s (median messages per second, peak RSS of the process; "
                    "ms per message until the first reply and after it)\n",
                    mode == Mode::Clear ? "in the clear" : "with STARTTLS");
        for (int n : counts) {
            std::printf("%-24s %6d msgs: %5s %10s %9s %9s %9s\n", "", n, "runs", "rate", "peak MiB",
                        "read ms", "send ms");
            for (Tool t : {Tool::Floor, Tool::Fetchmail, Tool::Orvane, Tool::Baseline}) {
                const auto it = g_figures.find({mode, t, n});
                if (t == Tool::Baseline && it == g_figures.end()) continue;
                if (it == g_figures.end()) {
                    std::printf("%-24s %11s %5s %10s %9s %9s %9s\n", tool_name(t), "", "-", "-",
                                "-", "-", "-");
                    continue;
                }
                const std::vector<Figure>& v = it->second;
                std::printf("%-24s %11s %5zu %10.1f %9.1f", tool_name(t), "", v.size(),
                            median(v, &Figure::per_second), max_peak(v));
                if (median(v, &Figure::read_ms) > 0)
                    std::printf(" %9.2f %9.2f\n", median(v, &Figure::read_ms),
                                median(v, &Figure::send_ms));
                else
                    std::printf(" %9s %9s\n", "-", "-");
            }
            const auto own = g_figures.find({mode, Tool::Orvane, n});
            const auto base = g_figures.find({mode, Tool::Baseline, n});
            if (own != g_figures.end() && base != g_figures.end())
                std::printf(
                    "orvane / baseline, %s, %d messages: %.3f (reading %.3f, sending "
                    "%.3f of the baseline's time; %+.3f ms a message reading)\n",
                    mode_name(mode), n,
                    median(own->second, &Figure::per_second) /
                        median(base->second, &Figure::per_second),
                    median(own->second, &Figure::read_ms) / median(base->second, &Figure::read_ms),
                    median(own->second, &Figure::send_ms) / median(base->second, &Figure::send_ms),
                    median(own->second, &Figure::read_ms) - median(base->second, &Figure::read_ms));
            const auto floor = g_figures.find({mode, Tool::Floor, n});
            if (floor == g_figures.end()) continue;
            for (Tool t : {Tool::Orvane, Tool::Fetchmail}) {
                const auto it = g_figures.find({mode, t, n});
                if (it == g_figures.end()) continue;
                std::printf("%s / floor, %s, %d messages: %.2f", tool_name(t), mode_name(mode), n,
                            median(it->second, &Figure::per_second) /
                                median(floor->second, &Figure::per_second));
                if (t == Tool::Orvane && median(it->second, &Figure::read_ms) > 0 &&
                    median(floor->second, &Figure::read_ms) > 0)
                    std::printf(" (reading %.2f, sending %.2f of the floor's time)",
                                median(it->second, &Figure::read_ms) /
                                    median(floor->second, &Figure::read_ms),
                                median(it->second, &Figure::send_ms) /
                                    median(floor->second, &Figure::send_ms));
                std::printf("\n");
            }
        }
        const auto lo = g_figures.find({mode, Tool::Orvane, counts.front()});
        const auto hi = g_figures.find({mode, Tool::Orvane, counts.back()});
        if (counts.size() > 1 && lo != g_figures.end() && hi != g_figures.end())
            std::printf("orvane peak memory: %.1f MiB at %d, %.1f MiB at %d (%+.1f KiB per extra "
                        "message)\n",
                        max_peak(lo->second), counts.front(), max_peak(hi->second), counts.back(),
                        (max_peak(hi->second) - max_peak(lo->second)) * 1024.0 /
                            (counts.back() - counts.front()));
    }
}

std::vector<int> parse_counts(const QString& text) {
    std::vector<int> counts;
    for (const QString& part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n <= 0) return {};
        counts.push_back(n);
    }
    std::sort(counts.begin(), counts.end());
    return counts;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> counts{250, 1000};
    // Our own flag goes before Google Benchmark sees the command line.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(QLatin1String("--messages="))) {
            counts = parse_counts(a.mid(11));
            if (counts.empty()) {
                std::fprintf(stderr,
                             "--messages wants positive counts, e.g. --messages=250,1000\n");
                return 2;
            }
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    auto servers = std::make_unique<Servers>();
    g_servers = servers.get();
    for (const orv::test::Started& s : {servers->pop.start(), servers->smtp.start(),
                                        servers->pop_tls.start(), servers->smtp_tls.start()}) {
        if (s.status == orv::test::Started::Skipped) {
            std::fprintf(stderr, "skipped: %s\n", qPrintable(s.why));
            return 77;
        }
        if (!s.ok()) {
            std::fprintf(stderr, "the mail servers did not start: %s\n", qPrintable(s.why));
            return 1;
        }
    }
    if (!servers->pop.add_user(kPopUser, kPopPassword) ||
        !servers->pop_tls.add_user(kPopUser, kPopPassword)) {
        std::fprintf(stderr, "cannot add the mailbox user to dovecot\n");
        return 1;
    }
    servers->ca_file = servers->dir.filePath("trusted.pem");
    {
        QFile ca(servers->ca_file);
        QByteArray pem;
        for (const QString& f : {servers->pop_tls.certificate().cert_file,
                                 servers->smtp_tls.certificate().cert_file}) {
            QFile in(f);
            if (in.open(QIODevice::ReadOnly)) pem += in.readAll();
        }
        if (pem.isEmpty() || !ca.open(QIODevice::WriteOnly) || ca.write(pem) != pem.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(servers->ca_file));
            return 1;
        }
    }

    for (Mode m : {Mode::Clear, Mode::StartTls})
        for (Tool t : {Tool::Floor, Tool::Fetchmail, Tool::Orvane, Tool::Baseline}) {
            if (t == Tool::Baseline && baseline_program().isEmpty()) continue;
            const std::string name = std::string("BM_MailPass/") + mode_name(m) + "/" +
                                     (t == Tool::Floor       ? "floor"
                                      : t == Tool::Fetchmail ? "fetchmail"
                                      : t == Tool::Orvane    ? "orvane"
                                                             : "baseline");
            auto* b = benchmark::RegisterBenchmark(name.c_str(), BM_MailPass, t, m);
            for (int n : counts)
                b->Arg(n);
            b->ArgName("msgs")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary(counts);
    servers.reset();
    return g_failed ? 1 : 0;
}
