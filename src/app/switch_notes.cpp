/*
 * Builds the lines that tell a user which switches keep a windowless run idle, each with a ready
 * command that turns mail handling on for the same data home.
 */
#include "app/switch_notes.h"

namespace orv {
namespace {

QString shell_word(const QString& w) {
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+=:@,");
    // One character outside the plain set puts the whole word in single quotes. A quote inside has
    // to close, escape and reopen them: it's becomes 'it'\''s'.
    for (const QChar c : w)
        if (!plain.contains(c))
            return u'\'' + QString(w).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    return w;
}

} // namespace

QStringList idle_switch_notes(const Settings& s, const Options& o) {
    // The command repeats --home when it was given, or it would change another home's settings:
    // /data/my home gives orvane --home '/data/my home' --set.
    const QString command =
        QStringLiteral("orvane ") +
        (o.home.isEmpty() ? QString() : QStringLiteral("--home ") + shell_word(o.home) + u' ') +
        QStringLiteral("--set ");
    QStringList out;
    if (!s.ctrl_agentmonitor)
        out << QStringLiteral("\"Monitor Email Account for Parlix messages\" is off ([CT] Rt in "
                              "0A5.adf), so the main Assistant's mailbox is not read; turn it on "
                              "on the Controls panel, or with: %1CT.Rt=true")
                   .arg(command);
    if (!o.once && !s.Ctrl_monitor)
        out << QStringLiteral("\"Enable Checking\" is off ([CT] MMP in 0A5.adf), so no check is "
                              "made; turn it on on the Assistant panel, or with: %1CT.MMP=true")
                   .arg(command);
    if (s.Ctrl_noprocessing)
        out << QStringLiteral("\"No processing\" is chosen ([CT] pl in 0A5.adf), so no reply is "
                              "sent; choose \"Process while online\" on the Controls panel, or "
                              "with: %1CT.pr=true")
                   .arg(command);
    return out;
}

} // namespace orv
