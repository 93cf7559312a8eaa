// The e-mail engine self-test's group ("Email Engine Test "): its four rows, the connection line,
// "Run test", the warnings list and the notes, painted from the set-up state. Shown by the
// install wizard and by the Settings panel.
#pragma once

#include <QFrame>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orv {
class SelfTest;
class SetupState;
class SelfTestDoor;
} // namespace orv

namespace orv::ui {

class SelfTestGroup : public QFrame {
    Q_OBJECT
public:
    SelfTestGroup(SelfTest& test, SetupState& state, SelfTestDoor& door, QWidget* parent = nullptr);
    // Paints the rows, the lines and the button as the state has them.
    void refresh();

private:
    SelfTest& test_;
    SetupState& state_;
    SelfTestDoor& door_;
    std::array<QLabel*, 4> captions_{};
    std::array<QLabel*, 4> statuses_{};
    QLabel* connection_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* done_ = nullptr;
    QPushButton* run_ = nullptr;
    QPlainTextEdit* warnings_ = nullptr;
};

} // namespace orv::ui
