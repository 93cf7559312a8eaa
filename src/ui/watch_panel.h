// "Watch": a second mailbox the Assistant can watch for chosen senders and keywords, and what it
// does with what it finds.
#pragma once

#include "ui/panel_frame.h"
#include "ui/widgets.h"

class QCheckBox;
class QPlainTextEdit;

namespace orv {
class WatchDoor;
}

namespace orv::ui {

class WatchPanel : public PanelFrame {
    Q_OBJECT
public:
    explicit WatchPanel(WatchDoor& door, QWidget* parent = nullptr);
    void load() override;
    // Saves the panel into the settings and the data file (traced WSA).
    void save();

private:
    Settings edited() const;

    WatchDoor& door_;
    Bindings fields_;
    QCheckBox* enabled_ = nullptr;
    QPlainTextEdit* addresses_ = nullptr;
    QPlainTextEdit* keywords_ = nullptr;
};

} // namespace orv::ui
