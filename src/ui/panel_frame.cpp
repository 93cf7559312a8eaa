#include "ui/panel_frame.h"

#include "ui/widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv::ui {

PanelFrame::PanelFrame(const QString& object_name, const QString& title, QWidget* parent)
    : QFrame(parent), title_(title) {
    setObjectName(object_name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    if (!title.isEmpty()) v->addWidget(label(title, nullptr, "panel_title"));
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    v->addLayout(body_, 1);
}

} // namespace orv::ui
