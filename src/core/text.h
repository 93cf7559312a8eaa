// Text helpers shared by every layer: trimming marks, label lines, line lists.
#pragma once

#include <QString>
#include <QStringList>

namespace orv {

// Trims marks from the start of a text. The light set is , ; : . ] and blank; strict adds
// ! _ = ~ ` @ # $ % ^ & * ( ) - + { } < > | \ / ?
QString StripLead(const QString& text, bool strict = false);
// Trims marks from the end of a text. The light set is [ , ; : . and blank; strict as above.
QString StripTail(const QString& text, bool strict = false);

// GL gives the label of a label line "label=name", GR its name: the label is the text before the
// first "=", the name the text after the last "=". A line without "=" gives an empty text for both.
QString GL(const QString& line);
QString GR(const QString& line);

// Splits at CR LF, a lone LF or a lone CR. An empty text gives no lines; a final line break does
// not add an empty last line.
QStringList split_lines(const QString& text);

// A field kept on one line of a file: each line break (CR LF, LF or CR) becomes one blank, so it
// cannot shift the lines that follow.
QString one_line(QString text);

// The text with every tab and Unicode space character (no-break space, en space, ideographic
// space ...) as the plain blank it stands for. HTML editors put no-break spaces where a person
// typed a blank.
QString plain_blanks(QString text);

// The text of a line list as a file or a body holds it: every line followed by CR LF.
QString list_text(const QStringList& lines);

// How much of a foreign text (mail, a server's reply) a notice or a log line quotes.
inline constexpr qsizetype kForeignQuote = 4096;
// The text when it is at most `limit` characters, else its first `limit` characters and a note
// of how many more were cut: hostile mail must not make a notice or a log line as large as itself.
QString cut_foreign(const QString& text, qsizetype limit = kForeignQuote);

} // namespace orv
