// The values a mail is made of, read or written: addresses, the priority, the parts. Plain
// values that copy like any other; the GMime work is the incoming and outgoing messages'.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// Comma-separated address text ("a@x.com, Bo <b@y.org>") into addresses, through GMime's address
// parser; groups are flattened. Untrusted text gives whatever GMime could read.
QList<MailAddress> parse_addresses(const QString& text);
// The list as comma text for the logs.
QString addresses_text(const QList<MailAddress>& list);
// A file name from mail made safe to create: directories, control and format characters and
// leading and trailing dots and blanks are taken away, the characters Windows refuses (<>:"|?*)
// become "_", and the result is at most 255 bytes of UTF-8 with the extension kept. The fallback
// is used when nothing is left.
QString safe_file_name(const QString& untrusted, const QString& fallback);

} // namespace orv
