// A read-only view over one in-memory log.
#pragma once

#include "core/logs.h"

#include <QPlainTextEdit>

namespace orv::ui {

class LogView : public QPlainTextEdit {
    Q_OBJECT
public:
    LogView(const LogList& log, const QString& object_name, QWidget* parent = nullptr);

    // Brings the view up to the log; does nothing when the log has not changed since.
    void refresh();

private:
    const LogList& log_;
    quint64 shown_revision_ = ~quint64(0);
    qsizetype shown_lines_ = 0;
};

// Sets a whole list of lines into a view, keeping the view at its end when it was there.
void show_lines(QPlainTextEdit& view, const QStringList& lines);

} // namespace orv::ui
