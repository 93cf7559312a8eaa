/*
 * Keeps the display state of the self-test as plain values and turns it into words only on
 * request. The row changes go through set(), which replaces status and message number but leaves
 * the highlight alone; the two functions for later stages of the test are built on it, and reset()
 * puts back the defaults.
 */
#include "setup/self_test_rows.h"

namespace orv {

QString SelfTestRows::caption(Row row) {
    switch (row) {
    case Row::Generation:
        return QStringLiteral("Message generation test");
    case Row::Smtp:
        return QStringLiteral("SMTP server test");
    case Row::Pop3:
        return QStringLiteral("POP3 server test");
    case Row::Parlix:
        return QStringLiteral("Parlix processing test");
    }
    return {};
}

// The message number shows in two states only: Sending with message 3 gives "(sending message
// #3)".
QString SelfTestRows::status_text(Row row) const {
    const Line& l = line(row);
    switch (l.status) {
    case Status::Idle:
        return QStringLiteral("*");
    case Status::Configuring:
        return QStringLiteral("(configuring message #%1)").arg(l.message);
    case Status::Sending:
        return QStringLiteral("(sending message #%1)").arg(l.message);
    case Status::StartingPop3:
        return QStringLiteral("(starting POP3 monitoring)");
    case Status::WaitingLoopBack:
        return QStringLiteral("(waiting for loop back msg.)");
    case Status::Received:
        return QStringLiteral("(received)");
    case Status::Creating:
        return QStringLiteral("(creating message...)");
    case Status::Processing:
        return QStringLiteral("(processing commands...)");
    case Status::Completed:
        return QStringLiteral("(completed)");
    }
    return {};
}

QString SelfTestRows::connection_text() const {
    switch (connection) {
    case Connection::NoConnection:
        return QStringLiteral("(no internet connection detected)");
    case Connection::Ready:
        return QStringLiteral("(Ready - internet connection detected)");
    case Connection::Running:
        return QStringLiteral("(running test...)");
    case Connection::Stopped:
        return QStringLiteral("(testing has been stopped)");
    }
    return {};
}

// The enum value is the array index, so the order of Row and kRows must stay in step.
void SelfTestRows::set(Row row, Status status, int message) {
    lines_[int(row)].status = status;
    lines_[int(row)].message = message;
}

// Clears highlights and message numbers too, but not the connection, warnings or note.
void SelfTestRows::reset() {
    lines_.fill(Line{});
}

// The Smtp row keeps its last status.
void SelfTestRows::loop_back_received() {
    set(Row::Pop3, Status::Received);
    set(Row::Generation, Status::Creating);
    set(Row::Parlix, Status::Processing);
}

void SelfTestRows::complete() {
    // Only these two rows change; Pop3 stays at "(received)" if loop_back_received() ran before.
    for (Row r : {Row::Generation, Row::Parlix}) {
        set(r, Status::Completed);
        highlight(r, false);
    }
}

} // namespace orv
