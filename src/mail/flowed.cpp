#include "mail/flowed.h"

namespace orv {

namespace {

QString with_quote_marks(int depth, const QString& text) {
    if (depth == 0) return text;
    QString out(depth, u'>');
    if (!text.isEmpty()) out += u' ' + text;
    return out;
}

} // namespace

QStringList unflow(const QStringList& lines, bool delsp) {
    QStringList out;
    QString paragraph;
    int paragraph_depth = 0;
    bool open = false;
    auto close = [&] {
        if (!open) return;
        out.append(with_quote_marks(paragraph_depth, paragraph));
        paragraph.clear();
        open = false;
    };
    for (const QString& line : lines) {
        int depth = 0;
        while (depth < line.size() && line[depth] == u'>')
            ++depth;
        QStringView content = QStringView(line).mid(depth);
        if (content.startsWith(u' ')) content = content.mid(1); // space-stuffing
        const bool separator = content == u"-- ";
        const bool soft = !separator && content.endsWith(u' ');
        // A soft break before a change of quote depth or before the separator is no join: the
        // sender's client wrapped what it should not have.
        if (open && (depth != paragraph_depth || separator)) close();
        if (soft && delsp) content.chop(1);
        if (!open) {
            paragraph_depth = depth;
            open = true;
        }
        paragraph += content;
        if (!soft) close();
    }
    close();
    return out;
}

} // namespace orv
