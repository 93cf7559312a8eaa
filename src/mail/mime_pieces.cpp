/*
 * Carries text, part values and address lists between Qt and GMime. Strings from GMime come in
 * through from_utf8(), and header text goes out through header_text(), often with or_null() behind
 * it. Attachment names pass through safe_file_name() as the part is built, so file_name and
 * original_file_name may differ.
 */
#include "mail/mime_pieces.h"

#include "core/text.h"

namespace orv::mime {

QString from_utf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

QByteArray stream_bytes(GMimeStream* mem) {
    // The array belongs to the stream, so the bytes are copied out and outlive it.
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    if (!bytes || bytes->len == 0) return {};
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

QByteArray header_text(const QString& value) {
    QString clean = value;
    for (QChar& c : clean)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
    return clean.toUtf8();
}

const char* or_null(const QByteArray& text) {
    // The pointer leads into text's own buffer, so the QByteArray must outlive its use.
    return text.isEmpty() ? nullptr : text.constData();
}

QString mime_type_of(GMimeObject* object) {
    GMimeContentType* type = object ? g_mime_object_get_content_type(object) : nullptr;
    if (!type) return QStringLiteral("text/plain");
    gmime::CString text(g_mime_content_type_get_mime_type(type));
    return from_utf8(text.get()).toLower();
}

bool same(const char* a, const char* b) {
    // Null matches nothing, not even another null.
    return a && b && g_ascii_strcasecmp(a, b) == 0;
}

namespace {

QString fallback_name(qsizetype index, const char* extension = "") {
    return QStringLiteral("attachment-%1%2").arg(index + 1).arg(QLatin1String(extension));
}

} // namespace

MailPart attachment_part(const QString& type, const QString& name, qsizetype index, QByteArray data,
                         const char* extension) {
    MailPart p;
    p.kind = MailPart::Kind::Attachment;
    p.content_type = type;
    p.original_file_name = name;
    // With no usable name, index 0 and extension ".eml" give "attachment-1.eml".
    p.file_name = safe_file_name(name, fallback_name(index, extension));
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

void append_addresses(InternetAddressList* list, QList<MailAddress>& out, int depth) {
    // Depth 0 is the list itself, 1 a group's members, 2 the members of a group inside that one.
    // Deeper groups are dropped, which bounds the recursion.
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

} // namespace orv::mime
