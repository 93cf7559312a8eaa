// The work state of one CmdMsg, made afresh for each one and handed to every step that decodes
// it, and the OutMsg it becomes.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>

namespace orv {

// What kind of mail a CmdMsg's text was read from, so that a warning can tell the owner why it
// read as it did. Kept in the outbox journal as its word.
enum class TextKind {
    Unknown,   // "": not known (an entry kept by an older version)
    PlainText, // "plain"
    Html,      // "html": HTML or rich-text formatting
    PlainPart, // "plain_part": the plain-text copy of HTML mail
};

// The kind's word ("plain", "html" ...; empty for Unknown).
QString text_kind_word(TextKind kind);
// The kind a word names (untrusted: it may come from a file); Unknown for any other word.
TextKind text_kind_from_word(const QString& word);

struct WorkState {
    QString msgto;
    QString cc;
    QString bcc; // no command sets it; kept across resets
    QString fwd; // no command sets it; kept across resets
    QString subj;
    QString name;
    QString title, company, address1, address2, city, state, zip, country;
    std::array<QString, 9> attach_files; // slots 1..9 at indexes 0..8
    QString attach_names;
    int attach_slot = 0;
    QString sms_to;
    bool sms_pending = false;
    QString sms_text;
    QString fax_to;
    bool print_flag = false;
    bool reply_mode = false;
    bool asme_mode = false;
    bool in_msg = false;
    bool hold_flag = false;
    QString sendwhen = QStringLiteral("now");
    bool system_msg = false;
    bool end_seen = false;
    QString errors;
    QString reject_addr;
    QString cmd_text;
    TextKind text_kind = TextKind::Unknown;
    int msg_id = 0;
    // The counter value this CmdMsg took ([counter]); empty until it takes one, and emptied for
    // each file the create command fills.
    QString counter_value;
    // The used item the last selector of a template picked; 0 at the start of each template.
    int used_item_index = 0;
    QString use_item, item_price, item_url, item_descript, item_delivery, item_qty;
    bool test_mode = false;

    // Items used in the message, in parallel.
    QStringList useitem_list, useprice_list, usedel_list, useqty_list;
    // The values this CmdMsg gave the numbered variables, by number; empty for none given.
    QStringList var_values;
    // The reply under construction.
    QStringList test_reply;

    // Clears what one CmdMsg sets for the next; leaves the fields decoding manages itself.
    void ResetWorkState();

    // The attachment list of an OutMsg: the nine slots joined with "," (always eight commas).
    QString attach_text() const;
};

// What becomes of an OutMsg at the next send step. Kept in the outbox journal, the logs and the
// texts as its word.
enum class OutStatus {
    None,         // "": a removed (blanked) entry
    Send,         // "send"
    Hold,         // "hold": waits until the owner releases or deletes it
    Release,      // "release": a held entry the owner released
    Delete,       // "delete": removed after the send step
    Ignored,      // "ignored": its commands were not run
    IgnoredSec,   // "ignored_sec": unsigned, the reply is not sent
    HoldNotice,   // "hold_notice": the owner is told of its problems, then it is held
    NoticeDelete, // "notice_delete": the owner is told of its problems, then it goes
    HoldPreview,  // "hold_preview": the owner is asked to approve it
    Status,       // "status": a reply that goes to the owner as a status message
    OwnerNotice,  // "owner_notice": the program's own notice to the owner, sent as written
    Undelivered,  // "undelivered": a reply that can never go as it is; it waits until the owner
                  // has been told why (the reason is in `undelivered`)
};

// The status's word ("send", "hold" ...; empty for None).
QString out_status_word(OutStatus status);
// The status a word names (untrusted: it may come from a file); nullopt for any other word. The
// empty word is None.
std::optional<OutStatus> out_status_from_word(const QString& word);

// An outbox entry's own number in this run, given when it joins the outbox and kept while it is
// there, so a step can find its entry again however the outbox changed. Never written to disk.
enum class OutboxId : quint64 { None = 0 };

struct OutMsg {
    // None while the OutMsg is not in the outbox.
    OutboxId id = OutboxId::None;
    OutStatus status = OutStatus::None;
    QString sendwhen;
    QString dated;
    QString msgto;
    QString reject_addr;
    QString msgfrom;
    QString cc;
    QString bcc;
    QString fwd;
    QString subj;
    QString attach;
    QString body;
    QString sms_to;
    QString fax_to;
    QString sms_text;
    int print_flag = 0;
    QString statusmsg;
    QString errors;
    QString cmd_text;
    TextKind text_kind = TextKind::Unknown;
    int msgID = 0;
    QString assistant;

    // Not shown anywhere: which mailbox message this answers ("mailbox id/uid"), so a restart
    // neither answers it twice nor deletes it before its answer is safe; empty for none.
    QString source;
    // The entry's file in the outbox on disk; empty while it is not (yet) kept there.
    QString journal_file;
    // Written by the program on its own (a reply to the owner's system command): it goes out
    // marked Auto-Submitted, so no auto-responder answers it.
    bool automatic = false;
    // Why an Undelivered reply can never go, in the form delivery keeps it; empty otherwise.
    QString undelivered;
};

} // namespace orv
