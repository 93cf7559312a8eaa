// "Test": the owner types a CmdMsg and sees the Assistant's reply and the problems found,
// without any mail server. Every command still takes effect; only the queueing is left out.
#pragma once

#include "ui/panel_frame.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QTabBar;

namespace orv {
class HelpDoor;
class TestDoor;
} // namespace orv

namespace orv::ui {

class TestPanel : public PanelFrame {
    Q_OBJECT
public:
    enum Tab { Message = 0, Reply = 1, Errors = 2 };

    TestPanel(TestDoor& door, HelpDoor& help, QWidget* parent = nullptr);

    // "Test": decodes the message and shows the reply.
    void test_testClick();
    // A tab of `test_tabset`: the message (editable), the reply or the errors (read-only).
    void test_tabsetClick(int tab);
    // The problems of a CmdMsg the mail pass decoded.
    void show_pass_errors(const QString& errors);
    // "Clear message".
    void test_clearClick();

    int shown_tab() const { return shown_; }
    const QString& test_msg() const { return test_msg_; }
    const QStringList& test_reply() const { return test_reply_; }
    const QString& test_errors() const { return test_errors_; }
    // The status word of the last test; empty before one and after a clear.
    const QString& status() const { return status_; }
    bool error_light() const { return lit_; }
    QPlainTextEdit* editor() const { return memo_; }

private:
    void set_light(bool lit);
    void open_help(bool keys);

    TestDoor& door_;
    HelpDoor& help_;
    QTabBar* tabset_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QLabel* light_ = nullptr;
    QLabel* status_label_ = nullptr;

    int shown_ = Message;
    QString test_msg_;
    QStringList test_reply_;
    QString test_errors_;
    QString status_;
    bool lit_ = false;
};

} // namespace orv::ui
