// The e-mail message object shared by retrieval, the message pass, the watch forwarder and
// delivery: fetched mail decoded into headers and parts, and outgoing mail composed into the bytes
// that go after SMTP DATA. All MIME work is GMime's; this class holds the decoded values only, so
// it copies like any value and holds no GMime object between calls.
#pragma once

#include "lang/decoder.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace orv {

struct MailAddress {
    QString name;    // display name, decoded; often empty
    QString address; // the bare address, "user@host"

    bool empty() const { return name.isEmpty() && address.isEmpty(); }
    // "Name <user@host>", or the bare address when there is no name.
    QString text() const;
    bool operator==(const MailAddress&) const = default;
};

// The five levels, by the index the settings store (0 "Highest" .. 4 "Lowest").
enum class Priority { Highest = 0, High = 1, Normal = 2, Low = 3, Lowest = 4 };

struct MailPart {
    enum class Kind { Text, Attachment };

    Kind kind = Kind::Text;
    QString content_type; // "type/subtype" in lower case, without parameters
    QString charset;      // as declared, lower case; may be empty
    QStringList lines;    // text parts: the decoded text, split at CR LF, lone LF, lone CR
    // Attachments: a name that is safe as a file name (never empty, no directory, no control
    // character), and the name the mail gave, for display only: it is untrusted.
    QString file_name;
    QString original_file_name;
    QByteArray data; // attachments: the bytes after transfer decoding

    bool is_text() const { return kind == Kind::Text; }
    bool is_attachment() const { return kind == Kind::Attachment; }
    // Writes the attachment's bytes to path, replacing a file of that name. False when the file
    // cannot be written (nothing is left half-written).
    bool save_to(const QString& path) const;
    bool operator==(const MailPart&) const = default;
};

class MailMessage {
public:
    // Empties every header and part; the priority returns to Normal.
    void Clear();

    // --- Fetched mail. The bytes are untrusted: any input parses without a crash and in memory
    // linear in its size. ---

    // Decodes a whole message, or the headers alone (the reply to TOP n 0). Charsets become UTF-8;
    // quoted-printable, base64, RFC 2047 and RFC 2231 are undone; multiparts are flattened into
    // parts in document order; an embedded message (message/rfc822) is one attachment, so its
    // text is never read as the message's own. A message that is not multipart yields one part,
    // a text part unless it is a file. Returns false, with the object cleared, only when GMime
    // could make no message of the bytes (empty input).
    bool parse(const QByteArray& raw);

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
    const QList<MailPart>& parts() const { return parts_; }

    // The first header of that name (any case), unfolded and decoded, set_header's before the
    // parsed ones; empty when absent. A parsed message's own headers are never written again.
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

    // What the command decoder reads of a fetched message, with the text read from the
    // text/plain copies of its alternatives, wherever in the message they sit.
    MessageInfo message_info() const;

    // --- Outgoing mail. ---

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

    // The message as CR LF bytes ready for SMTP DATA (before dot-stuffing, which is the SMTP
    // client's). Fills Date and Message-ID first when they are unset, so the caller can log them.
    // Writes the mailer name "Orvane Assist" and never a Bcc header.
    QByteArray serialize();

    // The addresses for RCPT TO: To, then CC, then BCC, each once (compared without case).
    QStringList envelope_recipients() const;

    // --- Helpers ---

    // Comma-separated address text ("a@x.com, Bo <b@y.org>") into addresses, through GMime's
    // address parser; groups are flattened. Untrusted text gives whatever GMime could read.
    static QList<MailAddress> parse_addresses(const QString& text);
    // The list as comma text for the logs.
    static QString addresses_text(const QList<MailAddress>& list);
    // A file name from mail made safe to create: directories, control and format characters and
    // leading and trailing dots and blanks are taken away, the characters Windows refuses
    // (<>:"|?*) become "_", and the result is at most 255 bytes of UTF-8 with the extension kept.
    // The fallback is used when nothing is left.
    static QString safe_file_name(const QString& untrusted, const QString& fallback);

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
    QString content_type_ = QStringLiteral("text/plain");
    QList<std::pair<QByteArray, QString>> headers_;       // as parsed
    QList<std::pair<QByteArray, QString>> extra_headers_; // set_header's, written by serialize
    QList<MailPart> parts_;
    QStringList text_;
    // text_ with each alternative's text/plain copy in place of its richer one.
    bool has_plain_alternative_ = false;
    QStringList plain_alternative_;
};

} // namespace orv
