// The stores the command language draws on. Each is implemented in its own file; the executor
// and the keys only see these interfaces.
#pragma once

#include "core/work_state.h"

#include <QString>
#include <QStringList>

namespace orv {

// Where a command's text goes: a new line of the reply (a command line of a CmdMsg) or back to
// the caller (a command embedded in a text).
enum class OutputMode { Output, CmdText };

// System texts and tasks.
class TextStore {
public:
    virtual ~TextStore() = default;
    // One of the eleven system texts by its name: "header", "footer", "attachment", "quote",
    // "no_price", "terms", "URL", "mycard", "myintro", "agentcard", "agentintro". Unexpanded.
    virtual QString system_text(const QString& name) = 0;
    // The text a `do` argument names (label or task id), unexpanded; "error" when none.
    virtual QString find_task_text(const QString& arg) = 0;
};

// The item catalogue; the current item is the message's (its work state).
class ItemStore {
public:
    virtual ~ItemStore() = default;
    // Loads the catalogue record of `code` into the current item; true when empty or found.
    virtual bool load_item(WorkState& ws, const QString& code) = 0;
    // One field of the current item: "price", "delivery", "qty", "url" or "descript".
    virtual QString item_field(WorkState& ws, const QString& name, bool template_mode) = 0;
};

// The files that can be attached.
class AttachmentStore {
public:
    virtual ~AttachmentStore() = default;
    virtual void rebuild_attachment_index() = 0;
    // True when the lower-cased file name is in the index.
    virtual bool in_index(const QString& name) = 0;
    // The full path of an indexed file (spaces written as "^"), or empty.
    virtual QString find_attachment(const QString& name) = 0;
    // Fills the template in slot `attach_slot` for the message; false when it could not.
    virtual bool create_from_template(WorkState& ws, const QString& name) = 0;
};

// Expansion of a stored text: its keys and embedded commands, with line breaks as the message
// wants them (the executor's CVM).
class TextExpander {
public:
    virtual ~TextExpander() = default;
    // The text with its keys and embedded commands expanded for the message.
    virtual QString CVM(WorkState& ws, const QString& text) = 0;
};

// The message counter: the value a CmdMsg takes, a new one at its first use (GCV).
class CounterStore {
public:
    virtual ~CounterStore() = default;
    // The counter value of the CmdMsg whose work state this is.
    virtual QString GCV(WorkState& ws) = 0;
};

// The commands that administer the Assistant (ov!, msgsend, keys ...).
class SystemCommandStore {
public:
    virtual ~SystemCommandStore() = default;
    // Runs `command` with its raw argument; false, with nothing done, when it is none of them.
    // In CmdText mode `text` receives the command's text.
    virtual bool run_system_command(WorkState& ws, const QString& command, const QString& arg,
                                    OutputMode mode, QString& text) = 0;
};

} // namespace orv
