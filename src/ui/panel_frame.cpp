#include "ui/panel_frame.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace orv::ui {

namespace {

// A layout with wrapping text answers its height for a width with what it would like; the
// scroll area must give it no less than what it needs.
class ScrollContent : public QWidget {
public:
    int heightForWidth(int width) const override {
        return std::max(QWidget::heightForWidth(width), minimumSizeHint().height());
    }
};

} // namespace

QWidget* scrolling_content(QWidget* owner) {
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("panel_scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* content = new ScrollContent;
    content->setObjectName(QStringLiteral("scroll_content"));
    area->setWidget(content);
    outer->addWidget(area);
    return content;
}

PanelFrame::PanelFrame(const QString& object_name, const QString& title, QWidget* parent)
    : QFrame(parent), title_(title) {
    setObjectName(object_name);
    auto* v = new QVBoxLayout(scrolling_content(this));
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    body_ = new QVBoxLayout;
    body_->setSpacing(10);
    v->addLayout(body_, 1);
}

} // namespace orv::ui
