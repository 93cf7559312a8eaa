/*
 * Reads raw mail bytes into the fields and parts of a MailMessage through GMime, and writes such a
 * message out as bytes again. parse() clears the object, takes the addresses and headers, then
 * lets TextReader go over the MIME tree: read() lists the parts and must come first, gather()
 * collects the text from what read() noted. serialize() builds fresh GMime objects from the fields
 * and parts and does not reuse the parsed tree. Text from fields passes through header_text() on
 * its way into a header.
 */
#include "mail/message.h"

#include "core/text.h"
#include "mail/flowed.h"
#include "mail/gmime_extra.h"

#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <array>
#include <cstring>
#include <vector>

namespace orv {

namespace {

// Null gives a null string. Bytes that are not valid UTF-8 become U+FFFD, which safe_file_name()
// later drops from file names.
QString from_utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// Copies the bytes, so the result outlives the stream. The length comes from the array, so zero
// bytes in the content are kept.
QByteArray stream_bytes(GMimeStream* mem) {
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    if (!bytes || bytes->len == 0) return {};
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// A line break or control character in a header value would start a header of its own.
QByteArray header_text(const QString& value) {
    QString clean = value;
    // Characters are replaced one for one: a CR LF inside a subject becomes two blanks and the
    // rest stays on the same header line.
    for (QChar& c : clean)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
    return clean.toUtf8();
}

// Lets an empty display name reach GMime as "no name". The pointer leads into `text`, so the
// caller's array must live until the call that uses it is done.
const char* or_null(const QByteArray& text) {
    return text.isEmpty() ? nullptr : text.constData();
}

// Lower-cased because callers compare it with literals such as "multipart/alternative". A missing
// object or type counts as text/plain, the default of MIME.
QString mime_type_of(GMimeObject* object) {
    GMimeContentType* type = object ? g_mime_object_get_content_type(object) : nullptr;
    if (!type) return QStringLiteral("text/plain");
    gmime::CString text(g_mime_content_type_get_mime_type(type));
    return from_utf8(text.get()).toLower();
}

// Null matches nothing, not even another null, so an absent parameter can be passed in without a
// check. The comparison does not depend on the locale.
bool same(const char* a, const char* b) {
    return a && b && g_ascii_strcasecmp(a, b) == 0;
}

// Bytes whose charset is unknown or wrong: valid UTF-8 stays, anything else goes to GMime's
// guess over the fallback charsets.
QString decode_unlabelled(QByteArray bytes, GMimeParserOptions* options) {
    // Zero bytes must go first: g_utf8_validate_len() rejects text that contains one, and good
    // UTF-8 would then be sent to the guess.
    bytes.replace('\0', QByteArray());
    if (g_utf8_validate_len(bytes.constData(), gsize(bytes.size()), nullptr))
        return QString::fromUtf8(bytes);
    // In parse(), the options name utf-8 and windows-1252 as the fallback charsets.
    gmime::CString text(g_mime_utils_decode_8bit(options, bytes.constData(), size_t(bytes.size())));
    return from_utf8(text.get());
}

// The labels that mail readers and browsers read as Windows-1252. Senders label Windows-1252 text
// iso-8859-1 or us-ascii; read strictly, its quotes, dashes and euro signs become C1 controls.
bool windows_1252_label(const char* charset) {
    // same() ignores case, so one spelling of each label is enough.
    static const char* const labels[] = {
        "ansi_x3.4-1968",  "ascii",      "cp1252",    "cp819",        "csisolatin1", "ibm819",
        "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",     "iso_8859-1",  "l1",
        "iso_8859-1:1987", "latin1",     "us-ascii",  "windows-1252", "x-cp1252"};
    for (const char* label : labels)
        if (same(charset, label)) return true;
    return false;
}

// decode_text() asks this only after windows_1252_label() said yes, so a label added here must be
// in that list too.
bool is_ascii_label(const char* charset) {
    return same(charset, "us-ascii") || same(charset, "ascii") || same(charset, "ansi_x3.4-1968");
}

// Every byte is a character here, so no text is lost; the five bytes Windows-1252 leaves
// undefined keep their Latin-1 meaning, as browsers read them.
QString from_windows_1252(const QByteArray& bytes) {
    // Covers bytes 0x80 to 0x9F: 0x80 takes entry 0 and 0x9F entry 31. Other bytes are their own
    // code point, as in Latin-1.
    static const char16_t c1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        // Where char is signed, a byte above 0x7F would be negative and the range test and the
        // index would go wrong.
        const auto b = static_cast<unsigned char>(byte);
        if (b == 0) continue;
        out += QChar(b >= 0x80 && b < 0xA0 ? c1[b - 0x80] : char16_t(b));
    }
    return out;
}

// Tries the ways to decode from the surest to the weakest: the built-in table for labels read as
// Windows-1252, then iconv for other named charsets, and last decode_unlabelled(), which works on
// the original bytes. The last also takes text whose charset iconv does not know or whose
// conversion gave no valid UTF-8.
QString decode_text(const QByteArray& bytes, const char* charset, GMimeParserOptions* options) {
    if (charset && windows_1252_label(charset)) {
        // Text labelled ASCII that is valid UTF-8 was written in UTF-8.
        if (is_ascii_label(charset) &&
            g_utf8_validate_len(bytes.constData(), gsize(bytes.size()), nullptr))
            return QString::fromUtf8(bytes).remove(QChar(0));
        return from_windows_1252(bytes);
    }
    // Text labelled UTF-8 skips the converter, since decode_unlabelled() checks for valid UTF-8
    // itself and copes with a wrong label.
    const bool utf8ish = !charset || !*charset || same(charset, "utf-8") || same(charset, "utf8");
    if (!utf8ish) {
        // NULL when iconv knows no such charset.
        auto filter = gmime::adopt(g_mime_filter_charset_new(charset, "UTF-8"));
        if (filter) {
            auto mem = gmime::adopt(g_mime_stream_mem_new());
            // What is written to `filtered` passes through the converter and lands in `mem`.
            auto filtered = gmime::adopt(g_mime_stream_filter_new(mem.get()));
            g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter.get());
            g_mime_stream_write(filtered.get(), bytes.constData(), size_t(bytes.size()));
            // The filter may hold back bytes until it knows the input has ended; without the flush
            // the end of the text could be missing from `mem`.
            g_mime_stream_flush(filtered.get());
            QByteArray out = stream_bytes(mem.get());
            if (g_utf8_validate_len(out.constData(), gsize(out.size()), nullptr))
                return QString::fromUtf8(out).remove(QChar(0));
        }
    }
    return decode_unlabelled(bytes, options);
}

// GMime 3.2.13 (Debian 12) joins adjacent base64 encoded words before decoding them and stops
// at the first padding, so "=?utf-8?B?SGk=?= =?utf-8?B?IHRoZXJl?=" reads "Hi"
// (jstedfast/gmime#133). Checked once against GMime itself, so a fixed GMime takes the plain path.
bool gmime_drops_after_padding() {
    // The initializer of a local static runs once, even with several threads. The two probe words
    // hold "a" and "b", and the blank between encoded words does not count, so a GMime that reads
    // both gives "ab"; anything else, null included, selects the workaround.
    static const bool broken = [] {
        gmime::CString text(
            g_mime_utils_header_decode_text(nullptr, "=?us-ascii?B?YQ==?= =?us-ascii?B?Yg==?="));
        return !text || g_strcmp0(text.get(), "ab") != 0;
    }();
    return broken;
}

bool is_encoded_word(const QByteArray& token) {
    return token.size() >= 8 && token.startsWith("=?") && token.endsWith("?=");
}

// An unstructured header value. Where GMime would lose text, each blank-separated token goes
// through GMime on its own; the blank between two encoded words is dropped, as RFC 2047 asks.
QString decode_header(GMimeHeader* header, GMimeParserOptions* options) {
    const char* raw = g_mime_header_get_raw_value(header);
    // "=?=" appears where base64 padding meets the end of an encoded word, as in "SGk=?=". Without
    // it there is no padding to stop at, and GMime's own value is used.
    if (!raw || !strstr(raw, "=?=") || !gmime_drops_after_padding())
        return from_utf8(g_mime_header_get_value(header)).trimmed();
    QString out;
    QByteArray token;
    QByteArray gap;
    bool last_encoded = false;
    // Decodes the pending token and appends it. `gap` holds the blanks seen before that token and
    // `last_encoded` the kind of the token before it; both decide whether a blank goes between the
    // two.
    auto flush = [&] {
        if (token.isEmpty()) return;
        const bool encoded = is_encoded_word(token);
        // A run of blanks shrinks to one, or to none between two encoded words. "=?utf-8?B?SGk=?=
        // =?utf-8?B?IHRoZXJl?=" gives "Hi" and " there", joined to "Hi there" with only the blank
        // that was encoded.
        if (!(encoded && last_encoded) && !out.isEmpty() && !gap.isEmpty()) out += u' ';
        gmime::CString text(g_mime_utils_header_decode_text(options, token.constData()));
        out += from_utf8(text.get());
        last_encoded = encoded;
        token.clear();
        gap.clear();
    };
    for (const char* c = raw; *c; ++c) {
        // The raw value still has its folding, so line breaks separate tokens just as blanks and
        // tabs do.
        if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
            if (!token.isEmpty()) flush();
            gap += ' ';
        } else {
            token += *c;
        }
    }
    // The last token has no blank after it to trigger the flush inside the loop.
    flush();
    return out.trimmed();
}

// The data wrapper undoes the transfer encoding as it writes, so base64 or quoted-printable
// content comes out as the original bytes. A part without content gives an empty array.
QByteArray content_bytes(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    auto mem = gmime::adopt(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, mem.get());
    return stream_bytes(mem.get());
}

// The index counts from 0 and the name from 1: index 0 with ".eml" gives "attachment-1.eml".
QString fallback_name(qsizetype index, const char* extension = "") {
    return QStringLiteral("attachment-%1%2").arg(index + 1).arg(QLatin1String(extension));
}

// Keeps the name as sent beside the one fit for a file system; build_attachment() writes the
// latter. `index` and `extension` matter only when nothing usable remains of the sent name.
MailPart attachment_part(const QString& type, const QString& name, qsizetype index, QByteArray data,
                         const char* extension = "") {
    MailPart p;
    p.kind = MailPart::Kind::Attachment;
    p.content_type = type;
    p.original_file_name = name;
    p.file_name = MailMessage::safe_file_name(name, fallback_name(index, extension));
    p.data = std::move(data);
    return p;
}

MailPart text_part(const QString& type, const QString& charset, const QString& text) {
    MailPart p;
    p.content_type = type;
    p.charset = charset;
    p.lines = split_lines(text);
    return p;
}

MailPart leaf_part(GMimePart* part, qsizetype index, GMimeParserOptions* options) {
    GMimeObject* object = GMIME_OBJECT(part);
    const QString type = mime_type_of(object);
    const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
    const char* name = g_mime_part_get_filename(part);
    const bool named = name && *name;
    if (!GMIME_IS_TEXT_PART(object) || named ||
        same(g_mime_object_get_disposition(object), "attachment"))
        return attachment_part(type, from_utf8(name), index, content_bytes(part));
    MailPart p = text_part(type, from_utf8(charset).toLower(),
                           decode_text(content_bytes(part), charset, options));
    // Thunderbird, K-9 and FairEmail wrap plain text as flowed; read line by line, each wrapped
    // piece would be a command line of its own.
    if (type == u"text/plain" &&
        same(g_mime_object_get_content_type_parameter(object, "format"), "flowed"))
        p.lines =
            unflow(p.lines, same(g_mime_object_get_content_type_parameter(object, "delsp"), "yes"));
    return p;
}

// The embedded message stays one piece: its text is someone else's mail, not this one's.
MailPart embedded_part(GMimeMessagePart* part, qsizetype index) {
    GMimeObject* object = GMIME_OBJECT(part);
    const char* name = g_mime_object_get_content_disposition_parameter(object, "filename");
    // Some mails give the name only in Content-Type, so that is the second place to look.
    if (!name || !*name) name = g_mime_object_get_content_type_parameter(object, "name");
    QByteArray data;
    // A part without an inner message is still listed, with empty data.
    if (GMimeMessage* inner = g_mime_message_part_get_message(part)) {
        auto mem = gmime::adopt(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, mem.get());
        data = stream_bytes(mem.get());
    }
    return attachment_part(mime_type_of(object), from_utf8(name), index, std::move(data), ".eml");
}

// Reads a MIME tree into its parts, and gives its text as a mail program shows it: an
// alternative by its last copy that has text (the richest), any other multipart by the text of
// its parts one after the other. Choosing first and gathering after copies each line once,
// however deep the tree. Recursive: GMime's parser bounds the nesting depth (1024 in GMime 3.2).
class TextReader {
public:
    TextReader(QList<MailPart>& parts, GMimeParserOptions* options)
        : parts_(parts), options_(options) {}

    // Appends the subtree's parts to the list in document order; true when it holds text.
    bool read(GMimeObject* object) {
        // Notes what gather() needs to know about this object. Only a subtree with text gets an
        // entry in `nodes_`, so a missing entry means there is nothing to collect.
        Node node;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int n = g_mime_multipart_get_count(multipart);
            const bool alternative = mime_type_of(object) == u"multipart/alternative";
            if (n == 0) {
                // A multipart without its boundary keeps the whole body as its prologue.
                const char* prologue = g_mime_multipart_get_prologue(multipart);
                if (prologue && *prologue) {
                    // Taken before the append, so it is the index the new part is about to get.
                    node.part = parts_.size();
                    parts_.append(text_part(QStringLiteral("text/plain"), {},
                                            decode_unlabelled(prologue, options_)));
                    node.has_text = true;
                }
            }
            for (int i = 0; i < n; ++i) {
                GMimeObject* child = g_mime_multipart_get_part(multipart, i);
                // The index of the first part this child will add. For a leaf child that is its
                // only part, which lets the type test below look it up.
                const qsizetype first = parts_.size();
                // A copy without text cannot become the one shown: if the last alternative is a
                // calendar file, the text before it stays.
                if (!read(child)) continue;
                node.has_text = true;
                if (!alternative) continue;
                // Overwritten by each later copy with text, while `plain` keeps the first
                // text/plain one. For text/plain followed by text/html, `plain` is the first child
                // and `shown` the second.
                node.shown = child;
                if (!node.plain && GMIME_IS_PART(child) &&
                    parts_.value(first).content_type == u"text/plain")
                    node.plain = child;
            }
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            parts_.append(embedded_part(GMIME_MESSAGE_PART(object), parts_.size()));
        } else if (GMIME_IS_PART(object)) {
            node.part = parts_.size();
            parts_.append(leaf_part(GMIME_PART(object), parts_.size(), options_));
            node.has_text = parts_.last().is_text();
        }
        if (node.has_text) nodes_.insert(object, node);
        return node.has_text;
    }

    // Appends the text under `object`; with `plain`, each alternative that has a text/plain copy
    // is read from it. True when such a copy was read.
    bool gather(GMimeObject* object, bool plain, QStringList& out) const {
        const auto it = nodes_.constFind(object);
        if (it == nodes_.constEnd()) return false;
        const Node& node = *it;
        // A leaf adds its lines but returns false, since by itself it was not chosen from an
        // alternative.
        if (node.part >= 0) {
            out += parts_[node.part].lines;
            return false;
        }
        if (node.shown) {
            if (plain && node.plain) {
                gather(node.plain, plain, out);
                return true;
            }
            // Without a direct text/plain copy the shown one is read. It may be a multipart with a
            // further alternative inside, so `plain` is passed on.
            return gather(node.shown, plain, out);
        }
        // What remains here is a multipart other than an alternative, so the cast below holds.
        bool copy = false;
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        // gather() stands before `|| copy` on purpose: the other way round, the first copy found
        // would short-circuit the call and the text of the later children would be lost.
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            copy = gather(g_mime_multipart_get_part(multipart, i), plain, out) || copy;
        return copy;
    }

private:
    // The field that is set tells gather() how to go on: `part` for lines held directly, `shown`
    // for an alternative, neither for any other multipart.
    struct Node {
        bool has_text = false;
        // An index and not a pointer, because appending to the list can move its elements.
        qsizetype part = -1;          // a text part of its own
        GMimeObject* shown = nullptr; // an alternative: the copy shown
        GMimeObject* plain = nullptr; // an alternative: its text/plain copy
    };

    QList<MailPart>& parts_;
    GMimeParserOptions* options_;
    // The keys are borrowed pointers into the GMime tree, so the reader may be used only while the
    // parsed message lives, as it does in parse().
    QHash<GMimeObject*, Node> nodes_;
};

// Flattens groups: a group of two mailboxes gives two entries and its own name is dropped. The top
// list has depth 0; groups nested deeper than 2 are ignored, which bounds the recursion on hostile
// headers.
void append_addresses(InternetAddressList* list, QList<MailAddress>& out, int depth = 0) {
    if (!list || depth > 2) return;
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress* a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(a)) {
            append_addresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), out,
                             depth + 1);
        } else if (INTERNET_ADDRESS_IS_MAILBOX(a)) {
            out.append({from_utf8(internet_address_get_name(a)),
                        from_utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)))});
        }
    }
}

// With several addresses the first counts; with none the result is an empty MailAddress.
MailAddress first_address(InternetAddressList* list) {
    QList<MailAddress> all;
    append_addresses(list, all);
    return all.isEmpty() ? MailAddress{} : all.first();
}

Priority priority_from(const QString& x_priority, const QString& importance) {
    const QString x = x_priority.trimmed();
    // X-Priority wins over Importance, and only its first character is read: "1 (Highest)" gives
    // Priority(0), "5" gives Priority(4). The cast needs the enum to run from highest to lowest,
    // in the order of `priority_x`.
    if (!x.isEmpty() && x[0] >= u'1' && x[0] <= u'5') return Priority(x[0].unicode() - u'1');
    const QString i = importance.trimmed().toLower();
    if (i == u"high") return Priority::High;
    if (i == u"low") return Priority::Low;
    return Priority::Normal;
}

QDateTime to_qt(GDateTime* date) {
    if (!date) return {};
    // GLib gives the offset in microseconds: 7200000000 for two hours ahead of UTC, divided by
    // 1000000, is 7200 seconds. Keeping it preserves the sender's local time.
    const auto offset = int(g_date_time_get_utc_offset(date) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), Qt::OffsetFromUTC, offset);
}

// Empty for a date GLib cannot hold (beyond the year 9999).
gmime::DateTime to_glib(const QDateTime& date) {
    gmime::TimeZone zone(g_time_zone_new_offset(date.offsetFromUtc()));
    // Goes through UTC so the instant stays the same; the zone only changes how it is written.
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
    // These headers describe the body, and GMime writes them from the parts.
    if (lower.startsWith("content-")) return true;
    for (const char* m : managed)
        if (lower == m) return true;
    return false;
}

bool is_field_name(const QByteArray& name) {
    if (name.isEmpty() || name.size() > 76) return false;
    // A byte above 0x7F fails whether char is signed (below 33) or unsigned (above 126).
    for (char c : name)
        if (c < 33 || c > 126 || c == ':') return false;
    return true;
}

void add_mailbox(GMimeMessage* message, GMimeAddressType type, const MailAddress& a) {
    // An unset address adds nothing, so a message without a sender gets no mailbox for it.
    if (a.address.isEmpty()) return;
    const QByteArray name = header_text(a.name).trimmed();
    g_mime_message_add_mailbox(message, type, or_null(name), header_text(a.address).constData());
}

std::pair<QByteArray, QByteArray> split_type(const QString& type, const char* fallback_subtype) {
    const qsizetype slash = type.indexOf(u'/');
    // Covers a missing slash (-1), an empty type ("/plain") and an empty subtype ("text/").
    if (slash <= 0 || slash == type.size() - 1) return {"application", fallback_subtype};
    return {type.left(slash).toUtf8(), type.mid(slash + 1).toUtf8()};
}

gmime::Ref<GMimeObject> build_text(const MailPart& p) {
    auto [type, subtype] = split_type(p.content_type, "plain");
    // A type other than text falls back to text/plain here, including the "application" that
    // split_type() gives for an unusable type.
    auto part = gmime::adopt(GMIME_OBJECT(
        g_mime_text_part_new_with_subtype(type == "text" ? subtype.constData() : "plain")));
    QByteArray text;
    // Lines end in LF only; serialize() has GMime turn them into CR LF when it writes the message.
    for (const QString& line : p.lines)
        text += line.toUtf8() + '\n';
    auto stream =
        gmime::adopt(g_mime_stream_mem_new_with_buffer(text.constData(), size_t(text.size())));
    auto content = gmime::adopt(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    GMimePart* mime = GMIME_PART(part.get());
    g_mime_part_set_content(mime, content.get());
    // The lines went in as UTF-8, so this label is right whatever charset the part arrived in.
    g_mime_object_set_content_type_parameter(part.get(), "charset", "utf-8");
    // Base64 would carry the LF line ends unconverted; quoted-printable gets CR LF like the rest.
    GMimeContentEncoding encoding =
        g_mime_part_get_best_content_encoding(mime, GMIME_ENCODING_CONSTRAINT_7BIT);
    // Text that fits 7bit stays as it is. For the rest GMime may prefer base64, for instance with
    // much non-Latin text, and that choice is overridden.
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
    g_mime_part_set_filename(part.get(), header_text(p.file_name).constData());
    return gmime::Ref<GMimeObject>::share(GMIME_OBJECT(part.get()));
}

// Both tables are indexed by the Priority value and must stay in step: level 1 writes "2 (High)"
// and "high". Five levels share three Importance words.
const char* const priority_x[] = {"1 (Highest)", "2 (High)", "3 (Normal)", "4 (Low)", "5 (Lowest)"};
const char* const priority_importance[] = {"high", "high", "normal", "low", "low"};

// The domain of the From address when it is a plain host name, for the Message-ID.
QByteArray id_domain(const QString& address) {
    const QByteArray domain = address.mid(address.lastIndexOf(u'@') + 1).toUtf8();
    // Without an @ the whole address would pass for the domain, hence the second test.
    bool plain = !domain.isEmpty() && address.contains(u'@');
    for (char c : domain)
        if (!(g_ascii_isalnum(c) || c == '.' || c == '-')) plain = false;
    // .invalid is a reserved top-level domain, so the fallback cannot be a real host's name.
    return plain ? domain : QByteArray("orvane.invalid");
}

} // namespace

QString MailAddress::text() const {
    if (name.isEmpty()) return address;
    if (address.isEmpty()) return name;
    // Characters with a meaning of their own in an address header. Unquoted, the comma in the name
    // "Sales, North" would split it into two entries when the text is parsed again.
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool quote = false;
    for (QChar c : name)
        if (specials.contains(c)) quote = true;
    QString shown = name;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslashes just added for the quotes.
    if (quote)
        shown = u'"' +
                QString(name)
                    .replace(u'\\', QStringLiteral("\\\\"))
                    .replace(u'"', QStringLiteral("\\\"")) +
                u'"';
    return shown + QStringLiteral(" <") + address + u'>';
}

bool MailPart::save_to(const QString& path) const {
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void MailMessage::Clear() {
    *this = MailMessage();
}

// On false the object is empty, not what it was before the call.
bool MailMessage::parse(const QByteArray& raw) {
    Clear();
    if (raw.isEmpty()) return false;
    gmime::ensure_init();

    gmime::ParserOptions options(g_mime_parser_options_new());
    static const char* fallback[] = {"utf-8", "windows-1252", nullptr};
    g_mime_parser_options_set_fallback_charsets(options.get(), fallback);

    auto construct = [&](const QByteArray& bytes) {
        auto stream = gmime::adopt(
            g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size())));
        auto parser = gmime::adopt(g_mime_parser_new_with_stream(stream.get()));
        return gmime::adopt(g_mime_parser_construct_message(parser.get(), options.get()));
    };
    auto message = construct(raw);
    // Bytes that do not open with a header are read as a body under an empty header.
    if (!message) message = construct("\r\n" + raw);
    if (!message) return false;
    GMimeMessage* m = message.get();
    GMimeObject* top_object = GMIME_OBJECT(m);

    from_ = first_address(g_mime_message_get_from(m));
    sender_ = first_address(g_mime_message_get_sender(m));
    append_addresses(g_mime_message_get_to(m), to_);
    append_addresses(g_mime_message_get_cc(m), cc_);
    append_addresses(g_mime_message_get_bcc(m), bcc_);
    subject_ = from_utf8(g_mime_message_get_subject(m));
    message_id_ = from_utf8(g_mime_message_get_message_id(m));
    date_ = to_qt(g_mime_message_get_date(m));

    GMimeHeaderList* list = g_mime_object_get_header_list(top_object);
    const int count = list ? g_mime_header_list_get_count(list) : 0;
    // Duplicates are kept in their order of arrival, and header() returns the first of them.
    for (int i = 0; i < count; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(list, i);
        headers_.append({QByteArray(g_mime_header_get_name(h)), decode_header(h, options.get())});
    }
    // GMime's own subject may be cut at the padding, while the copy in `headers_` went through
    // decode_header(). This and the next two lines need the loop above to have run.
    if (gmime_drops_after_padding() && !header("Subject").isEmpty()) subject_ = header("Subject");
    priority_ = priority_from(header("X-Priority"), header("Importance"));
    // value(0) gives an empty address when the header is missing or holds none.
    receipt_recipient_ = parse_addresses(header("Disposition-Notification-To")).value(0);

    GMimeObject* top = g_mime_message_get_mime_part(m);
    // A message without a body still gets one empty text part.
    if (!top) {
        parts_.append(text_part(QStringLiteral("text/plain"), {}, {}));
        return true;
    }
    content_type_ = mime_type_of(top);
    TextReader reader(parts_, options.get());
    reader.read(top);
    reader.gather(top, false, text_);
    // When no text/plain copy was read, this pass took the same path as the one before and merely
    // repeated `text_`, so the result is cleared.
    has_plain_alternative_ = reader.gather(top, true, plain_alternative_);
    if (!has_plain_alternative_) plain_alternative_.clear();
    return true;
}

QString MailMessage::header(const QByteArray& name) const {
    // Headers given to set_header() win over parsed ones. An absent header and an empty one look
    // the same to the caller.
    for (const auto* list : {&extra_headers_, &headers_})
        for (const auto& [n, value] : *list)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

bool MailMessage::is_automatic() const {
    // Parameters after the first semicolon are cut off: "auto-replied; x=y" counts as
    // "auto-replied".
    const QString token = auto_submitted().section(u';', 0, 0).trimmed().toLower();
    if (!token.isEmpty() && token != u"no") return true;
    if (content_type_ == u"multipart/report") return true;
    QString path = return_path();
    // The null return path marks bounces. Blanks are removed so "< >" matches too; an empty value
    // does not match.
    path.remove(u' ').remove(u'\t');
    return path == u"<>";
}

MessageInfo MailMessage::message_info() const {
    MessageInfo info;
    info.sender = from_.address;
    info.content_type = content_type_;
    // One entry per part, attachments included, in the order of `parts_`.
    for (const MailPart& p : parts_)
        info.part_types.append(p.content_type);
    info.has_plain_alternative = has_plain_alternative_;
    info.plain_alternative = plain_alternative_;
    return info;
}

bool MailMessage::set_header(const QByteArray& name, const QString& value) {
    // The name is checked here because it is written unchanged; the value is stored as given and
    // goes through header_text() in serialize().
    if (!is_field_name(name) || is_managed_header(name)) return false;
    // A second call for the same name replaces the value and keeps the place and spelling of the
    // first.
    for (auto& [n, v] : extra_headers_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return true;
        }
    extra_headers_.append({name, value});
    return true;
}

void MailMessage::set_body(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    // Every text part goes, so an old HTML copy cannot contradict the new text. Attachments stay.
    parts_.removeIf([](const MailPart& p) { return p.is_text(); });
    MailPart body = text_part(QStringLiteral("text/plain"), QStringLiteral("utf-8"), text);
    // Put first so that body() finds it and it is written ahead of the attachments.
    parts_.prepend(std::move(body));
}

// Returns the first text part only, whereas parse() gathers `text_` from the whole tree.
QStringList MailMessage::body() const {
    for (const MailPart& p : parts_)
        if (p.is_text()) return p.lines;
    return {};
}

bool MailMessage::add_attachment_file(const QString& path, const QString& content_type) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    // After a read error readAll() returns what it got so far; without this check a truncated file
    // would be attached.
    if (file.error() != QFileDevice::NoError) return false;
    add_attachment(QFileInfo(path).fileName(), content_type, data);
    return true;
}

void MailMessage::add_attachment(const QString& file_name, const QString& content_type,
                                 const QByteArray& data) {
    QString type = content_type.trimmed().toLower();
    // A type without a slash, such as "pdf", is unusable in Content-Type.
    if (!type.contains(u'/')) type = QStringLiteral("application/octet-stream");
    parts_.append(attachment_part(type, file_name, parts_.size(), data));
}

// Not const: a missing date and Message-ID are filled in and kept, so a second call writes the
// same ones, and `content_type_` is set to what was built.
QByteArray MailMessage::serialize() {
    gmime::ensure_init();
    // Going through whole seconds drops the milliseconds, which a Date header cannot carry.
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
    // The Bcc addresses are not written into the message; envelope_recipients() still returns them
    // for delivery.
    for (const MailAddress& a : cc_)
        add_mailbox(m, GMIME_ADDRESS_TYPE_CC, a);
    g_mime_message_set_subject(m, header_text(subject_).constData(), "utf-8");
    if (gmime::DateTime date = to_glib(date_)) g_mime_message_set_date(m, date.get());
    g_mime_message_set_message_id(m, header_text(message_id_).constData());

    // Keeps a Priority cast from some other number inside the two tables.
    const int level = qBound(0, int(priority_), 4);
    g_mime_object_set_header(object, "X-Priority", priority_x[level], nullptr);
    g_mime_object_set_header(object, "Importance", priority_importance[level], nullptr);
    if (!receipt_recipient_.address.isEmpty()) {
        auto receipt = gmime::adopt(internet_address_list_new());
        const QByteArray name = header_text(receipt_recipient_.name).trimmed();
        auto mailbox = gmime::adopt(internet_address_mailbox_new(
            or_null(name), header_text(receipt_recipient_.address).constData()));
        internet_address_list_add(receipt.get(), mailbox.get());
        // TRUE asks for the encoded form, so a name outside ASCII becomes encoded words.
        gmime::CString text(internet_address_list_to_string(receipt.get(), nullptr, TRUE));
        g_mime_object_set_header(object, "Disposition-Notification-To", text.get(), nullptr);
    }
    g_mime_object_set_header(object, "X-Mailer", "Orvane Assist", nullptr);
    for (const auto& [name, value] : extra_headers_)
        g_mime_object_set_header(object, name.constData(), header_text(value).constData(), "utf-8");

    std::vector<gmime::Ref<GMimeObject>> built;
    for (const MailPart& p : parts_)
        built.push_back(p.is_text() ? build_text(p) : build_attachment(p));
    // A message with no parts at all gets an empty text body.
    if (built.empty()) built.push_back(build_text(MailPart{}));
    // A single part is the body itself; two or more are wrapped in multipart/mixed, in list order.
    // The alternatives of a parsed message are therefore written side by side.
    if (built.size() == 1) {
        g_mime_message_set_mime_part(m, built.front().get());
    } else {
        auto mixed = gmime::adopt(g_mime_multipart_new_with_subtype("mixed"));
        for (const auto& part : built)
            g_mime_multipart_add(mixed.get(), part.get());
        g_mime_message_set_mime_part(m, GMIME_OBJECT(mixed.get()));
    }
    content_type_ = mime_type_of(g_mime_message_get_mime_part(m));

    gmime::FormatOptions format(g_mime_format_options_new());
    // SMTP requires CR LF line ends.
    g_mime_format_options_set_newline_format(format.get(), GMIME_NEWLINE_FORMAT_DOS);
    auto out = gmime::adopt(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, format.get(), out.get());
    QByteArray bytes = stream_bytes(out.get());
    // The dot that ends the data in SMTP must stand on a line of its own, so the last line has to
    // be closed.
    if (!bytes.endsWith("\r\n")) bytes += "\r\n";
    return bytes;
}

QStringList MailMessage::envelope_recipients() const {
    QStringList out;
    // Goes through To, Cc and Bcc in that order; an address repeated in other letter case is
    // listed once, as first spelled.
    for (const auto* list : {&to_, &cc_, &bcc_})
        for (const MailAddress& a : *list)
            if (!a.address.isEmpty() && !out.contains(a.address, Qt::CaseInsensitive))
                out.append(a.address);
    return out;
}

QList<MailAddress> MailMessage::parse_addresses(const QString& text) {
    QList<MailAddress> out;
    const QByteArray bytes = header_text(text).trimmed();
    if (bytes.isEmpty()) return out;
    gmime::ensure_init();
    // The list can be null for text GMime cannot parse; append_addresses() then adds nothing.
    auto list = gmime::adopt(internet_address_list_parse(nullptr, bytes.constData()));
    append_addresses(list.get(), out);
    return out;
}

QString MailMessage::addresses_text(const QList<MailAddress>& list) {
    QStringList parts;
    for (const MailAddress& a : list)
        parts.append(a.text());
    return parts.join(u", ");
}

// Works in four steps: cut off the path, drop or replace unwanted characters, trim blanks and dots
// at both ends, and shorten to the length limit. The order matters, since dropping characters can
// expose new dots at the ends.
QString MailMessage::safe_file_name(const QString& untrusted, const QString& fallback) {
    // Both separators count on every platform: "C:\x\a.txt" gives "a.txt". Without one, the -1
    // becomes position 0 and the whole name is kept.
    const qsizetype cut = qMax(untrusted.lastIndexOf(u'/'), untrusted.lastIndexOf(u'\\'));
    // Works on whole code points, so no surrogate pair is judged or cut in halves.
    const QList<uint> points = QStringView(untrusted).mid(cut + 1).toUcs4();
    static const QString windows_refuses = QStringLiteral("<>:\"|?*");
    QList<uint> kept;
    for (uint cp : points) {
        const auto c = char32_t(cp);
        if (cp < 0x20 || (cp >= 0x7f && cp <= 0x9f)) continue;
        const QChar::Category cat = QChar::category(c);
        // Format characters (right-to-left override, zero width) make a name read as another.
        if (cat == QChar::Other_Format || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph || cat == QChar::Other_Surrogate || cp == 0xFFFD)
            continue;
        // "a?b.txt" becomes "a_b.txt". The test for ASCII comes first because the cast keeps 16
        // bits only: 0x1003F would turn into 0x3F, a question mark.
        kept.append(cp < 0x80 && windows_refuses.contains(QChar(char16_t(cp))) ? uint('_') : cp);
    }
    auto blank_or_dot = [](uint cp) { return cp == '.' || QChar::isSpace(char32_t(cp)); };
    qsizetype first = 0;
    qsizetype end = kept.size();
    // Trimming turns ".." into nothing, which gives the fallback, and ".profile" into "profile".
    while (first < end && blank_or_dot(kept[first]))
        ++first;
    while (end > first && blank_or_dot(kept[end - 1]))
        --end;
    if (first == end) return fallback;
    kept = kept.mid(first, end - first);

    auto text_of = [](const QList<uint>& cps) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size());
    };
    // The limit counts bytes, not characters: 200 letters of two bytes each take 400.
    auto utf8_size = [](uint cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; };
    constexpr qsizetype limit = 255; // bytes of a file name on Linux file systems
    qsizetype total = 0;
    for (uint cp : kept)
        total += utf8_size(cp);
    if (total <= limit) return text_of(kept);
    const qsizetype dot = kept.lastIndexOf(uint('.'));
    // Up to 16 code points from the last dot on count as an extension and survive the cut; a
    // longer tail is treated as part of the stem.
    const qsizetype stem_end = dot > 0 && kept.size() - dot <= 16 ? dot : kept.size();
    qsizetype room = limit;
    // For 300 letters "a" and ".pdf", the extension takes 4 of the 255 bytes and 251 letters
    // remain. An extension needs at most 61 bytes, so `room` stays positive.
    for (qsizetype i = stem_end; i < kept.size(); ++i)
        room -= utf8_size(kept[i]);
    qsizetype stem = 0;
    // Stops before the first code point that does not fit, so no UTF-8 sequence is split.
    while (stem < stem_end && utf8_size(kept[stem]) <= room)
        room -= utf8_size(kept[stem++]);
    return text_of(kept.mid(0, stem)) + text_of(kept.mid(stem_end));
}

} // namespace orv
