// The pictures of the Assistant's state, drawn rather than loaded, so they stay sharp at every
// scale: the status area's icon, the tray icon and the notifications use the same ones.
#pragma once

#include "core/window_signals.h"

#include <QIcon>
#include <QString>
#include <QWidget>

namespace orv::ui {

enum class State {
    Ready,     // idle, nothing amiss
    Connected, // on-line for a pass
    Get,       // reading a mailbox
    Find,      // looking through the watch mailbox
    Process,   // decoding a CmdMsg
    Attach,    // attaching files to a reply
    Send,      // sending
    Held,      // checking is held until missing data is entered
    Failed,    // the last pass failed
};

State state_of(MailIcon icon);
// The word shown beside the picture and as its hint ("Ready", "Receiving" ...).
QString state_word(State state);
QIcon state_icon(State state);

// The picture alone, as a small widget; its tooltip is the state's word.
class StateIcon : public QWidget {
    Q_OBJECT
public:
    explicit StateIcon(QWidget* parent = nullptr);
    void set_state(State state);
    State state() const { return state_; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    State state_ = State::Ready;
};

} // namespace orv::ui
