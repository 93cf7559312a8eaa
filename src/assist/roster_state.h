// What the roster of Assistants keeps between its operations; the data file reads and writes
// parts of it.
#pragma once

#include "core/mail_account.h"

#include <QString>
#include <QStringList>

namespace orv {

// The main Assistant's mail account, handed to every clone.
struct magent {
    QString agent_monitoremail;
    // The security of the main account's servers goes with them; empty until a copy is taken.
    MailAccount pop, smtp;
    int SMTP_AuthType = 0;
    int Server_connect = -1;
    int Server_DSL = 0; // -1 on, 0 off
};

struct RosterState {
    bool main_mode = true;   // the main mailbox is being served
    bool sub_loaded = false; // a sub-assistant is loaded or edited through the roster

    // Built from all data files, one line per file in the same order.
    QStringList Agentnames_list, Agentcodes_list, Agentenabled_list, Agentadfs_list;
    QStringList Agentmasters_list, agentclones_list;

    QStringList Agentlist; // sub-assistants by file name
    int selected = -1;     // the entry of Agentlist the edit and delete buttons act on
    QString subagentname;  // the Assistant whose settings are loaded
    QString main_marks = QStringLiteral("M"); // "Currently Enabled Assistant"
    bool account_fields_enabled = true;

    magent main_account_copy;
};

} // namespace orv
