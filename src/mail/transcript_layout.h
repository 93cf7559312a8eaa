// The lines of a transcript: the e-mail just sent for an outbox entry, as the owner files it on
// paper. The assist layer puts them on a page.
#pragma once

#include "core/settings.h"
#include "core/work_state.h"
#include "mail/mail_ports.h"
#include "mail/outgoing_message.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orv {

// The printed document's title.
inline const QString kTranscriptTitle = QStringLiteral("Orvane Transscript");

// `sent` is the mail as it went (To, subject, body); `sender` gives the SMS line its gateway
// subject; `home` is the data home's path, ending in "/".
QStringList transcript_lines(const Settings& s, const OutMsg& entry, const OutgoingMessage& sent,
                             MailSender& sender, const QString& home, const QDateTime& when);

} // namespace orv
