/*
 * Fills the combo box of connection protections and sets it from the stored name or from the port.
 */
#include "ui/security_box.h"

#include "mail/security.h"

#include <QComboBox>
#include <QLineEdit>
#include <optional>

namespace orv::ui {

QComboBox* security_box(const char* name) {
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    // Both the entries and show_security() take their text from security_name(), because
    // setCurrentText() on this box selects only an exact match.
    for (Security s : {Security::None, Security::StartTls, Security::Tls})
        c->addItem(security_name(s));
    c->setToolTip(QStringLiteral("How the connection is protected; the server's certificate is "
                                 "always checked"));
    return c;
}

// An empty or non-numeric port reads as 0.
QString port_security(const QLineEdit* port) {
    return security_name(default_security_for_port(port->text().trimmed().toInt()));
}

// Without a recognised stored name, the port's own is shown and the result is false.
bool show_security(QComboBox* box, const QString& stored, const QLineEdit* port) {
    const std::optional<Security> kept = security_from_name(stored);
    const QString name = kept ? security_name(*kept) : port_security(port);
    box->setCurrentText(name);
    return name != port_security(port);
}

} // namespace orv::ui
