// A mail fetched from a mailbox, decoded once into headers, text and attachments and from then on
// only read: retrieval makes it, and the message pass, the decoder and the watch step are handed
// it as const. All MIME work is GMime's; the object holds the decoded values only and no GMime
// object, so it copies like any value.
#pragma once

#include "lang/decoder.h"
#include "mail/message_fields.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orv {

class IncomingMessage {
public:
    // Where it was fetched: the mailbox (the id of its server, port and user) and its UIDL;
    // either is empty when not known.
    struct Origin {
        QString mailbox;
        QString uidl;
    };

    // No message: every field empty (a message of which nothing could be read).
    IncomingMessage() = default;
    // Decodes a whole message, or the headers alone (the reply to TOP n 0). The bytes are
    // untrusted: any input decodes without a crash and in memory linear in its size. Charsets
    // become UTF-8; quoted-printable, base64, RFC 2047 and RFC 2231 are undone; multiparts are
    // flattened into parts in document order; an embedded message (message/rfc822) is one
    // attachment, so its text is never read as the message's own. A message that is not
    // multipart yields one part, a text part unless it is a file. parsed() is false, with every
    // field but the origin empty, only when GMime could make no message of the bytes (empty
    // input).
    explicit IncomingMessage(const QByteArray& raw, Origin origin = {});

    bool parsed() const { return parsed_; }
    const Origin& origin() const { return origin_; }

    MailAddress from() const { return from_; }
    MailAddress sender() const { return sender_; }
    QList<MailAddress> to() const { return to_; }
    QList<MailAddress> cc() const { return cc_; }
    QList<MailAddress> bcc() const { return bcc_; }
    QString subject() const { return subject_; }
    QString message_id() const { return message_id_; } // without the angle brackets
    QDateTime date() const { return date_; }           // invalid when absent or unreadable
    Priority priority() const { return priority_; }
    MailAddress receipt_recipient() const { return receipt_recipient_; }
    // The message's own content type, "type/subtype" in lower case; "text/plain" when none.
    QString content_type() const { return content_type_; }
    // Text parts and attachments, in document order.
    const QList<MailPart>& parts() const { return parts_; }
    // The lines of the first text part; empty when there is none.
    QStringList body() const;

    // The first header of that name (any case), unfolded and decoded; empty when absent.
    QString header(const QByteArray& name) const;
    QString return_path() const { return header("Return-Path"); }
    QString auto_submitted() const { return header("Auto-Submitted"); }

    // Mail that a machine wrote: Auto-Submitted other than "no", a delivery report
    // (multipart/report) or an empty Return-Path "<>". Such mail is never answered, so two
    // programs cannot answer each other for ever.
    bool is_automatic() const;

    // The text as the owner's mail program shows it: the inline text parts one after the other,
    // each multipart/alternative by its last copy with text (for plain text beside HTML, the
    // HTML). Empty when the message has no text part.
    const QStringList& text() const { return text_; }

    // What the command decoder reads of the message, with the text read from the text/plain
    // copies of its alternatives, wherever in the message they sit.
    MessageInfo message_info() const;

private:
    bool parsed_ = false;
    Origin origin_;
    MailAddress from_;
    MailAddress sender_;
    QList<MailAddress> to_;
    QList<MailAddress> cc_;
    QList<MailAddress> bcc_;
    QString subject_;
    QString message_id_;
    QDateTime date_;
    Priority priority_ = Priority::Normal;
    MailAddress receipt_recipient_;
    QString content_type_ = QStringLiteral("text/plain");
    QList<std::pair<QByteArray, QString>> headers_;
    QList<MailPart> parts_;
    QStringList text_;
    // text_ with each alternative's text/plain copy in place of its richer one.
    bool has_plain_alternative_ = false;
    QStringList plain_alternative_;
};

} // namespace orv
