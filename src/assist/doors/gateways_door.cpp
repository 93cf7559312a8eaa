/*
 * Reports the mail engine's gateway state to the panel, starts a new test of it, and takes an SMS
 * list from a file into the settings.
 */
#include "assist/doors/gateways_door.h"

#include "assist/settings_edit.h"
#include "core/files.h"
#include "mail/mail_engine.h"

namespace orv {

EngineGatewaysDoor::EngineGatewaysDoor(DoorCommon& common, MailEngine& mail)
    : common_(common), mail_(mail) {
    // Signal to signal: the panel listens to the door alone and needs no knowledge of the mail
    // engine.
    connect(&mail_.events, &MailEvents::gateway_state_changed, this, &GatewaysDoor::state_changed);
}

const Settings& EngineGatewaysDoor::settings() const {
    return common_.edit.settings();
}

GatewayState EngineGatewaysDoor::state() const {
    return mail_.gateways();
}

void EngineGatewaysDoor::check_again() {
    mail_.test_gateways();
}

bool EngineGatewaysDoor::can_change() {
    return common_.edit.allowed();
}

bool EngineGatewaysDoor::load_sms_file(const QString& path) {
    QStringList lines;
    // The file is read before the edit begins, so a failed read never opens one.
    if (!read_lines(path, lines)) {
        // The list in force stays; nothing half-read replaces it.
        common_.core.ui->show_message(UiPort::Box::Error,
                                      QStringLiteral("Could not read the SMS file ") + path);
        return false;
    }
    return common_.edit.apply([&](Settings& s) {
        // Path and lines change in the same edit, so the list always belongs to the file named.
        s.support_smsfile = path;
        s.sms_list = lines;
    });
}

QString EngineGatewaysDoor::data_folder() const {
    return common_.core.home.path();
}

} // namespace orv
