/*
 * Supports the e-mail self-test from its first checks to the hand-over to the mail cycle.
 * may_start() asks the settings gate before anything is sent, end_label() supplies the closing
 * word for the loop-back message, and prepare_mail_cycle() then sets the switches and starts the
 * timer so that a cycle can read that message.
 */
#include "assist/doors/self_test_door.h"

#include "assist/connectivity.h"
#include "assist/settings_edit.h"
#include "assist/switch_reactions.h"
#include "core/files.h"
#include "core/text.h"
#include "lang/labels.h"

#include <QTimer>

namespace orv {

const Settings& EngineSelfTestDoor::settings() const {
    return common_.edit.settings();
}

bool EngineSelfTestDoor::online_now() {
    return connectivity_.refresh_online();
}

SetupGaps EngineSelfTestDoor::setup_gaps() const {
    return schedule_.setup_gaps();
}

const LogList& EngineSelfTestDoor::warning_log() const {
    return common_.core.logs.error_memo;
}

QString EngineSelfTestDoor::end_label() const {
    // The decoder reads the Assistant's saved labels, except on a first run, when it keeps the
    // ones in memory.
    QStringList lines = labels_.actionlist();
    if (!labels_.first_run) {
        // Read into a separate list, so that a failed read leaves the labels in memory in use.
        QStringList saved;
        if (read_lines(common_.core.home.file(labels_.task_folder() + QStringLiteral("UB5.ovc")),
                       saved))
            lines = saved;
    }
    // The first match wins and blank labels are passed over: a line with GR "end" and GL " fin "
    // gives "fin". With no match the word stays "end".
    for (const QString& line : lines)
        if (GR(line) == QLatin1String("end") && !GL(line).trimmed().isEmpty())
            return GL(line).trimmed();
    return QStringLiteral("end");
}

void EngineSelfTestDoor::show_sending(const QString& note) {
    emit common_.core.window.mail_icon_shown(MailIcon::Send);
    emit common_.core.window.status_note_changed(note);
}

void EngineSelfTestDoor::server_log(const QString& line) {
    common_.core.logs.dial_text.add(line);
}

void EngineSelfTestDoor::report_failure(const QString& box_text, const QString& warning_line,
                                        const QString& trace_line) {
    common_.core.handled_failure(box_text, warning_line, trace_line);
}

bool EngineSelfTestDoor::may_start() {
    return common_.edit.allowed();
}

void EngineSelfTestDoor::prepare_mail_cycle() {
    // The gate's answer is not passed on, so the caller has to ask may_start() first.
    common_.edit.apply([&](Settings& s) {
        s.Ctrl_combo = 0;
        s.ctrl_agentmonitor = true;
        reactions_.set_processonline(s, true);
        s.Ctrl_rules = true;
        s.ctrl_errors = true;
        reactions_.set_monitor(s, true);
        // The wizard stopped the checking timer; without it no cycle would ever read the
        // loop-back message.
        schedule_.SCHK();
        task_timer_.start();
    });
}

} // namespace orv
