#include "assist/doors/test_door.h"

#include "assist/settings_edit.h"
#include "lang/decoder.h"
#include "mail/mail_events.h"

namespace orv {

EngineTestDoor::EngineTestDoor(DoorCommon& common, Decoder& decoder, MailEvents& events)
    : common_(common), decoder_(decoder) {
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
    } catch (const std::exception& e) {
        common_.unhandled(QString::fromUtf8(e.what()));
    }
    return TryResult{r.reply, r.status, r.errors};
}

} // namespace orv
