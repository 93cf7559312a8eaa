#include "assist/doors/test_door.h"

#include "assist/displays.h"
#include "assist/settings_edit.h"
#include "lang/decoder.h"
#include "mail/mail_events.h"

namespace orv {

EngineTestDoor::EngineTestDoor(DoorCommon& common, Decoder& decoder, MailEvents& events,
                               const Displays& displays)
    : common_(common), decoder_(decoder), displays_(displays) {
    connect(&events, &MailEvents::cmdmsg_decoded, this, &TestDoor::pass_decoded);
}

std::optional<TryResult> EngineTestDoor::try_message(const QString& text) {
    if (common_.edit.pass_running()) {
        common_.core.ui->show_message(
            UiPort::Box::Info,
            QStringLiteral("Mail is being processed now. Test the message when it is done."));
        return std::nullopt;
    }
    Decoder::TestResult r;
    try {
        r = decoder_.test(text);
        // One test is a pass of its own: the data file holds the ID it took.
        common_.core.store.write_back_message_ids();
    } catch (const std::exception& e) {
        common_.unhandled(QString::fromUtf8(e.what()));
    }
    // The decoder's "processing data" is over: the status line shows the schedule's text again.
    emit common_.core.window.status_text_changed(displays_.status_line);
    return TryResult{r.reply, r.status, r.errors};
}

} // namespace orv
