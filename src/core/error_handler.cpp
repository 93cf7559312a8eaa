/*
 * Turns one failure message into a fresh error report built in the shared logs, writes that report
 * and the communication logs to the data home, and then tells the user. The order matters: files
 * are written before the first message box, and the mail cycle is reset last. Each file is written
 * on its own, so one that fails does not keep the others from being tried.
 */
#include "core/error_handler.h"

#include "core/clock.h"
#include "core/text.h"

namespace orv {

void GlobalErrorHandler::write_or_note(const QString& file, const QStringList& lines) {
    // The handler is the last resort: a file it cannot write is noted, never thrown again.
    try {
        // Replaces the whole file, so it holds the latest failure only. Exceptions other than
        // FileError still pass to the caller.
        write_lines(core_.home.file(file), lines);
    } catch (const FileError& e) {
        core_.warn(QStringLiteral("Error: Could not save [%1] [EAP1]").arg(e.path()));
    }
}

void GlobalErrorHandler::handle(const QString& message) {
    // A failure reported while another is being handled is dropped, not queued.
    if (core_.flags.closing || handling_) return;
    handling_ = true;
    // Clears the flag on every way out, exceptions included; left set, it would make all later
    // failures return at the check above.
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{handling_};
    UiPort& ui = *core_.ui;
    Logs& logs = core_.logs;

    emit core_.window.error_icon_shown(QStringLiteral("A serious error has occured!"));
    logs.error_log.clear();
    core_.warn(QStringLiteral("Global Error [EAP1] ") + clock::date_now() + QStringLiteral(" :") +
               clock::time_now());

    logs.error_log.add(QStringLiteral("Global Error: ") + message + QStringLiteral(" [EAP1]"));
    logs.error_log.add(QStringLiteral("Last Module: ") + core_.last_module);
    logs.error_log.add(QStringLiteral("Trace Dump: [BGN]"));
    for (const QString& l : logs.testmemo.lines())
        logs.error_log.add(l);
    logs.error_log.add(QStringLiteral("[END]"));
    logs.error_log.add(QStringLiteral("last message: ") + cut_foreign(core_.last_message.from) +
                       u' ' + cut_foreign(core_.last_message.body));

    write_or_note(QStringLiteral("log_errors.txt"), logs.error_log.lines());
    write_or_note(QStringLiteral("log_Err_comm.txt"), logs.comm_memo.lines());
    write_or_note(QStringLiteral("log_Err_rawcomm.txt"), logs.raw_memo.lines());
    write_or_note(QStringLiteral("log_Err_server.txt"), logs.dial_text.lines());
    write_or_note(QStringLiteral("log_Err_trace.txt"), logs.testmemo.lines());

    if (core_.settings.support_popupmsgs) {
        ui.beep();
        ui.show_message(UiPort::Box::Error,
                        QStringLiteral("Global Error: ") + message + QStringLiteral(" [EAP1]"));
    }
    if (logs.sw.support_results) {
        ui.beep();
        ui.show_message(
            UiPort::Box::Info,
            QStringLiteral("Warning - Error Condition [EAP1] Detected!- Saved log data to: [") +
                core_.home.path() + QStringLiteral("errors.txt]"));
    }

    core_.trace(QStringLiteral("error logged: ") + message + QStringLiteral("  ") +
                clock::time_now());
    // Second copy of the memo saved as log_Err_trace.txt, taken after the trace call above.
    write_or_note(QStringLiteral("debug.txt"), logs.testmemo.lines());

    ui.beep();
    recovery_.set_last_check_minute(1);

    // Closing was ruled out on entry but may have begun since; then neither the box nor the mail
    // reset follows.
    if (!core_.flags.closing) {
        ui.show_message(
            UiPort::Box::Warning,
            QStringLiteral("Warning - An error has occured, please contact tech support. [EAP1]"));
        recovery_.reset_mail_cycle();
    }
}

} // namespace orv
