// The e-mail engine self-test: four real e-mails through the Assistant's SMTP server (to the
// owner's mobile and office addresses, a loop-back CmdMsg to the Assistant itself, and one to a
// remote test Assistant), then the next mail cycle reads the loop-back message from the
// Assistant's mailbox, and its end completes the test (SetupState::self_test_done).
#pragma once

#include "setup/setup_state.h"

#include <QObject>
#include <QTimer>

namespace orv {

class SelfTestDoor;
class UiPort;

class SelfTest : public QObject {
    Q_OBJECT
public:
    SelfTest(SelfTestDoor& door, SetupState& state, UiPort& ui);

    // The group shown, its rows at "*", its warnings list empty, the ready note when on-line.
    void open();
    void close();

    // "Run test" (run_engine_test).
    void run_engine_test();
    // The four sends are under way.
    bool running() const { return running_; }

    // The warnings list takes the warning log's lines since it was emptied, when the group is
    // shown; a change runs stop_test_display().
    void mirror_test_warnings();

    static const QString& offline_text();
    static const QString& missing_text();

private:
    void stop_test_display();
    void empty_warnings();
    // One test message; false, with the failure reported, when it did not go.
    bool send(int n, const QString& to, const QStringList& body);
    // Why message #4 cannot go; empty when it can.
    QString remote_gap() const;

    SelfTestDoor& door_;
    SetupState& state_;
    UiPort& ui_;
    bool running_ = false;
    // The warning log's size when the list was emptied, and as the last look found it.
    qsizetype warnings_from_ = 0;
    qsizetype log_size_ = 0;
    quint64 log_revision_ = 0;
    QTimer mirror_timer_;
};

} // namespace orv
