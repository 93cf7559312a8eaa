// The owner's notices about replies the SMTP server would not take: why a reply can never go (its
// recipients, the message itself, its size), kept with the reply in the outbox until the owner has
// been told, and the texts of the notices.
#pragma once

#include "core/work_state.h"
#include "mail/smtp.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

struct Undeliverable {
    enum class Kind {
        Recipients, // every recipient refused for good or not an address at all
        Message,    // the message itself refused for good, with the server's words
        Size,       // larger than the SMTP server takes; never uploaded
    };
    Kind kind = Kind::Recipients;
    QList<RefusedRecipient> recipients; // Recipients
    QString reply;                      // Message
    qint64 bytes = 0;                   // Size
    qint64 limit = 0;                   // Size

    // The form OutMsg::undelivered keeps; decode() gives nullopt for anything else (the field
    // comes from a file a person may have edited).
    QString encode() const;
    static std::optional<Undeliverable> decode(const QString& text);
    // The warning-log line for it, with its code [SS5] or [SS7]; one per refused recipient.
    QStringList warnings(const OutMsg& reply) const;
    // Why, in a few words for a log line.
    QString summary() const;
};

// Subject and body of the owner's notice that `reply` will never go, and why.
QString undelivered_subject(const QString& agent, const OutMsg& reply);
QStringList undelivered_body(const QString& agent, const OutMsg& reply, const Undeliverable& why);

// Subject and body of the owner's notice that `reply` went, but not to the recipients `refused`.
QString not_all_subject(const QString& agent, const OutMsg& reply);
QStringList not_all_body(const QString& agent, const OutMsg& reply,
                         const QList<RefusedRecipient>& refused);

} // namespace orv
