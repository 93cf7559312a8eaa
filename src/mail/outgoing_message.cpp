/*
 * Builds a mail from plain fields and writes it out as MIME bytes with CR LF line ends. The
 * setters only change the fields and the list of parts; GMime objects exist just for the length of
 * a serialize() call, which turns each part into a GMime part and hangs them under one message.
 * serialize() also fills in a missing date and Message-ID and keeps them in the object, so a later
 * call writes the same ones. Bcc addresses are not among the headers it writes;
 * envelope_recipients() is where they come out.
 */
#include "mail/outgoing_message.h"

#include "mail/incoming_message.h"
#include "mail/mime_pieces.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <vector>

namespace orv {

using namespace mime;

namespace {

// Empty for a date GLib cannot hold (beyond the year 9999).
gmime::DateTime to_glib(const QDateTime& date) {
    // The instant is made in UTC and then moved to the date's own offset, so the header keeps the
    // sender's local time: 12:00 at +02:00 becomes 10:00 UTC and is written as 12:00 +0200.
    gmime::TimeZone zone(g_time_zone_new_offset(date.offsetFromUtc()));
    gmime::DateTime utc(g_date_time_new_from_unix_utc(date.toSecsSinceEpoch()));
    if (!utc) return {};
    return gmime::DateTime(g_date_time_to_timezone(utc.get(), zone.get()));
}

// The headers serialize() writes from the fields; set_header may not write them a second time.
bool is_managed_header(const QByteArray& name) {
    static const std::array<const char*, 15> managed = {"from",
                                                        "sender",
                                                        "to",
                                                        "cc",
                                                        "bcc",
                                                        "subject",
                                                        "date",
                                                        "message-id",
                                                        "mime-version",
                                                        "x-priority",
                                                        "importance",
                                                        "x-msmail-priority",
                                                        "disposition-notification-to",
                                                        "x-mailer",
                                                        "return-path"};
    const QByteArray lower = name.toLower();
    // These describe the body's type and encoding, which GMime writes from the built parts; a
    // second value here could contradict them.
    if (lower.startsWith("content-")) return true;
    for (const char* m : managed)
        if (lower == m) return true;
    return false;
}

bool is_field_name(const QByteArray& name) {
    if (name.isEmpty() || name.size() > 76) return false;
    for (char c : name)
        if (c < 33 || c > 126 || c == ':') return false;
    return true;
}

void add_mailbox(GMimeMessage* message, GMimeAddressType type, const MailAddress& a) {
    // A mailbox without an address is skipped even if it has a name, so an unset sender adds no
    // Sender header.
    if (a.address.isEmpty()) return;
    // Held in a local because or_null() hands out a pointer into it. A name of blanks only becomes
    // null, meaning no display name.
    const QByteArray name = header_text(a.name).trimmed();
    g_mime_message_add_mailbox(message, type, or_null(name), header_text(a.address).constData());
}

std::pair<QByteArray, QByteArray> split_type(const QString& type, const char* fallback_subtype) {
    const qsizetype slash = type.indexOf(u'/');
    // Both halves must be there: "image/png" is split as it stands, while "png", "/png" and
    // "image/" all fall back to "application" with the given subtype.
    if (slash <= 0 || slash == type.size() - 1) return {"application", fallback_subtype};
    return {type.left(slash).toUtf8(), type.mid(slash + 1).toUtf8()};
}

gmime::Ref<GMimeObject> build_text(const MailPart& p) {
    auto [type, subtype] = split_type(p.content_type, "plain");
    auto part = gmime::adopt(GMIME_OBJECT(
        g_mime_text_part_new_with_subtype(type == "text" ? subtype.constData() : "plain")));
    QByteArray text;
    for (const QString& line : p.lines)
        text += line.toUtf8() + '\n';
    auto stream =
        gmime::adopt(g_mime_stream_mem_new_with_buffer(text.constData(), size_t(text.size())));
    auto content = gmime::adopt(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    GMimePart* mime = GMIME_PART(part.get());
    g_mime_part_set_content(mime, content.get());
    // The lines were just encoded as UTF-8, so the charset the part once declared no longer
    // applies and is not used.
    g_mime_object_set_content_type_parameter(part.get(), "charset", "utf-8");
    // Base64 would carry the LF line ends unconverted; quoted-printable gets CR LF like the rest.
    GMimeContentEncoding encoding =
        g_mime_part_get_best_content_encoding(mime, GMIME_ENCODING_CONSTRAINT_7BIT);
    // The check needs the content already set. Plain ASCII with lines of normal length stays 7bit;
    // a single accented letter is enough for quoted-printable.
    if (encoding != GMIME_CONTENT_ENCODING_7BIT) encoding = GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
    g_mime_part_set_content_encoding(mime, encoding);
    return part;
}

gmime::Ref<GMimeObject> build_attachment(const MailPart& p) {
    auto [type, subtype] = split_type(p.content_type, "octet-stream");
    // A message/* part may not be base64, and writing one out again would pass its raw,
    // untrusted header lines through; as a file it goes out untouched.
    if (type == "message") type = "application", subtype = "octet-stream";
    auto part = gmime::adopt(g_mime_part_new_with_type(type.constData(), subtype.constData()));
    auto stream =
        gmime::adopt(g_mime_stream_mem_new_with_buffer(p.data.constData(), size_t(p.data.size())));
    auto content = gmime::adopt(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part.get(), content.get());
    // Base64 whatever the type, so no line end of the file changes on the way.
    g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
    g_mime_object_set_disposition(GMIME_OBJECT(part.get()), "attachment");
    // Only the cleaned file_name goes out; original_file_name stays behind.
    g_mime_part_set_filename(part.get(), header_text(p.file_name).constData());
    return gmime::Ref<GMimeObject>::share(GMIME_OBJECT(part.get()));
}

const char* const priority_x[] = {"1 (Highest)", "2 (High)", "3 (Normal)", "4 (Low)", "5 (Lowest)"};
// Both tables are indexed by Priority and must keep its order. Importance has just three words, so
// High (index 1) gives "2 (High)" but "high", the same word as Highest.
const char* const priority_importance[] = {"high", "high", "normal", "low", "low"};

// The domain of the From address when it is a plain host name, for the Message-ID.

// The domain of the From address when it is a plain host name, for the Message-ID.
QByteArray id_domain(const QString& address) {
    const QByteArray domain = address.mid(address.lastIndexOf(u'@') + 1).toUtf8();
    bool plain = !domain.isEmpty() && address.contains(u'@');
    for (char c : domain)
        if (!(g_ascii_isalnum(c) || c == '.' || c == '-')) plain = false;
    return plain ? domain : QByteArray("orvane.invalid");
}

} // namespace

OutgoingMessage OutgoingMessage::copy_of(const IncomingMessage& fetched) {
    // Only these fields are taken over; other headers of the fetched mail are not. A date and
    // Message-ID that are set stay unchanged in serialize().
    OutgoingMessage m;
    m.from_ = fetched.from();
    m.sender_ = fetched.sender();
    m.to_ = fetched.to();
    m.cc_ = fetched.cc();
    m.bcc_ = fetched.bcc();
    m.subject_ = fetched.subject();
    m.message_id_ = fetched.message_id();
    m.date_ = fetched.date();
    m.priority_ = fetched.priority();
    m.receipt_recipient_ = fetched.receipt_recipient();
    m.parts_ = fetched.parts();
    return m;
}

bool OutgoingMessage::set_header(const QByteArray& name, const QString& value) {
    // False means nothing was stored. The value is kept as given here; control characters are
    // replaced when serialize() writes it.
    if (!is_field_name(name) || is_managed_header(name)) return false;
    for (auto& [n, v] : headers_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            // The header keeps its place and the spelling of its first name; only the value
            // changes.
            v = value;
            return true;
        }
    headers_.append({name, value});
    return true;
}

void OutgoingMessage::set_body(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // All text parts go, not just the first, so an old HTML version cannot remain beside the new
    // body. Attachments keep their order behind it.
    parts_.removeIf([](const MailPart& p) { return p.is_text(); });
    MailPart body = text_part(QStringLiteral("text/plain"), QStringLiteral("utf-8"), text);
    parts_.prepend(std::move(body));
}

QStringList OutgoingMessage::body() const {
    for (const MailPart& p : parts_)
        if (p.is_text()) return p.lines;
    return {};
}

bool OutgoingMessage::add_attachment_file(const QString& path, const QString& content_type) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    // readAll() has no failure result of its own and may return part of the file, so the error
    // state decides. Nothing is attached on false.
    if (file.error() != QFileDevice::NoError) return false;
    add_attachment(QFileInfo(path).fileName(), content_type, data);
    return true;
}

void OutgoingMessage::add_attachment(const QString& file_name, const QString& content_type,
                                     const QByteArray& data) {
    QString type = content_type.trimmed().toLower();
    if (!type.contains(u'/')) type = QStringLiteral("application/octet-stream");
    // The index counts text parts too: with a body in place, the first attachment without a usable
    // name becomes "attachment-2".
    parts_.append(attachment_part(type, file_name, parts_.size(), data));
}

QString OutgoingMessage::header(const QByteArray& name) const {
    // Looks only at headers stored by set_header(); asking for "Subject" gives an empty string.
    for (const auto& [n, value] : headers_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QByteArray OutgoingMessage::serialize() {
    gmime::ensure_init();
    // Built from whole seconds, as a mail date carries no fraction; the stored date then equals
    // the written one.
    if (!date_.isValid()) date_ = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    if (message_id_.isEmpty()) {
        gmime::CString id(g_mime_utils_generate_message_id(id_domain(from_.address).constData()));
        message_id_ = from_utf8(id.get());
    }

    auto message = gmime::adopt(g_mime_message_new(TRUE));
    GMimeMessage* m = message.get();
    GMimeObject* object = GMIME_OBJECT(m);
    add_mailbox(m, GMIME_ADDRESS_TYPE_FROM, from_);
    add_mailbox(m, GMIME_ADDRESS_TYPE_SENDER, sender_);
    for (const MailAddress& a : to_)
        add_mailbox(m, GMIME_ADDRESS_TYPE_TO, a);
    // No such loop follows for bcc_: a Bcc header would show the hidden recipients to every
    // reader.
    for (const MailAddress& a : cc_)
        add_mailbox(m, GMIME_ADDRESS_TYPE_CC, a);
    g_mime_message_set_subject(m, header_text(subject_).constData(), "utf-8");
    // A date GLib cannot hold is left unset rather than failing the whole message.
    if (gmime::DateTime date = to_glib(date_)) g_mime_message_set_date(m, date.get());
    g_mime_message_set_message_id(m, header_text(message_id_).constData());

    // Keeps the index inside both tables even if priority_ was cast from a number outside 0 to 4.
    const int level = qBound(0, int(priority_), 4);
    g_mime_object_set_header(object, "X-Priority", priority_x[level], nullptr);
    g_mime_object_set_header(object, "Importance", priority_importance[level], nullptr);
    if (!receipt_recipient_.address.isEmpty()) {
        // Going through an address list lets GMime quote and encode the display name, as it does
        // for the other address headers; TRUE asks for the encoded form.
        auto receipt = gmime::adopt(internet_address_list_new());
        const QByteArray name = header_text(receipt_recipient_.name).trimmed();
        auto mailbox = gmime::adopt(internet_address_mailbox_new(
            or_null(name), header_text(receipt_recipient_.address).constData()));
        internet_address_list_add(receipt.get(), mailbox.get());
        gmime::CString text(internet_address_list_to_string(receipt.get(), nullptr, TRUE));
        g_mime_object_set_header(object, "Disposition-Notification-To", text.get(), nullptr);
    }
    g_mime_object_set_header(object, "X-Mailer", "Orvane Assist", nullptr);
    // set_header() has refused the managed names, so this loop cannot overwrite anything set
    // above.
    for (const auto& [name, value] : headers_)
        g_mime_object_set_header(object, name.constData(), header_text(value).constData(), "utf-8");

    std::vector<gmime::Ref<GMimeObject>> built;
    for (const MailPart& p : parts_)
        built.push_back(p.is_text() ? build_text(p) : build_attachment(p));
    // A message without parts still gets a body, an empty text/plain one.
    if (built.empty()) built.push_back(build_text(MailPart{}));
    // A single part is the message body itself, even when it is an attachment; multipart/mixed is
    // used from two parts up, in the order of parts_.
    if (built.size() == 1) {
        g_mime_message_set_mime_part(m, built.front().get());
    } else {
        auto mixed = gmime::adopt(g_mime_multipart_new_with_subtype("mixed"));
        for (const auto& part : built)
            g_mime_multipart_add(mixed.get(), part.get());
        g_mime_message_set_mime_part(m, GMIME_OBJECT(mixed.get()));
    }

    gmime::FormatOptions format(g_mime_format_options_new());
    g_mime_format_options_set_newline_format(format.get(), GMIME_NEWLINE_FORMAT_DOS);
    auto out = gmime::adopt(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, format.get(), out.get());
    QByteArray bytes = stream_bytes(out.get());
    // Ensures the last line is complete, so the lone "." that ends SMTP data can stand on a line
    // of its own.
    if (!bytes.endsWith("\r\n")) bytes += "\r\n";
    return bytes;
}

QStringList OutgoingMessage::envelope_recipients() const {
    QStringList out;
    for (const auto* list : {&to_, &cc_, &bcc_})
        for (const MailAddress& a : *list)
            if (!a.address.isEmpty() && !out.contains(a.address, Qt::CaseInsensitive))
                out.append(a.address);
    return out;
}

} // namespace orv
