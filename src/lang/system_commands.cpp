/*
 * Runs the owner's administrative mail commands and prepares the reply each one needs.
 * run_system_command matches the command name and passes the work to one private method, which
 * changes settings, the outbox or the watch list, or builds text. The addressing of the reply
 * travels in the shared WorkState: methods set msgto, subj and system_msg there and add failures
 * to errors. Text from ov! and the listings comes back to run_system_command, which delivers it
 * according to the output mode. Setting changes go through core_.store and are then saved, so that
 * they outlast the running program.
 */
#include "lang/system_commands.h"

#include "core/clock.h"
#include "core/outbox.h"
#include "core/text.h"
#include "lang/listings.h"
#include "lang/names.h"

namespace orv {

// Stands inside the parentheses of the etest greeting where a link would go, so it has to read as
// an instruction there; `cmds` is itself one of the commands handled below.
const QString SystemCommands::kNoGuideAddress =
    QStringLiteral("send me `cmds` for your command listing");

namespace {

QString light_trimmed(const QString& s) {
    return StripLead(StripTail(s));
}
// Used for arguments that are matched whole, the message id and the keywords of watch;
// light_trimmed serves addresses, names and the words after ov!.
QString strict_trimmed(const QString& s) {
    return StripLead(StripTail(s, true), true);
}

} // namespace

// Keeps references and owns nothing, so all five objects must outlive this one.
SystemCommands::SystemCommands(Core& core, Outbox& outbox, Listings& listings, AdminPort& admin,
                               SelfTestPort& self_test)
    : core_(core), outbox_(outbox), listings_(listings), admin_(admin), self_test_(self_test) {}

// The forward address wins while one is set; otherwise mail goes to me_mobile. The listings use
// this, whereas ov and release_or_delete write to me_mobile directly, whether or not forwarding is
// on.
QString SystemCommands::owner_address() const {
    const Settings& s = core_.settings;
    return s.me_fwd.isEmpty() ? s.me_mobile : s.me_fwd;
}

// Returns false just for a name that is no system command, leaving ws and text untouched. A known
// command gives true even when it failed; its failure is told through ws.errors. A new listing
// needs its name here and a branch in listing.
bool SystemCommands::run_system_command(WorkState& ws, const QString& command, const QString& arg,
                                        OutputMode mode, QString& text) {
    bool has_text = false;
    QString out;
    if (command == QLatin1String("ov!")) {
        out = ov(ws, arg);
        has_text = true;
    } else if (command == QLatin1String("fwd_on") || command == QLatin1String("fwd_off")) {
        forward(ws, command, arg);
    } else if (command == QLatin1String("msgsend") || command == QLatin1String("msgdel")) {
        release_or_delete(ws, command == QLatin1String("msgsend"), arg, mode);
    } else if (command == QLatin1String("holds") || command == QLatin1String("keys") ||
               command == QLatin1String("cmds") || command == QLatin1String("vars") ||
               command == QLatin1String("varsin") || command == QLatin1String("docs") ||
               command == QLatin1String("watchlist")) {
        listing(ws, command, arg, mode, out);
        has_text = true;
    } else if (command == QLatin1String("watch")) {
        watch(ws, arg);
    } else if (command == QLatin1String("delwatch")) {
        delwatch(ws, arg);
    } else if (command == QLatin1String("syssleep")) {
        processing(ws, command, AdminPort::Processing::None);
    } else if (command == QLatin1String("syswakeup")) {
        // Wakes into WhileOnline whatever mode was selected before syssleep, since the earlier
        // mode is not remembered here.
        processing(ws, command, AdminPort::Processing::WhileOnline);
    } else {
        return false;
    }
    // Commands without text leave the caller's text as it was. For the others even an empty result
    // is delivered, so ov! with an unknown word sets text to an empty string outside Output mode.
    if (has_text) {
        if (mode == OutputMode::Output)
            ws.test_reply.append(out);
        else
            text = out;
    }
    return true;
}

// Addresses the reply before looking at the word after ov!, so an unknown word still leaves a
// system message to me_mobile, with an empty body. The word matches in any letter case.
QString SystemCommands::ov(WorkState& ws, const QString& arg) {
    const Settings& s = core_.settings;
    ws.system_msg = true;
    ws.msgto = s.me_mobile;
    ws.subj = u'<' + s.agent_name + QStringLiteral("> System Message");
    const QString sub = light_trimmed(arg).toLower();
    if (sub == QLatin1String("ping"))
        return QStringLiteral("I`m here... (") + clock::time_now() + u')';
    if (sub == QLatin1String("errors"))
        return core_.logs.error_log.lines().join(QStringLiteral("\r\n"));
    if (sub == QLatin1String("config")) return admin_.settings_file_text();
    if (sub == QLatin1String("etest")) {
        // The self test is told that its message arrived before the wizard is asked for; checking
        // is switched on here just when the wizard is on screen. The subject set above is replaced
        // by the signing-in one.
        self_test_.loop_back_received();
        ws.subj =
            QStringLiteral("Orvane Assistant ") + s.agent_name + QStringLiteral(" signing in");
        if (self_test_.wizard_on_screen()) admin_.enable_checking();
        return etest_greeting(ws);
    }
    return {};
}

QString SystemCommands::etest_greeting(const WorkState& ws) {
    const Settings& s = core_.settings;
    const QString guide = s.support_guideurl.isEmpty() ? kNoGuideAddress : s.support_guideurl;
    const QStringList lines{
        QStringLiteral("Hi ") + NamePart(s, s.me_name, QStringLiteral("first"), ws.name) + u',',
        QStringLiteral("I`m ") + s.agent_name +
            QStringLiteral(" your personal Orvane Assistant reporting for work."),
        QStringLiteral("Please download the Parlix Guide (") + guide +
            QStringLiteral(") for more information about putting me to work."),
        QStringLiteral("Hope you have a nice day."),
        QStringLiteral("Warmest Regards,"),
        s.agent_name,
    };
    return lines.join(QStringLiteral("\n\r"));
}

// Stores the new forward address for fwd_on and an empty one for fwd_off. An empty argument to
// fwd_on passes the check too and clears the address in the same way. After clearing,
// owner_address falls back to me_mobile.
void SystemCommands::forward(WorkState& ws, const QString& command, const QString& arg) {
    ws.system_msg = true;
    QString address;
    if (command == QLatin1String("fwd_on")) {
        address = light_trimmed(arg);
        // Every notice would go to it: an address that cannot be one is refused, not stored.
        if (!address.isEmpty() && !address.contains(u'@')) {
            report_problem(ws.errors, QStringLiteral("command"),
                           QStringLiteral("bad forward address, not changed [") + address + u']');
            // Leaves before the store and the save, so the earlier forward address stays in force.
            return;
        }
    }
    core_.store.change([&](Settings& s) { s.me_fwd = address; });
    core_.save_settings(QStringLiteral("CMD ") + command);
}

// Marks the outbox entry and saves it; the sending or removal itself does not happen here. The
// recipient is set before the lookup, so the answer about an unknown id goes to me_mobile as well.
void SystemCommands::release_or_delete(WorkState& ws, bool send, const QString& arg,
                                       OutputMode mode) {
    const Settings& s = core_.settings;
    const QString id = strict_trimmed(arg);
    ws.system_msg = true;
    ws.msgto = s.me_mobile;
    const int index = outbox_.FindOutMsg(id);
    if (index < 0) {
        // The owner named the Assistant with its code: the answer says what went wrong, rather
        // than a warning about unsigned mail or a missing recipient.
        const QString problem = QStringLiteral("email message not found [") + id + u']';
        report_problem(ws.errors, QStringLiteral("command"), problem);
        ws.subj = u'<' + s.agent_name + QStringLiteral("> System Message");
        if (mode == OutputMode::Output) ws.test_reply.append(problem);
        return;
    }
    OutMsg& m = outbox_.entries()[index];
    m.status = send ? OutStatus::Release : OutStatus::Delete;
    // Status and time are both set before save_entry, so the stored entry carries the two
    // together. The present time replaces whatever time the held message had.
    m.sendwhen = clock::time_now();
    outbox_.save_entry(index);
    if (send && s.support_popupmsgs)
        core_.ui->show_message(UiPort::Box::Info,
                               QStringLiteral("Releasing held message: ") + m.body);
    ws.subj =
        u'<' + s.agent_name +
        (send ? QStringLiteral("> Sent held message #") : QStringLiteral("> Deleted message #")) +
        id;
}

// Fills text in either mode, but touches msgto and subj just for Output: a listing embedded in
// other text must not redirect that mail or rename it.
void SystemCommands::listing(WorkState& ws, const QString& command, const QString& arg,
                             OutputMode mode, QString& text) {
    const Settings& s = core_.settings;
    const bool output = mode == OutputMode::Output;
    QString to = owner_address();
    QString subject;
    if (command == QLatin1String("holds")) {
        // Embedded in a task, the held list is only text of a customer's reply.
        if (output) ws.system_msg = true;
        subject = QStringLiteral("<---Messages currently being held--->");
        text = listings_.holds_listing(ws);
    } else {
        ws.system_msg = true;
        if (command == QLatin1String("keys")) {
            subject = QStringLiteral(" Keys Help |");
            text = listings_.keys_listing();
        } else if (command == QLatin1String("cmds")) {
            subject = QStringLiteral(" Commands Help |");
            text = listings_.commands_listing();
        } else if (command == QLatin1String("vars")) {
            subject = QStringLiteral(" Variable Help |");
            text = listings_.variables_listing();
        } else if (command == QLatin1String("varsin")) {
            const QString name = light_trimmed(arg);
            to = s.me_mobile;
            subject = QStringLiteral(" Vars in ") + name + QStringLiteral(" |");
            text = listings_.varsin_listing(ws, name);
        } else if (command == QLatin1String("docs")) {
            subject = QStringLiteral(" Document Help |");
            text = listings_.documents_listing();
        } else {
            // Reached by watchlist alone, because run_system_command admits no other name to this
            // method.
            subject = QStringLiteral("<Watch List>");
            text = s.watch_address.join(QStringLiteral("\r\n"));
        }
    }
    if (!output) return;
    ws.msgto = to;
    // Appended rather than assigned, so several listings in one mail add up: keys followed by cmds
    // gives " Keys Help | Commands Help |". The recipient, by contrast, is the one of the last
    // listing.
    ws.subj += subject;
}

// Adds the current recipient to the watch list. With "co" the whole domain is watched instead:
// name@host becomes *@host, and a recipient without "@" is taken as it is. With "all" the admin
// port takes over and no address is added here. Any other argument is ignored.
void SystemCommands::watch(WorkState& ws, const QString& arg) {
    const Settings& s = core_.settings;
    QString address = ws.msgto;
    const QString a = strict_trimmed(arg).toLower();
    if (a == QLatin1String("co")) {
        const QString to = StripTail(ws.msgto);
        const qsizetype at = to.indexOf(u'@');
        if (at >= 0) address = u'*' + to.mid(at);
    } else if (a == QLatin1String("all")) {
        admin_.watch_all();
        return;
    }
    if (address.isEmpty()) return;
    // An address already listed, in any letter case, ends the command without a second entry or a
    // write to the file.
    for (const QString& e : s.watch_address)
        if (e.compare(address, Qt::CaseInsensitive) == 0) return;
    core_.store.change([&](Settings& changed) { changed.watch_address.append(address); });
    save_watch_list(ws);
}

// Removes the first entry equal to the argument, or to the current recipient when the argument is
// blank. The keywords of watch have no meaning here: a domain entry has to be named as it is
// stored, *@host.
void SystemCommands::delwatch(WorkState& ws, const QString& arg) {
    const Settings& s = core_.settings;
    ws.system_msg = true;
    QString wanted = arg;
    // Takes out spaces within the address too; trimmed then removes other white space at the ends,
    // such as a line break.
    wanted.remove(u' ');
    wanted = wanted.trimmed();
    if (wanted.isEmpty()) wanted = ws.msgto;
    if (wanted.isEmpty()) return;
    for (qsizetype i = 0; i < s.watch_address.size(); ++i) {
        // Addresses are the same in any letter case, as watch compares them.
        if (s.watch_address[i].compare(wanted, Qt::CaseInsensitive) != 0) continue;
        core_.store.change([i](Settings& changed) { changed.watch_address.removeAt(i); });
        save_watch_list(ws);
        // The removal has shifted the later entries, so the loop must not go on with the old
        // index.
        return;
    }
}

// Called after the list in memory has changed. A failed write is caught here, so the change stays
// in memory and the command still counts as handled.
void SystemCommands::save_watch_list(WorkState& ws) {
    try {
        admin_.save_watch_addresses();
    } catch (const FileError& e) {
        // The file is read again with the settings, so the change would vanish unnoticed.
        const QString line =
            QStringLiteral("Warning: Could not write the watch list [%1] [CMD_e1]").arg(e.path());
        core_.warn(line);
        core_.trace(line);
        report_problem(ws.errors, QStringLiteral("command"),
                       QStringLiteral("the watch list could not be saved, please try again [") +
                           e.path() + u']');
    }
}

// Selects the mode first and saves the settings afterwards, with the command's name in the save
// note.
void SystemCommands::processing(WorkState& ws, const QString& command, AdminPort::Processing mode) {
    ws.system_msg = true;
    admin_.select_processing(mode);
    core_.save_settings(QStringLiteral("CMD ") + command);
}

} // namespace orv
