// "Test connection": the server check of a mail pass's first steps, run on what the owner typed,
// with each server's findings shown beside its fields. The window stays live while it runs (the
// check waits in the event loop); the button waits for it.
#pragma once

#include "setup/server_check.h"

#include <QObject>
#include <optional>

class QLabel;
class QPushButton;

namespace orv {
class StreamFactory;
}

namespace orv::ui {

class ConnectionTest : public QObject {
    Q_OBJECT
public:
    // The button and the findings take their object names from `name` ("test_connection",
    // "test_connection_pop", "test_connection_smtp").
    ConnectionTest(StreamFactory& streams, const QString& name, QObject* parent = nullptr);

    QPushButton* button() const { return button_; }
    // Where a server's findings show; the panel places it beside that server's fields.
    QLabel* findings(ServerFinding::Server server) const;

    // Checks both servers, or only `only` when it is set.
    void run(const Settings& settings);
    void run(const Settings& settings, ServerFinding::Server only);
    bool running() const { return running_; }
    // Empties the findings (the fields they spoke of were loaded again).
    void clear();

signals:
    // The button was pressed: the panel runs the check on its fields.
    void requested();

private:
    void check(const Settings& settings, std::optional<ServerFinding::Server> only);
    void show(const ServerFinding& f);

    StreamFactory& streams_;
    QPushButton* button_;
    QLabel* pop_;
    QLabel* smtp_;
    bool running_ = false;
};

} // namespace orv::ui
