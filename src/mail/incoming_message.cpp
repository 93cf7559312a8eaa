#include "mail/incoming_message.h"

#include "core/text.h"
#include "mail/flowed.h"
#include "mail/mime_pieces.h"

#include <QHash>

#include <cstring>

namespace orv {

using namespace mime;

namespace {

// Bytes whose charset is unknown or wrong: valid UTF-8 stays, anything else goes to GMime's
// guess over the fallback charsets.
QString decode_unlabelled(QByteArray bytes, GMimeParserOptions* options) {
    bytes.replace('\0', QByteArray());
    if (g_utf8_validate_len(bytes.constData(), gsize(bytes.size()), nullptr))
        return QString::fromUtf8(bytes);
    gmime::CString text(g_mime_utils_decode_8bit(options, bytes.constData(), size_t(bytes.size())));
    return from_utf8(text.get());
}

// The labels that mail readers and browsers read as Windows-1252. Senders label Windows-1252 text
// iso-8859-1 or us-ascii; read strictly, its quotes, dashes and euro signs become C1 controls.
bool windows_1252_label(const char* charset) {
    static const char* const labels[] = {
        "ansi_x3.4-1968",  "ascii",      "cp1252",    "cp819",        "csisolatin1", "ibm819",
        "iso-8859-1",      "iso-ir-100", "iso8859-1", "iso88591",     "iso_8859-1",  "l1",
        "iso_8859-1:1987", "latin1",     "us-ascii",  "windows-1252", "x-cp1252"};
    for (const char* label : labels)
        if (same(charset, label)) return true;
    return false;
}

bool is_ascii_label(const char* charset) {
    return same(charset, "us-ascii") || same(charset, "ascii") || same(charset, "ansi_x3.4-1968");
}

// Every byte is a character here, so no text is lost; the five bytes Windows-1252 leaves
// undefined keep their Latin-1 meaning, as browsers read them.
QString from_windows_1252(const QByteArray& bytes) {
    static const char16_t c1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b == 0) continue;
        out += QChar(b >= 0x80 && b < 0xA0 ? c1[b - 0x80] : char16_t(b));
    }
    return out;
}

QString decode_text(const QByteArray& bytes, const char* charset, GMimeParserOptions* options) {
    if (charset && windows_1252_label(charset)) {
        // Text labelled ASCII that is valid UTF-8 was written in UTF-8.
        if (is_ascii_label(charset) &&
            g_utf8_validate_len(bytes.constData(), gsize(bytes.size()), nullptr))
            return QString::fromUtf8(bytes).remove(QChar(0));
        return from_windows_1252(bytes);
    }
    const bool utf8ish = !charset || !*charset || same(charset, "utf-8") || same(charset, "utf8");
    if (!utf8ish) {
        // NULL when iconv knows no such charset.
        auto filter = gmime::adopt(g_mime_filter_charset_new(charset, "UTF-8"));
        if (filter) {
            auto mem = gmime::adopt(g_mime_stream_mem_new());
            auto filtered = gmime::adopt(g_mime_stream_filter_new(mem.get()));
            g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), filter.get());
            g_mime_stream_write(filtered.get(), bytes.constData(), size_t(bytes.size()));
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
    if (!raw || !strstr(raw, "=?=") || !gmime_drops_after_padding())
        return from_utf8(g_mime_header_get_value(header)).trimmed();
    QString out;
    QByteArray token;
    QByteArray gap;
    bool last_encoded = false;
    auto flush = [&] {
        if (token.isEmpty()) return;
        const bool encoded = is_encoded_word(token);
        if (!(encoded && last_encoded) && !out.isEmpty() && !gap.isEmpty()) out += u' ';
        gmime::CString text(g_mime_utils_header_decode_text(options, token.constData()));
        out += from_utf8(text.get());
        last_encoded = encoded;
        token.clear();
        gap.clear();
    };
    for (const char* c = raw; *c; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
            if (!token.isEmpty()) flush();
            gap += ' ';
        } else {
            token += *c;
        }
    }
    flush();
    return out.trimmed();
}

QByteArray content_bytes(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    auto mem = gmime::adopt(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, mem.get());
    return stream_bytes(mem.get());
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
    if (!name || !*name) name = g_mime_object_get_content_type_parameter(object, "name");
    QByteArray data;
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
        Node node;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int n = g_mime_multipart_get_count(multipart);
            const bool alternative = mime_type_of(object) == u"multipart/alternative";
            if (n == 0) {
                // A multipart without its boundary keeps the whole body as its prologue.
                const char* prologue = g_mime_multipart_get_prologue(multipart);
                if (prologue && *prologue) {
                    node.part = parts_.size();
                    parts_.append(text_part(QStringLiteral("text/plain"), {},
                                            decode_unlabelled(prologue, options_)));
                    node.has_text = true;
                }
            }
            for (int i = 0; i < n; ++i) {
                GMimeObject* child = g_mime_multipart_get_part(multipart, i);
                const qsizetype first = parts_.size();
                if (!read(child)) continue;
                node.has_text = true;
                if (!alternative) continue;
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
        if (node.part >= 0) {
            out += parts_[node.part].lines;
            return false;
        }
        if (node.shown) {
            if (plain && node.plain) {
                gather(node.plain, plain, out);
                return true;
            }
            return gather(node.shown, plain, out);
        }
        bool copy = false;
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            copy = gather(g_mime_multipart_get_part(multipart, i), plain, out) || copy;
        return copy;
    }

private:
    struct Node {
        bool has_text = false;
        qsizetype part = -1;          // a text part of its own
        GMimeObject* shown = nullptr; // an alternative: the copy shown
        GMimeObject* plain = nullptr; // an alternative: its text/plain copy
    };

    QList<MailPart>& parts_;
    GMimeParserOptions* options_;
    QHash<GMimeObject*, Node> nodes_;
};

MailAddress first_address(InternetAddressList* list) {
    QList<MailAddress> all;
    append_addresses(list, all);
    return all.isEmpty() ? MailAddress{} : all.first();
}

Priority priority_from(const QString& x_priority, const QString& importance) {
    const QString x = x_priority.trimmed();
    if (!x.isEmpty() && x[0] >= u'1' && x[0] <= u'5') return Priority(x[0].unicode() - u'1');
    const QString i = importance.trimmed().toLower();
    if (i == u"high") return Priority::High;
    if (i == u"low") return Priority::Low;
    return Priority::Normal;
}

QDateTime to_qt(GDateTime* date) {
    if (!date) return {};
    const auto offset = int(g_date_time_get_utc_offset(date) / G_TIME_SPAN_SECOND);
    return QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), Qt::OffsetFromUTC, offset);
}

} // namespace

IncomingMessage::IncomingMessage(const QByteArray& raw, Origin origin)
    : origin_(std::move(origin)) {
    if (raw.isEmpty()) return;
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
    if (!message) return;
    parsed_ = true;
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
    for (int i = 0; i < count; ++i) {
        GMimeHeader* h = g_mime_header_list_get_header_at(list, i);
        headers_.append({QByteArray(g_mime_header_get_name(h)), decode_header(h, options.get())});
    }
    if (gmime_drops_after_padding() && !header("Subject").isEmpty()) subject_ = header("Subject");
    priority_ = priority_from(header("X-Priority"), header("Importance"));
    receipt_recipient_ = parse_addresses(header("Disposition-Notification-To")).value(0);

    GMimeObject* top = g_mime_message_get_mime_part(m);
    if (!top) {
        parts_.append(text_part(QStringLiteral("text/plain"), {}, {}));
        return;
    }
    content_type_ = mime_type_of(top);
    TextReader reader(parts_, options.get());
    reader.read(top);
    reader.gather(top, false, text_);
    has_plain_alternative_ = reader.gather(top, true, plain_alternative_);
    if (!has_plain_alternative_) plain_alternative_.clear();
}

QStringList IncomingMessage::body() const {
    for (const MailPart& p : parts_)
        if (p.is_text()) return p.lines;
    return {};
}

QString IncomingMessage::header(const QByteArray& name) const {
    for (const auto& [n, value] : headers_)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

bool IncomingMessage::is_automatic() const {
    const QString token = auto_submitted().section(u';', 0, 0).trimmed().toLower();
    if (!token.isEmpty() && token != u"no") return true;
    if (content_type_ == u"multipart/report") return true;
    QString path = return_path();
    path.remove(u' ').remove(u'\t');
    return path == u"<>";
}

MessageInfo IncomingMessage::message_info() const {
    MessageInfo info;
    info.sender = from_.address;
    info.content_type = content_type_;
    for (const MailPart& p : parts_)
        info.part_types.append(p.content_type);
    info.has_plain_alternative = has_plain_alternative_;
    info.plain_alternative = plain_alternative_;
    return info;
}

} // namespace orv
