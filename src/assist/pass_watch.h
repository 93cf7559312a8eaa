// What the window shows of the mail passes: the Assistant a pass serves and how far it has come,
// and the last failure, kept in sight (with or without pop-ups) until a pass runs through
// without one. It follows the engine's window signals into the displays.
#pragma once

#include "assist/displays.h"

#include <QObject>

namespace orv {

class PassWatch : public QObject {
    Q_OBJECT
public:
    PassWatch(WindowSignals& window, Displays& displays);

private:
    void started();
    void assistant(const QString& name);
    void progress(PassStep step, int n, int of);
    void failed(const QString& line);
    void ended();

    Displays& displays_;
    bool failed_in_pass_ = false;
};

} // namespace orv
