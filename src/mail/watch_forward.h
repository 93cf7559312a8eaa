// The watch forwarder ("DW"): a message fetched from the watch mailbox is matched against the
// Assistant's watch lists and, when it matches, forwarded to the owner as a new mail through
// delivery. Its attachments are kept in create/watch/. Mail a machine wrote (bounces, auto-
// replies) is never forwarded, and every forward is marked Auto-Submitted, so a forward that lands
// in the watch mailbox again cannot go round for ever.
#pragma once

#include "core/core.h"
#include "mail/mail_ports.h"

#include <QStringList>

namespace orv {

class WatchForward final : public WatchForwarder {
public:
    explicit WatchForward(Core& core) : core_(core) {}

    WatchOutcome forward_watch_message(const IncomingMessage& msg, bool forward_all,
                                       MailSender& sender) override;

    // Where the watch mailbox's attachments are kept, in the data home.
    static QString attachment_folder() { return QStringLiteral("create/watch/"); }

private:
    // The address list: an entry (a leading "*" left out) found in the sender's address, in
    // exact case; an empty entry never matches.
    bool address_matches(const QString& from_address) const;
    // The keyword list: a keyword found in the text, in exact case; an empty one never matches.
    bool keyword_matches(const QString& text) const;

    Core& core_;
};

} // namespace orv
