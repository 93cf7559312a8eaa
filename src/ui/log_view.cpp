#include "ui/log_view.h"

#include <QScrollBar>

namespace orv::ui {

namespace {

bool at_end(const QPlainTextEdit& v) {
    const QScrollBar* bar = v.verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void scroll_to_end(QPlainTextEdit& v) {
    QScrollBar* bar = v.verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace

void show_lines(QPlainTextEdit& view, const QStringList& lines) {
    const bool follow = at_end(view);
    view.setPlainText(lines.join(u'\n'));
    if (follow) scroll_to_end(view);
}

LogView::LogView(const LogList& log, const QString& object_name, QWidget* parent)
    : QPlainTextEdit(parent), log_(log) {
    setObjectName(object_name);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    refresh();
}

void LogView::refresh() {
    const quint64 rev = log_.revision();
    if (rev == shown_revision_) return;
    const qsizetype size = log_.size();
    // Every add moves the revision by one and every clear by one, so a revision that moved by
    // exactly the number of new lines means lines were only appended: a long log then costs
    // only its tail, not a full re-layout.
    const bool appended_only = shown_revision_ != ~quint64(0) && size > shown_lines_ &&
                               rev - shown_revision_ == quint64(size - shown_lines_);
    if (appended_only) {
        const bool follow = at_end(*this);
        // An empty document has no first line to append after, even when it shows one empty line.
        if (document()->isEmpty())
            setPlainText(log_.lines().join(u'\n'));
        else
            appendPlainText(log_.lines().mid(shown_lines_).join(u'\n'));
        if (follow) scroll_to_end(*this);
    } else {
        show_lines(*this, log_.lines());
    }
    shown_revision_ = rev;
    shown_lines_ = size;
}

} // namespace orv::ui
