// One panel of the panel area: a frame whose body the panel's own code fills, with a title the
// window shows in its header. The body scrolls when the window is smaller than the panel needs,
// so nothing is ever squeezed.
#pragma once

#include <QFrame>

class QVBoxLayout;

namespace orv::ui {

// A scroll area ("panel_scroll") filling `owner` and the content widget inside it, which grows
// with the area and scrolls once the area is smaller than the content needs.
QWidget* scrolling_content(QWidget* owner);

class PanelFrame : public QFrame {
    Q_OBJECT
public:
    PanelFrame(const QString& object_name, const QString& title, QWidget* parent = nullptr);
    QVBoxLayout* body() const { return body_; }
    QString title() const { return title_; }

    // Shows what the settings hold now; run each time the panel opens and whenever another
    // Assistant's settings are loaded under it.
    virtual void load() {}

signals:
    // The panel saved the settings; what shows them elsewhere should follow.
    void saved();

private:
    QString title_;
    QVBoxLayout* body_;
};

} // namespace orv::ui
