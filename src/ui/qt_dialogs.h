// The desktop's own file, folder and list dialogs.
#pragma once

#include "core/dialogs.h"

#include <QPointer>

class QWidget;

namespace orv::ui {

class QtDialogs : public Dialogs {
public:
    // Dialogs stand over the window in front, else over this one.
    void set_fallback_parent(QWidget* parent) { fallback_ = parent; }

    QString open_file(const FileQuestion& q) override;
    QString save_file(const FileQuestion& q) override;
    QString folder(const QString& title) override;
    QString pick(const QString& title, const QString& caption, const QStringList& names) override;

private:
    QWidget* parent() const;
    QPointer<QWidget> fallback_;
};

} // namespace orv::ui
