// The protection of a server's connection as the panels offer it: the three choices beside the
// port, the port's usual one as a suggestion that never overrides the owner's own pick.
#pragma once

class QComboBox;
class QLineEdit;
class QString;

namespace orv::ui {

QComboBox* security_box(const char* name);
// The usual protection of the port typed.
QString port_security(const QLineEdit* port);
// Shows the stored protection, or the port's usual one when none is stored; true when what it
// shows is not the port's usual one, so the owner picked it.
bool show_security(QComboBox* box, const QString& stored, const QLineEdit* port);

} // namespace orv::ui
