// What an SMTP server's refusal means for the message it answered, read from the reply code, the
// enhanced status code of RFC 3463 ("5.7.1") and the server's words. Replies are untrusted server
// text; nothing here fails.
#pragma once

#include <QString>

namespace orv {

// The command of the transaction that a reply answered.
enum class SmtpStep { MailFrom, Rcpt, Data, EndOfData };

enum class Refusal {
    RecipientForGood, // this recipient will never take it; the others still may
    RecipientForNow,  // this recipient may take it later: the whole message waits
    Sender,           // the server takes no mail from this sender (or this login sending as it):
                      // the message waits until the owner changes a setting
    Message,          // the message itself is refused for good (its size, its content)
    MessageForNow,    // the server cannot take the message now: it waits
};

// The word for logs and test output ("recipient for good" ...).
QString refusal_word(Refusal refusal);

// The enhanced status code at the start of the reply's text ("5.7.1"), empty when there is none.
QString enhanced_code(const QString& reply);

// What the refusal means. A refusal that speaks of the sender (5.1.7, 5.1.8, or 5.7.0 and 5.7.1
// with "sender" in the text) is the sender's at any step, and so is any refusal of MAIL FROM that
// is not about the size.
Refusal refusal_meaning(SmtpStep step, const QString& reply);

// The refusal without the addresses it names, in lower case: two recipients refused with the same
// gist were refused for the same reason, which then lies with the sender, not with them.
QString refusal_gist(const QString& reply, const QString& address);

} // namespace orv
