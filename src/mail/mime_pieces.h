// The GMime pieces the incoming and the outgoing message share: text in and out of GMime, part
// values, address lists. Only the mail layer's message files include it.
#pragma once

#include "mail/gmime_extra.h"
#include "mail/message_fields.h"

#include <QByteArray>
#include <QString>

namespace orv::mime {

QString from_utf8(const char* text);
// The bytes a memory stream holds.
QByteArray stream_bytes(GMimeStream* mem);
// A line break or control character in a header value would start a header of its own.
QByteArray header_text(const QString& value);
const char* or_null(const QByteArray& text);
// "type/subtype" in lower case; "text/plain" for none.
QString mime_type_of(GMimeObject* object);
bool same(const char* a, const char* b);

// An attachment part; its file name is made safe, with "attachment-" + (index + 1) + extension
// when nothing of the given name is left.
MailPart attachment_part(const QString& type, const QString& name, qsizetype index, QByteArray data,
                         const char* extension = "");
MailPart text_part(const QString& type, const QString& charset, const QString& text);

// The mailboxes of a list, groups flattened (two levels deep at most).
void append_addresses(InternetAddressList* list, QList<MailAddress>& out, int depth = 0);

} // namespace orv::mime
