// The Settings panel's card for the install wizard and the e-mail engine self-test: "Reopen
// Install Wizard", the remote test Assistant the test's fourth message goes to, and the test's
// group itself.
#pragma once

#include "ui/widgets.h"

#include <QFrame>

class QPushButton;

namespace orv {
class SupportDoor;
struct Doors;
struct Installer;
} // namespace orv

namespace orv::ui {

class SelfTestGroup;

class SelfTestCard : public QFrame {
    Q_OBJECT
public:
    SelfTestCard(Installer& installer, const Doors& doors, QWidget* parent = nullptr);
    void load();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void save();
    void refresh();

    Installer& installer_;
    SupportDoor& door_;
    Bindings fields_;
    QPushButton* toggle_ = nullptr;
    SelfTestGroup* group_ = nullptr;
};

} // namespace orv::ui
