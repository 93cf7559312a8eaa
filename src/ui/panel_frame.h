// One panel of the panel area: a titled frame whose body the panel's own code fills.
#pragma once

#include <QFrame>

class QVBoxLayout;

namespace orv::ui {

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
