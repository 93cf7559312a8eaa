// The reference texts the owner asks for by mail: the held messages, the keys, the commands with
// the owner's own labels, the variables, the documents, and the keys and variables one task or
// template uses with a ready-made CmdMsg to fill in.
#pragma once

#include "core/core.h"
#include "core/work_state.h"

namespace orv {

class Attachments;
class Labels;
class Outbox;
class ProtectedFiles;
class Tasks;
class Variables;

class Listings {
public:
    Listings(Core& core, Outbox& outbox, Labels& labels, Variables& vars, Tasks& tasks,
             Attachments& files, ProtectedFiles& protected_files);

    // The greeting, every OutMsg on hold in outbox order, and the signature, as one text.
    QString holds_listing(const WorkState& ws) const;

    struct KeyHelp {
        QString line; // "* [token],  KEY Help: ..."
        QString hint; // the command or variable label that sets the value; empty when none
    };
    KeyHelp key_help(const QString& token) const;

    // Each listing as one text, its lines joined with CR LF.
    QString keys_listing() const;
    QString commands_listing() const;
    QString variables_listing() const;
    QString documents_listing();
    // The keys and variables the task or template `name` uses, then a CmdMsg to fill in. Empty
    // when `name` is neither a task nor a known template. A template that cannot be read is a
    // problem of the CmdMsg that asked.
    QString varsin_listing(WorkState& ws, const QString& name);

    // The help text of one system command; empty for anything that is none.
    static QString command_help(const QString& command);

private:
    QString owner_first_name(const WorkState& ws) const;
    QStringList template_list();

    Core& core_;
    Outbox& outbox_;
    Labels& labels_;
    Variables& vars_;
    Tasks& tasks_;
    Attachments& files_;
    ProtectedFiles& protected_files_;
};

} // namespace orv
