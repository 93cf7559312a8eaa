/*
 * Stateless helpers that trim marks, take label lines apart, and turn texts into line lists and
 * back. Those that take their text by value edit their own copy; the others build a new string.
 * split_lines undoes list_text when no line holds a break of its own, but a text sent the other
 * way comes back with CR LF for every break.
 */
#include "core/text.h"

namespace orv {
namespace {

constexpr QStringView kStrictExtra = u"!_=~`@#$%^&*()-+{}<>|\\/?";

bool in_set(QChar c, QStringView light, bool strict) {
    return light.contains(c) || (strict && kStrictExtra.contains(c));
}

} // namespace

QString StripLead(const QString& text, bool strict) {
    qsizetype i = 0;
    while (i < text.size() && in_set(text[i], u",;:.] ", strict))
        ++i;
    return text.mid(i);
}

// The bracket differs from StripLead's: "[" goes here, "]" there, so "[x]" passes both light sets
// whole.
QString StripTail(const QString& text, bool strict) {
    qsizetype n = text.size();
    while (n > 0 && in_set(text[n - 1], u"[,;:. ", strict))
        --n;
    return text.left(n);
}

QString GL(const QString& line) {
    const qsizetype p = line.indexOf(u'=');
    return p < 0 ? QString() : line.left(p);
}

// With "a=b=c", GL gives "a" and this gives "c"; the middle is in neither.
QString GR(const QString& line) {
    const qsizetype p = line.lastIndexOf(u'=');
    return p < 0 ? QString() : line.mid(p + 1);
}

QStringList split_lines(const QString& text) {
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            out.append(text.mid(start, i - start));
            // Without this skip the LF of a CR LF would end a second, empty line.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) out.append(text.mid(start));
    return out;
}

QString one_line(QString text) {
    // The pair goes first, or it would become two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

QString plain_blanks(QString text) {
    for (QChar& c : text)
        if (c == u'\t' || (c != u' ' && c.category() == QChar::Separator_Space)) c = u' ';
    return text;
}

QString list_text(const QStringList& lines) {
    QString out;
    qsizetype total = 0;
    for (const QString& l : lines)
        total += l.size() + 2;
    out.reserve(total);
    for (const QString& l : lines) {
        out += l;
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString cut_foreign(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    // With limit 4096 and a high surrogate at index 4095, 4095 units are kept and the note counts
    // from there.
    qsizetype keep = limit;
    // Never half a character: a surrogate pair stays whole or goes whole.
    if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
    return text.left(keep) +
           QStringLiteral(" [... %1 more characters cut]").arg(text.size() - keep);
}

} // namespace orv
