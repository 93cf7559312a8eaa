// The phone book of a computer without NetworkManager: the pppd peers, dialled with `pon NAME`
// and hung up with `poff NAME`.
#pragma once

#include "assist/dialer.h"

#include <QProcess>

#include <map>
#include <memory>

namespace orv {

// The dial-up error number for pppd's exit status; for a failed connect script, what the
// script left in the connect-errors file tells a busy line from no carrier or no answer.
int pppd_exit_error(int exit_status, const QString& connect_errors);

class PppdDialer : public Dialer {
public:
    struct Paths {
        QString peers = QStringLiteral("/etc/ppp/peers");
        QString connect_errors = QStringLiteral("/etc/ppp/connect-errors");
        QString pon = QStringLiteral("pon");
        QString poff = QStringLiteral("poff");
        QString proc = QStringLiteral("/proc");
    };
    PppdDialer();
    explicit PppdDialer(Paths paths);
    ~PppdDialer() override;

    bool entries(QStringList& names) override;
    bool entry(const QString& name, DialEntry& out) override;
    bool state(const QString& name, int& state) override;
    bool last_error(const QString& name, int& number) override;
    bool dial(const QString& name, QString& why) override;
    bool hang_up(const QString& name, QString& why) override;
    QString kind() const override { return QStringLiteral("pppd peers"); }

private:
    bool known(const QString& name);
    // A pppd for this peer is running, whoever started it.
    bool pppd_running(const QString& name) const;
    void dial_ended(const QString& name, int exit_status);

    Paths paths_;
    // One `pon` per entry while it dials: with updetach it ends once the link is up or failed.
    std::map<QString, std::unique_ptr<QProcess>> dialling_;
    std::map<QString, int> last_error_;
};

} // namespace orv
