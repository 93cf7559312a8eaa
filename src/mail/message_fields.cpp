/*
 * Formats and reads mail addresses, writes an attachment to disk and turns a file name from a mail
 * into one that can be created. addresses_text() joins what MailAddress::text() gives for each
 * entry; parse_addresses() goes the other way, through header_text(), GMime's parser and
 * append_addresses(). save_to() takes its path as given and does not apply safe_file_name(), so
 * the choice of path rests with the caller.
 */
#include "mail/message_fields.h"

#include "mail/mime_pieces.h"

#include "core/files.h"

#include <QSaveFile>

namespace orv {

QString MailAddress::text() const {
    if (name.isEmpty()) return address;
    if (address.isEmpty()) return name;
    static const QString specials = QStringLiteral("()<>[]:;@\\,.\"");
    bool quote = false;
    for (QChar c : name)
        if (specials.contains(c)) quote = true;
    QString shown = name;
    // A comma in a bare name would read as the end of the address, so Doe, Jo is shown as "Doe,
    // Jo" in quotes. Backslashes are doubled before quotes are escaped; the other order would
    // double the backslashes just added.
    if (quote)
        shown = u'"' +
                QString(name)
                    .replace(u'\\', QStringLiteral("\\\\"))
                    .replace(u'"', QStringLiteral("\\\"")) +
                u'"';
    return shown + QStringLiteral(" <") + address + u'>';
}

bool MailPart::save_to(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // A short write counts as a failure too. QSaveFile fills a temporary file until commit(), so a
    // file already at path stays as it was.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) return false;
    file_changed(path);
    return true;
}

QList<MailAddress> parse_addresses(const QString& text) {
    QList<MailAddress> out;
    const QByteArray bytes = mime::header_text(text).trimmed();
    if (bytes.isEmpty()) return out;
    gmime::ensure_init();
    auto list = gmime::adopt(internet_address_list_parse(nullptr, bytes.constData()));
    // The parser returns null when it finds no address; append_addresses() then adds nothing.
    mime::append_addresses(list.get(), out);
    return out;
}

QString addresses_text(const QList<MailAddress>& list) {
    QStringList parts;
    for (const MailAddress& a : list)
        parts.append(a.text());
    return parts.join(u", ");
}

QString safe_file_name(const QString& untrusted, const QString& fallback) {
    const qsizetype cut = qMax(untrusted.lastIndexOf(u'/'), untrusted.lastIndexOf(u'\\'));
    // Whole code points, so the shortening below cannot split a surrogate pair or a UTF-8
    // sequence.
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
        kept.append(cp < 0x80 && windows_refuses.contains(QChar(char16_t(cp))) ? uint('_') : cp);
    }
    auto blank_or_dot = [](uint cp) { return cp == '.' || QChar::isSpace(char32_t(cp)); };
    qsizetype first = 0;
    qsizetype end = kept.size();
    while (first < end && blank_or_dot(kept[first]))
        ++first;
    while (end > first && blank_or_dot(kept[end - 1]))
        --end;
    if (first == end) return fallback;
    kept = kept.mid(first, end - first);

    auto text_of = [](const QList<uint>& cps) {
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size());
    };
    auto utf8_size = [](uint cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; };
    constexpr qsizetype limit = 255; // bytes of a file name on Linux file systems
    qsizetype total = 0;
    for (uint cp : kept)
        total += utf8_size(cp);
    if (total <= limit) return text_of(kept);
    const qsizetype dot = kept.lastIndexOf(uint('.'));
    // A last dot with at most 15 characters after it starts an extension, which is kept whole. For
    // 300 letters and ".pdf", room is 255 - 4 = 251, so 251 letters and ".pdf" remain. Otherwise
    // the end of the name is cut.
    const qsizetype stem_end = dot > 0 && kept.size() - dot <= 16 ? dot : kept.size();
    qsizetype room = limit;
    for (qsizetype i = stem_end; i < kept.size(); ++i)
        room -= utf8_size(kept[i]);
    qsizetype stem = 0;
    while (stem < stem_end && utf8_size(kept[stem]) <= room)
        room -= utf8_size(kept[stem++]);
    return text_of(kept.mid(0, stem)) + text_of(kept.mid(stem_end));
}

} // namespace orv
