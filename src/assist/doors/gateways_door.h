// The door of the SMS and fax gateways on the support panel's user options.
#pragma once

#include "assist/doors/panel_door.h"
#include "core/settings.h"
#include "mail/delivery.h"

#include <QObject>

namespace orv {

class MailEngine;

class GatewaysDoor : public QObject, public PanelDoor {
    Q_OBJECT
public:
    virtual const Settings& settings() const = 0;
    // What the last check of the gateways found.
    virtual GatewayState state() const = 0;
    // Checks both gateways again with what is stored now.
    virtual void check_again() = 0;
    // False while a pass runs (the owner is told): asked before the file dialog, so the owner
    // does not choose a file in vain.
    virtual bool can_change() = 0;
    // The word list file becomes the SMS list; a file that cannot be read leaves the list in
    // force (the owner is told). False when nothing changed.
    virtual bool load_sms_file(const QString& path) = 0;
    // Where the file dialog starts.
    virtual QString data_folder() const = 0;

signals:
    // A check of the gateways ended; every listener shows it.
    void state_changed();
};

class EngineGatewaysDoor final : public GatewaysDoor {
public:
    EngineGatewaysDoor(DoorCommon& common, MailEngine& mail);
    void unhandled(const QString& message) override { common_.unhandled(message); }
    const Settings& settings() const override;
    GatewayState state() const override;
    void check_again() override;
    bool can_change() override;
    bool load_sms_file(const QString& path) override;
    QString data_folder() const override;

private:
    DoorCommon& common_;
    MailEngine& mail_;
};

} // namespace orv
