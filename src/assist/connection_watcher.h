// Whether the computer is on-line: it has a local address other than the loopback one.
#pragma once

#include <QString>

namespace orv {

class ConnectionWatcher {
public:
    virtual ~ConnectionWatcher() = default;
    // Looks again; then online() and address() tell what it found.
    virtual void refresh() = 0;
    virtual bool online() const = 0;
    virtual QString address() const = 0;
};

// The computer's network interfaces: on-line when one that is up, and not the loopback, has an
// address other than 127.0.0.1.
class InterfaceWatcher : public ConnectionWatcher {
public:
    void refresh() override;
    bool online() const override { return !address_.isEmpty(); }
    QString address() const override { return address_; }

private:
    QString address_;
};

} // namespace orv
