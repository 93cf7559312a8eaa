// What the e-mail engine self-test's group ("Email Engine Test ") shows: its four rows, the
// connection line and the warnings list. Plain values; the words appear only when shown.
#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace orv {

class SelfTestRows {
public:
    enum class Row { Generation, Smtp, Pop3, Parlix };
    static constexpr int kRows = 4;
    enum class Status {
        Idle, // "*"
        Configuring,
        Sending,
        StartingPop3,
        WaitingLoopBack,
        Received,
        Creating,
        Processing,
        Completed,
    };
    enum class Connection { NoConnection, Ready, Running, Stopped };

    struct Line {
        Status status = Status::Idle;
        int message = 0; // the test message #1..#4 of Configuring and Sending
        bool highlighted = false;
        bool operator==(const Line&) const = default;
    };

    static QString caption(Row row);
    QString status_text(Row row) const;
    const Line& line(Row row) const { return lines_[int(row)]; }
    void set(Row row, Status status, int message = 0);
    void highlight(Row row, bool on) { lines_[int(row)].highlighted = on; }

    Connection connection = Connection::NoConnection;
    QString connection_text() const;

    // The warning log's lines since the list was last emptied.
    QStringList warnings;
    // Why the message to the remote test Assistant was not sent; empty when it was.
    QString note;

    // Every row "*" in the normal colour.
    void reset();
    // The loop-back message was read and its "ov! etest" runs.
    void loop_back_received();
    // The test is complete: rows 1 and 4 "(completed)" in the normal colour.
    void complete();

private:
    std::array<Line, kRows> lines_{};
};

} // namespace orv
