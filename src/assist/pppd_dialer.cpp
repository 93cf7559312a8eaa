/*
 * Runs pon and poff for the peer files of pppd and works out the state of a link from the
 * processes it finds. A name counts only if entries() lists it, and the calls by name check that
 * through known(). dial() starts pon and returns while it runs; when pon finishes, dial_ended
 * turns its exit status into the number last_error() gives. dialling_ owns the pon processes, and
 * a running one means that the dial is still under way.
 */
#include "assist/pppd_dialer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace orv {

int pppd_exit_error(int exit_status, const QString& connect_errors) {
    switch (exit_status) {
    case 0:
        return 0;
    case 8: { // the connect script failed: chat says why in its last words
        // The words are sought in upper case, so the log's own case does not matter.
        const QString tail = connect_errors.right(2000).toUpper();
        const auto last = [&](const char* word) { return tail.lastIndexOf(QLatin1String(word)); };
        const std::pair<qsizetype, int> seen[] = {
            {last("BUSY"), ras::kLineBusy},
            {last("NO CARRIER"), ras::kNoCarrier},
            {qMax(last("NO DIALTONE"), last("NO DIAL TONE")), ras::kNoDialTone},
            {last("NO ANSWER"), ras::kNoAnswer},
        };
        // The word nearest the end wins: BUSY at 40 and NO CARRIER at 90 give kNoCarrier. A
        // missing word has position -1, which does not beat the starting value, so with none found
        // kNoAnswer stands.
        qsizetype at = -1;
        int number = ras::kNoAnswer; // a chat script that timed out waiting
        for (const auto& [pos, n] : seen)
            if (pos > at) {
                at = pos;
                number = n;
            }
        return number;
    }
    case 11: // the peer refused our login, or
    case 19: // we could not authenticate to it
        return ras::kBadLogin;
    case 16: // the modem hung up
        return ras::kNoCarrier;
    case 15: // the peer stopped answering
        return ras::kNoAnswer;
    default:
        return ras::kGeneralError;
    }
}

PppdDialer::PppdDialer() : PppdDialer(Paths{}) {}

PppdDialer::PppdDialer(Paths paths) : paths_(std::move(paths)) {}

PppdDialer::~PppdDialer() {
    // A dial still under way was ours: pppd ends it cleanly on SIGTERM.
    for (auto& [name, p] : dialling_) {
        // The finished handler holds `this` and would record a result in an object being
        // destroyed, so it is cut off before the process is ended.
        p->disconnect();
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        p->waitForFinished(3000);
    }
}

bool PppdDialer::entries(QStringList& names) {
    names.clear();
    QDir dir(paths_.peers);
    if (!dir.exists()) return true; // no pppd: a phone book with no entries
    // A directory that exists but cannot be read is a failure, unlike a missing one, which is an
    // empty phone book.
    if (!QFileInfo(paths_.peers).isReadable()) return false;
    static const QRegularExpression backup(
        QStringLiteral("(~|\\.bak|\\.dpkg-[a-z]+|\\.orig|\\.swp)$"));
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        const QString n = f.fileName();
        // A name is handed to pon as an argument: one that looks like an option never is.
        if (n.startsWith(u'.') || n.startsWith(u'-') || backup.match(n).hasMatch()) continue;
        names << n;
    }
    return true;
}

// Holding every name against the list extends the filter in entries() to dial() and hang_up(): a
// name starting with a dash does not reach pon or poff.
bool PppdDialer::known(const QString& name) {
    QStringList names;
    return entries(names) && names.contains(name);
}

bool PppdDialer::entry(const QString& name, DialEntry& out) {
    if (!known(name)) return false;
    out = DialEntry{name, {}, {}, QStringLiteral("modem"), {}};
    QFile f(QDir(paths_.peers).filePath(name));
    // The peer exists even if its file cannot be opened now, so the entry is returned with its
    // name and the type "modem" alone.
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QString text = QString::fromLocal8Bit(f.readAll());
    static const QRegularExpression user(QStringLiteral("^\\s*user\\s+\"?([^\"\\s]+)"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression device(QStringLiteral("(/dev/\\S+)"));
    static const QRegularExpression phone(QStringLiteral("-T\\s+['\"]?([0-9*#+,wW-]+)"));
    static const QRegularExpression pppoe(QStringLiteral("pppoe|rp-pppoe"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const auto m = user.match(text); m.hasMatch()) out.user = m.captured(1);
    if (const auto m = device.match(text); m.hasMatch()) out.device_name = m.captured(1);
    if (const auto m = phone.match(text); m.hasMatch()) out.phone = m.captured(1).trimmed();
    // PPPoE is tested before "pty" because a peer file can contain both, and would then be taken
    // for a VPN.
    if (pppoe.match(text).hasMatch())
        out.device_type = QStringLiteral("PPPoE");
    else if (text.contains(QLatin1String("pty")))
        out.device_type = QStringLiteral("VPN");
    return true;
}

bool PppdDialer::pppd_running(const QString& name) const {
    QDir proc(paths_.proc);
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid[0].isDigit()) continue;
        QFile f(proc.filePath(pid + QStringLiteral("/cmdline")));
        if (!f.open(QIODevice::ReadOnly)) continue;
        // The arguments in cmdline are separated by NUL bytes. A process started as
        // "/usr/sbin/pppd call isp" splits into three, and matches the name "isp" because "call"
        // follows pppd and stands right before it.
        const QList<QByteArray> args = f.readAll().split('\0');
        bool pppd = false;
        for (qsizetype i = 0; i < args.size(); ++i) {
            if (QFileInfo(QString::fromLocal8Bit(args[i])).fileName() == QLatin1String("pppd"))
                pppd = true;
            if (pppd && args[i] == "call" && i + 1 < args.size() &&
                QString::fromLocal8Bit(args[i + 1]) == name)
                return true;
        }
    }
    return false;
}

bool PppdDialer::state(const QString& name, int& state) {
    if (!known(name)) return false;
    // Checked before the process list, since pppd may already be running while pon still waits for
    // the link; that is dialling, not connected.
    const auto d = dialling_.find(name);
    if (d != dialling_.end() && d->second->state() != QProcess::NotRunning)
        state = ras::kConnectDevice;
    else
        state = pppd_running(name) ? ras::kConnected : ras::kDisconnected;
    return true;
}

bool PppdDialer::last_error(const QString& name, int& number) {
    if (!known(name)) return false;
    const auto e = last_error_.find(name);
    number = e == last_error_.end() ? 0 : e->second;
    return true;
}

void PppdDialer::dial_ended(const QString& name, int exit_status) {
    QString errors;
    // Only status 8 is explained by the connect log, so the file is not read for other results.
    if (exit_status == 8) {
        QFile f(paths_.connect_errors);
        if (f.open(QIODevice::ReadOnly)) errors = QString::fromLocal8Bit(f.readAll());
    }
    last_error_[name] = pppd_exit_error(exit_status, errors);
}

bool PppdDialer::dial(const QString& name, QString& why) {
    int now = ras::kDisconnected;
    if (!state(name, now)) {
        why = QStringLiteral("no peer named %1 in %2").arg(name, paths_.peers);
        return false;
    }
    if (now != ras::kDisconnected) {
        why = QStringLiteral("%1 is already connected or being dialled").arg(name);
        return false;
    }
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::MergedChannels);
    QProcess* raw = p.get();
    // With the process as context, the connection ends together with it. A pon that crashed has no
    // usable exit code; the 5 given instead falls to the default case and becomes kGeneralError.
    QObject::connect(raw, &QProcess::finished, raw,
                     [this, name](int code, QProcess::ExitStatus st) {
                         dial_ended(name, st == QProcess::NormalExit ? code : 5);
                     });
    // updetach: pon stays until the link is up or has failed, so its status tells which.
    p->start(paths_.pon, {name, QStringLiteral("updetach")});
    if (!p->waitForStarted(5000)) {
        why = QStringLiteral("%1 could not be started: %2").arg(paths_.pon, p->errorString());
        return false;
    }
    last_error_[name] = 0;
    // This may replace and destroy the process of an earlier dial. That one has finished, as
    // state() would otherwise have reported kConnectDevice and the dial been refused above.
    dialling_[name] = std::move(p);
    return true;
}

bool PppdDialer::hang_up(const QString& name, QString& why) {
    if (!known(name)) {
        why = QStringLiteral("no peer named %1 in %2").arg(name, paths_.peers);
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(paths_.poff, {name});
    // Blocks the caller for up to 15 seconds; a poff that takes longer is killed and the hang-up
    // reported as failed.
    if (!p.waitForFinished(15000)) {
        why = QStringLiteral("%1 did not finish: %2").arg(paths_.poff, p.errorString());
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        why = QString::fromLocal8Bit(p.readAll()).trimmed();
        if (why.isEmpty())
            why = QStringLiteral("%1 ended with status %2").arg(paths_.poff).arg(p.exitCode());
        return false;
    }
    // If pon was still waiting for the link, give it up to five seconds to finish, so that its
    // result is recorded and state() no longer reports a dial under way.
    const auto d = dialling_.find(name);
    if (d != dialling_.end()) d->second->waitForFinished(5000);
    return true;
}

} // namespace orv
