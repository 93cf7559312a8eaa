// The Settings panel's card for the install wizard and the e-mail engine self-test: "Reopen
// Install Wizard", the remote test Assistant the test's fourth message goes to, and the button
// that opens the test.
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

class SelfTestCard : public QFrame {
    Q_OBJECT
public:
    SelfTestCard(Installer& installer, const Doors& doors, QWidget* parent = nullptr);
    void load();

signals:
    // "Email Engine Test": the window opens the test's page.
    void test_requested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void save();

    Installer& installer_;
    SupportDoor& door_;
    Bindings fields_;
};

} // namespace orv::ui
