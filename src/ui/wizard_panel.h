// The install wizard's page of the main window: the welcome page with the terms of use, the
// setup pages, the device list, the next steps and the e-mail engine self-test, painted from the
// set-up layer's Wizard and calling into it.
#pragma once

#include <QFrame>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orv {
struct Doors;
struct Installer;
class Wizard;
} // namespace orv

namespace orv::ui {

class ConnectionTest;
class SelfTestGroup;

class WizardPanel : public QFrame {
    Q_OBJECT
public:
    WizardPanel(Installer& installer, const Doors& doors, QWidget* parent = nullptr);
    // Paints the page the wizard holds.
    void refresh();

private:
    QWidget* build_welcome();
    QWidget* build_page();
    QWidget* build_devices();
    QWidget* build_next_steps();
    QWidget* build_footer();
    // A button's work, with its failures handed on as every panel does.
    template <class Work> void act(Work&& work);
    void test_connection();

    Installer& installer_;
    Wizard& wizard_;
    const Doors& doors_;

    QLabel* step_ = nullptr;
    QToolButton* exit_ = nullptr;
    QWidget* body_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* memo_ = nullptr;
    QLabel* completed_ = nullptr;
    QWidget* welcome_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* stretch_ = nullptr;
    std::array<QLabel*, 4> labels_{};
    std::array<QLineEdit*, 4> edits_{};
    QLabel* security_label_ = nullptr;
    QComboBox* security_ = nullptr;
    QCheckBox* option_ = nullptr;
    ConnectionTest* test_ = nullptr;
    QWidget* devices_ = nullptr;
    QListWidget* device_list_ = nullptr;
    QCheckBox* read_plain_ = nullptr;
    QWidget* next_steps_ = nullptr;
    QLabel* optional_note_ = nullptr;
    SelfTestGroup* group_ = nullptr;
    QWidget* group_stretch_ = nullptr;
    QPushButton* to_panel_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* next_ = nullptr;
    int painted_step_ = -2;
};

} // namespace orv::ui
