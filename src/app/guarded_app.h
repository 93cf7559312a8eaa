// The application object with the program-wide handler of exceptions that no stage caught.
#pragma once

#include "core/error_handler.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace orv {

template <class Base> class GuardedApp : public Base {
public:
    GuardedApp(int& argc, char** argv) : Base(argc, argv) {}

    GlobalErrorHandler* handler = nullptr; // set once start-up has finished

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return Base::notify(receiver, event);
        } catch (const std::exception& e) {
            report(QString::fromUtf8(e.what()));
        } catch (...) {
            report(QStringLiteral("Unknown exception"));
        }
        return false;
    }

private:
    void report(const QString& message) {
        if (handler && handler->installed) {
            handler->handle(message);
            return;
        }
        // Start-up failures are not this handler's to catch: nothing is in flight yet.
        std::fprintf(stderr, "orvane: error during start-up: %s\n", qPrintable(message));
        std::exit(1);
    }
};

} // namespace orv
