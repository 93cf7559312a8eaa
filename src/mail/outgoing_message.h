// A mail the program sends: composed field by field, then serialised into the bytes that go after
// SMTP DATA. All MIME work is GMime's; the object holds the values only, so it copies like any
// value and holds no GMime object between calls.
#pragma once

#include "mail/message_fields.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orv {

class IncomingMessage;

class OutgoingMessage {
public:
    OutgoingMessage() = default;
    // A fetched mail's decoded values (addresses, subject, date, message ID, priority, text and
    // attachment parts) as a mail to send on, as a forward sends it. None of its own header
    // lines is written again: they are untrusted.
    static OutgoingMessage copy_of(const IncomingMessage& fetched);

    void set_from(const MailAddress& a) { from_ = a; }
    void set_sender(const MailAddress& a) { sender_ = a; }
    void set_to(const QList<MailAddress>& list) { to_ = list; }
    void set_cc(const QList<MailAddress>& list) { cc_ = list; }
    // Never written into the bytes; the SMTP client reads it through envelope_recipients().
    void set_bcc(const QList<MailAddress>& list) { bcc_ = list; }
    void set_subject(const QString& s) { subject_ = s; }
    void set_priority(Priority p) { priority_ = p; }
    // Asks for a read receipt (Disposition-Notification-To); an empty address asks for none.
    void set_receipt_recipient(const MailAddress& a) { receipt_recipient_ = a; }
    void set_date(const QDateTime& d) { date_ = d; }
    void set_message_id(const QString& id) { message_id_ = id; }

    // Adds or replaces a header such as Auto-Submitted. Refused (false) for a name that is not a
    // valid field name or that this class writes itself (From, To, Bcc, Subject, Content-* ...),
    // so no caller can slip a Bcc line into the bytes.
    bool set_header(const QByteArray& name, const QString& value);

    // Replaces the text parts with one text/plain part. The lines are joined with CR LF and split
    // again at CR LF, lone LF and lone CR, so a line with breaks in it becomes several lines.
    void set_body(const QStringList& lines);
    // The lines of the first text part; empty when there is none.
    QStringList body() const;

    // Adds the file as an attachment with disposition "attachment" and the file's own name.
    // False, with nothing added, when the file cannot be read.
    bool add_attachment_file(const QString& path, const QString& content_type);
    // The same from bytes in memory. An empty or unreadable content type, and a message/* type
    // (an embedded mail, which may not be base64), go out as application/octet-stream.
    void add_attachment(const QString& file_name, const QString& content_type,
                        const QByteArray& data);

    MailAddress from() const { return from_; }
    MailAddress sender() const { return sender_; }
    QList<MailAddress> to() const { return to_; }
    QList<MailAddress> cc() const { return cc_; }
    QList<MailAddress> bcc() const { return bcc_; }
    QString subject() const { return subject_; }
    QString message_id() const { return message_id_; } // without the angle brackets
    QDateTime date() const { return date_; }
    Priority priority() const { return priority_; }
    MailAddress receipt_recipient() const { return receipt_recipient_; }
    const QList<MailPart>& parts() const { return parts_; }
    // The value set_header gave that name (any case); empty when none.
    QString header(const QByteArray& name) const;

    // The message as CR LF bytes ready for SMTP DATA (before dot-stuffing, which is the SMTP
    // client's). Fills Date and Message-ID first when they are unset, so the caller can log them.
    // Writes the mailer name "Orvane Assist" and never a Bcc header.
    QByteArray serialize();

    // The addresses for RCPT TO: To, then CC, then BCC, each once (compared without case).
    QStringList envelope_recipients() const;

private:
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
    QList<std::pair<QByteArray, QString>> headers_; // set_header's, written by serialize
    QList<MailPart> parts_;
};

} // namespace orv
