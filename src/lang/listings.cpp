/*
 * Composes the texts the Agent answers with when the owner asks for held messages, keys, commands,
 * variables, documents or the fields of one task or template. Each listing gathers its lines from
 * the objects given to the constructor and returns one string; sending it is left to the caller.
 * key_help is the shared core for keys: keys_listing prints its line, and varsin_listing also
 * collects its hint to build a message the owner can fill in. commands_listing draws on
 * command_help in a similar way.
 */
#include "lang/listings.h"

#include "core/clock.h"
#include "core/outbox.h"
#include "core/protected_file.h"
#include "core/text.h"
#include "lang/attachments.h"
#include "lang/keys.h"
#include "lang/labels.h"
#include "lang/names.h"
#include "lang/tasks.h"
#include "lang/variables.h"

#include <QHash>

namespace orv {

namespace {

// Line break of the letter-like texts, the holds listing and the apology in varsin_listing. The
// line-by-line listings go through joined() instead, which puts the two characters in the other
// order.
const QString kNl = QStringLiteral("\n\r");

// What key_help knows of one fixed key. The hint is the command the owner would type to set the
// value; varsin_listing puts it into the fill-in message. An empty hint, as for "[date]", adds no
// line there.
struct StandardKey {
    const char* token;
    const char* help;
    const char* hint;
};

// Tokens must be written in lower case, as key_help lowers its argument before the lookup; an
// entry with a capital would not be found. Keys may share a hint: "[firstnm]" and "[lastnm]" are
// both set by the name command.
const StandardKey kStandardKeys[] = {
    {"[firstnm]", "[firstnm] (use `name` command to set) - inserts the receiver`s first name",
     "name"},
    {"[lastnm]", "[lastnm] (use `name` command to set) - inserts the reciever`s last name", "name"},
    {"[title]", "[title] (see `title` command to set) - inserts the reciever`s title", "title"},
    {"[company]", "[company] (use `company` command to set) - inserts the company name", "company"},
    {"[address1]",
     "[address1] (use `address1` command to set) - inserts the first line of the address",
     "address1"},
    {"[address2]",
     "[address2] (use `address2` command to set) - inserts the second line of the address",
     "address2"},
    {"[city]", "[city] (use `city` command to set) - inserts the city name", "city"},
    {"[state]", "[state] (use `state` command to set) - inserts the state/ prov. name", "state"},
    {"[country]", "[country] (use `country` command to set) - inserts the country name", "country"},
    {"[zip]", "[zip] (use `zip` command to set) - inserts the zip/ postal code", "zip"},
    {"[item]",
     "[item] (use `use` command to set) - inserts the item name (model#) for the last [item] used",
     "use"},
    {"[description]", "[description] - inserts the description for the last [item] used", ""},
    {"[itemurl]", "[itemurl] - inserts a URL for the last [item] used", ""},
    {"[price]",
     "[price] (use `newprice` commad to set) - inserts price for last [item] used, auto adds $ if "
     "missing",
     ""},
    {"[delivery]",
     "[delivery] (use `newdelivery` command to set) - inserts the delivery text for the last "
     "[item] used",
     ""},
    {"[qty]", "[qty] (use `newqty` command to set) - inserts the qty for then last [item] used",
     ""},
    {"[terms]", "[terms] - inserts sales terms text", ""},
    {"[date]", "[date] - inserts todays date", ""},
    {"[time]", "[time] - inserts the time", ""},
    {"[me]", "[me] - inserts your full name", ""},
    {"[nickname]", "[nickname] - inserts a nickname/ instant messenger ID", ""},
    {"[myfirstnm]", "[myfirstnm] - inserts your first name", ""},
    {"[mycard]", "[mycard] - inserts your virtual business card task text", ""},
    {"[myintro]", "[myintro] - insert a your introduction task text", ""},
    {"[agent]", "[agent] - inserts your Agent`s name", ""},
    {"[agentcard]", "[agentcard] - inserts your Orvane agents virtual business card task text", ""},
    {"[agentintro]", "[agentintro] - inserts your Agent`s introduction task text", ""},
    {"[homepage]", "[homepage] - inserts the URL for the assiged home page", ""},
    {"[infopage]", "[infopage] - inserts the URL for a secondary web page", ""},
    {"[fwdto]",
     "[fwdto] (use `fwd_on` command to set) - inserts the currently assigned `forward to email` "
     "address",
     ""},
    {"[counter]",
     "[counter] - inserts the current counter value (NOTE: using this key will add 1 to current "
     "counter value)",
     ""},
    {"[co_name]", "[co_name] - inserts your company name.", ""},
    {"[co_addr1]", "[co_addr1] - inserts the first line of your company street address.", ""},
    {"[co_addr2]", "[co_addr2] - inserts the second line of your company street address.", ""},
    {"[co_city]", "[co_city] - inserts your company`s city name.", ""},
    {"[co_state]", "[co_state] - inserts your company`s state/ prov. name.", ""},
    {"[co_country]", "[co_country] - inserts your company`s country name.", ""},
    {"[co_zip]", "[co_zip] - inserts your company`s zip/ postal code.", ""},
    {"[co_phone]", "[co_phone] - inserts your company`s phone number.", ""},
    {"[co_fax]", "[co_fax] - inserts your company`s fax number.", ""},
    {"[co_website]", "[co_website] - inserts your company`s web site address.", ""},
    {"[co_email]", "[co_email] - inserts your company`s email address.", ""},
};

// The number between `prefix` and the closing bracket: "[item_03]" gives 3. -1 when the token has
// no closing bracket right after decimal digits.
int selector_number(const QString& token, qsizetype prefix) {
    // At least one character must stand between prefix and bracket. "[item_]" has 7 characters
    // with a prefix of 6, so 7 <= 7 rejects it; "[item_03]" has 9, which leaves 9 - 6 - 1 = 2
    // digits.
    if (!token.endsWith(u']') || token.size() <= prefix + 1) return -1;
    const QStringView digits = QStringView(token).mid(prefix, token.size() - prefix - 1);
    // toInt alone would also take a sign, so "[item_-3]" must be stopped here. After this loop the
    // conversion can fail only on a number too large for int, which gives -1 as well.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9') return -1;
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : -1;
}

// Help for "[item_N]" and its kin: the text and hint with N filled in, or false.
bool selector_help(const QString& token, QString& help, QString& hint) {
    // Expects the token in lower case. help and hint are written only when the result is true, and
    // the hint only for "[item_N]", so key_help can pass in its empty strings and go on with them.
    struct Selector {
        const char* prefix;
        const char* text; // before the number
        const char* after;
    };
    static const Selector kSelectors[] = {
        {"[item_", "[item_#] (use `use` command to set) - inserts the item name for the #",
         " item entered"},
        {"[description_", "[description_#] - inserts the item description for the #",
         " item entered"},
        {"[delivery_",
         "[delivery_#] (use `newdelivery` command to set) - inserts the item delivery text for the "
         "#",
         " item entered"},
        {"[price_", "[price_#] (use `newprice` command to set) - inserts the price for the #",
         " item entered"},
        {"[itemurl_", "[itemurl_#] - inserts the item URL for the #", " item entered"},
        {"[qty_", "[qty_#] - inserts the item quantity for the #", " item entered"},
    };
    // The underscore in each prefix keeps the names apart: "[itemurl_2]" does not start with
    // "[item_". So at most one entry fits, and the order of the table does not matter.
    for (const Selector& s : kSelectors) {
        const QLatin1String prefix(s.prefix);
        if (!token.startsWith(prefix)) continue;
        const int n = selector_number(token, prefix.size());
        // No other prefix can fit now, so a bad number ends the search; key_help then tries the
        // token as a variable label.
        if (n < 0) return false;
        // Printed from the parsed value, so leading zeros go: the help for "[qty_02]" ends in "for
        // the #2 item entered".
        const QString number = QString::number(n);
        help = QLatin1String(s.text) + number + QLatin1String(s.after);
        if (prefix == QLatin1String("[item_"))
            hint = QStringLiteral("use (sets item_") + number +
                   QStringLiteral(", use `newprice`, `newdelivery`, `newqty` commands to modify)");
        return true;
    }
    return false;
}

struct CommandText {
    const char* command;
    const char* text;
};

// Keyed by system command, not by the owner's label, so the texts hold for whatever label set is
// in use. A command added to the label table needs an entry here too, or commands_listing prints
// an empty line for it.
const CommandText kCommandHelp[] = {
    {"reply", "[reply] : Use this command to have your Agent frame the reply with its own "
              "introduction and business card."},
    {"asme", "[asme] : Use this command to have your Agent frame the reply with your introduction "
             "and business card."},
    {"email",
     "[email] `email_address` : Use this command to set the email address the reply is sent to."},
    {"name",
     "[name] `full_name` : Use this command to set the name of the person who receives the reply."},
    {"title", "[title] `title` : Use this command to set the receiver`s title."},
    {"company", "[company] `company_name` : Use this command to set the receiver`s company name."},
    {"address1", "[address1] `address_line` : Use this command to set the first line of the "
                 "receiver`s address."},
    {"address2", "[address2] `address_line` : Use this command to set the second line of the "
                 "receiver`s address."},
    {"city", "[city] `city_name` : Use this command to set the receiver`s city name."},
    {"state", "[state] `state_name` : Use this command to set the receiver`s state/ prov. name."},
    {"zip", "[zip] `zip_code` : Use this command to set the receiver`s zip/ postal code."},
    {"country", "[country] `country_name` : Use this command to set the receiver`s country name."},
    {"cc", "[cc] `email_address` : Use this command to send a copy of the reply to another email "
           "address."},
    {"about", "[about] `subject` : Use this command to set the subject of the reply."},
    {"attach", "[attach] `file_name` : Use this command to attach a file of your document listing "
               "to the reply."},
    {"create", "[create] `template_name` : Use this command to have your Agent create an HTML "
               "document from a "
               "template and attach it to the reply."},
    {"use",
     "[use] `item_name` : Use this command to choose an item of your item list for the item keys."},
    {"newprice",
     "[newprice] `price` : Use this command to change the price of the last item used."},
    {"newdelivery", "[newdelivery] `delivery_text` : Use this command to change the delivery text "
                    "of the last item used."},
    {"newqty",
     "[newqty] `quantity` : Use this command to change the quantity of the last item used."},
    {"msg", "[msg] `message_text` : Use this command to add a line of text to the reply."},
    {"fwd_on", "[fwd_on] `email_address` : Use this command to have your Agent send its messages "
               "to you at this "
               "forward address."},
    {"fwd_off", "[fwd_off] : Use this command to stop using the forward address."},
    {"msgsend",
     "[msgsend] `msg_id` : Use this command to have your Agent send a message it is holding."},
    {"msghold", "[msghold] : Use this message to put the current message on hold (your Agent will "
                "generate a reply, "
                "but not send it)."},
    {"msgdel",
     "[msgdel] `msg_id` : Use this command to have your Agent delete a message it is holding."},
    {"holds", "[holds] : Use this command to have your Agent send you a list of the messages it is "
              "holding."},
    {"keys", "[keys] : Use this command to have your Agent send you a list of the keys for tasks "
             "and templates."},
    {"cmds", "[cmds] : Use this command to have your Agent send you a list of your commands."},
    {"vars", "[vars] : Use this command to have your Agent send you a list of your variables."},
    {"varsin", "[varsin] `task_name` : Use this command to have your Agent send you the keys and "
               "variables used in a "
               "task or template, with a message to fill in."},
    {"docs", "[docs] : Use this command to have your Agent send you a list of its documents, tasks "
             "and templates."},
    {"watch", "[watch] `co` : Use this command after an email command to add that address (with "
              "`co`, its whole "
              "domain) to the watch list."},
    {"delwatch", "[delwatch] `email_address` : Use this command to remove an address from the "
                 "watch list (without "
                 "one, the address of the last email command)."},
    {"watchlist", "[watchlist] : Use this command to have your Agent send you the watch list."},
    {"syssleep",
     "[syssleep] : Use this command to have your Agent stop processing mail until you wake it up."},
    {"syswakeup",
     "[syswakeup] : Use this command to have your Agent process mail again while online."},
    {"do", "[do] `task_name` : Use this command to have your Agent run a task."},
    {"assms", "[assms] `phone_number` : Use this command to have your agent send an SMS text "
              "message to the phone "
              "number provided: Note the NEXT msg command used after the assms command sets the "
              "SMS message text."},
    {"asfax", "[asfax] `fax_number` : Use this command to have your Agent send the reply as a fax "
              "to the number "
              "provided."},
    {"print", "[print] : Use this command to have your Agent print a transcript of the reply."},
    {"~", "[~] : Use this command to comment out a line of text in a message."},
    {"end", "[end] : use this command to mark the end of a message to your Agent. Note: All text "
            "after the `end` "
            "command will be ignored."},
};

QString joined(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

Listings::Listings(Core& core, Outbox& outbox, Labels& labels, Variables& vars, Tasks& tasks,
                   Attachments& files, ProtectedFiles& protected_files)
    : core_(core), outbox_(outbox), labels_(labels), vars_(vars), tasks_(tasks), files_(files),
      protected_files_(protected_files) {}

// Used where a text addresses the owner: the full name comes from the settings, while the name in
// the current work state is handed along to NamePart.
QString Listings::owner_first_name(const WorkState& ws) const {
    return NamePart(core_.settings, core_.settings.me_name, QStringLiteral("first"), ws.name);
}

QString Listings::holds_listing(const WorkState& ws) const {
    QString t = QStringLiteral("Hi ") + owner_first_name(ws) + u',' + kNl;
    const QString as_of = QStringLiteral("As of ") + clock::time_now();
    QString held;
    for (const OutMsg& m : outbox_.entries()) {
        // Messages in other states are passed over. For each held one the ID comes first, since
        // that is what msgsend and msgdel take; the double break at the end leaves a blank line
        // between messages.
        if (m.status != OutStatus::Hold) continue;
        held += QStringLiteral("Msg ID# ") + QString::number(m.msgID) + kNl +
                QStringLiteral("To: ") + m.msgto + kNl + QStringLiteral("Dated: ") + m.dated + kNl +
                QStringLiteral("Subject: ") + m.subj + kNl + QStringLiteral("Attachments: ") +
                m.attach + kNl + QStringLiteral("Status: ") + m.statusmsg + kNl + kNl;
    }
    // An outbox of queued replies only holds nothing either: "the following" would list none.
    if (held.isEmpty()) {
        t += as_of + QStringLiteral(" I have no messages on hold") + kNl;
    } else {
        t +=
            as_of + QStringLiteral(" I have the following messages on hold:") + kNl + held +
            QStringLiteral("Hold Help: Use `msgsend ID#` to send a held message or `msgdel ID#` to "
                           "delete it. `ID#` "
                           "is the Msg ID# listed above for the mesage you want to send/ delete.") +
            kNl + kNl;
    }
    // Both branches end in a line break, so the closing starts on its own line.
    return t + QStringLiteral("Regards, ") + core_.settings.agent_name;
}

// Tries three sources in order and stops at the first that knows the token: the fixed keys, the
// numbered item keys, then the user variables. A variable labelled like a fixed key is therefore
// shown as the key. The lookup is in lower case, but the line shows the token as it was passed.
Listings::KeyHelp Listings::key_help(const QString& token) const {
    const QString t = token.toLower();
    // Built at the first call and kept. It stores pointers into kStandardKeys, which lasts as long
    // as the program; of a token listed twice the later entry would win.
    static const QHash<QString, const StandardKey*> by_token = [] {
        QHash<QString, const StandardKey*> h;
        for (const StandardKey& k : kStandardKeys)
            h.insert(QLatin1String(k.token), &k);
        return h;
    }();
    QString help, hint, kind = QStringLiteral("KEY");
    if (const StandardKey* k = by_token.value(t)) {
        help = QLatin1String(k->help);
        hint = QLatin1String(k->hint);
    } else if (selector_help(t, help, hint)) {
    } else {
        int n = -1;
        // "[var12]" has its number after 4 characters: 7 - 4 - 1 = 2 digits, which give 12.
        // "[var_3]" is left for the lookup by label below, which gets it without brackets as
        // "var_3".
        if (t.startsWith(QLatin1String("[var")) && !t.startsWith(QLatin1String("[var_")))
            n = selector_number(t, 4);
        // A variable written by its label is the same variable.
        if (n < 0 && t.size() > 2 && t.endsWith(u']'))
            if (const auto ref = vars_.find_variable(t.mid(1, t.size() - 2))) n = ref->n;
        if (n >= 0) {
            QString label, description, default_value;
            // A number can be well formed and still name no variable. The token then keeps its
            // VARIABLE line, with the note in the place of the label, instead of being called
            // unknown.
            if (!vars_.lookup_variable(n, label, description, default_value))
                label = QStringLiteral("**Note: N/A, variable out of range**");
            kind = QStringLiteral("VARIABLE");
            help =
                QStringLiteral("[var#] (use `") + label +
                QStringLiteral("` command to set) - inserts a user variable. Default value is: [") +
                default_value + u']';
            // With label "colour" and number 4 the hint is "colour (sets var_4)". The owner types
            // the value after the label; the part in parentheses is one of the notes that
            // varsin_listing asks to delete.
            hint = label + QStringLiteral(" (sets var_") + QString::number(n) + u')';
        }
    }
    // No source filled help, so the token is reported as unknown. The hint stays empty, and
    // varsin_listing then adds no fill-in line for it.
    if (help.isEmpty())
        return {QStringLiteral("* ") + token + QStringLiteral(",   UNKNOWN system key or variable"),
                {}};
    return {QStringLiteral("* ") + token + QStringLiteral(",  ") + kind +
                QStringLiteral(" Help: ") + help,
            hint};
}

QString Listings::keys_listing() const {
    QStringList l{QString(),
                  QStringLiteral("Parlix KEYS"),
                  QStringLiteral("Note - case of all Keys is ignored."),
                  QString(),
                  QStringLiteral("How to use:"),
                  QStringLiteral("Insert the key name, including [] brackets where"),
                  QStringLiteral("you want your Agent to insert data into a Task or"),
                  QStringLiteral("Template."),
                  QString(),
                  QStringLiteral("Standard Keys listing:")};
    // The order is that of the key panel, and only the line is used, as nothing is to be filled in
    // here. A panel entry that none of the sources in key_help knows would be listed as unknown.
    for (const QString& key : Keys::key_panel_entries())
        l << key_help(key).line;
    l << QString() << QStringLiteral("Variable Keys listing:")
      << QStringLiteral("Note - these variables can be used anywhere and in any order")
      << QStringLiteral("format is [var#], where # is a valid Variable ID number") << QString()
      << QStringLiteral("HTML Formatting Keys listing:")
      << QStringLiteral("Note - these Keys are used ov_HTML templates to")
      << QStringLiteral("provide proper formatting in HTML documents.");
    // These six names are the prefixes of selector_help without bracket and underscore; a numbered
    // key added there belongs here too.
    for (const char* k : {"item", "price", "description", "itemurl", "delivery", "qty"})
        l << u'[' + QLatin1String(k) +
                 QStringLiteral("_#], where # is a valid item reference number");
    return joined(l);
}

QString Listings::command_help(const QString& command) {
    // An empty name asks for the general syntax. A name without an entry gives an empty string, so
    // the caller has to pass the system command in lower case, exactly as the table has it.
    if (command.isEmpty())
        return QStringLiteral("general Parlix command syntax is :  [cmd_name] `cmd_var`, where "
                              "cmd_name is the name of "
                              "the command followd by a single space and the com_var which is an "
                              "optional or required "
                              "variable for the command being used.");
    for (const CommandText& c : kCommandHelp)
        if (command == QLatin1String(c.command)) return QLatin1String(c.text);
    return {};
}

QString Listings::commands_listing() const {
    const QString two_quotes = QStringLiteral("``");
    QStringList l{QString(),
                  QStringLiteral("COMMANDS:"),
                  QStringLiteral("Note - words on left are your command names, words on"),
                  QStringLiteral("the right are the actual system commands they call."),
                  QString(),
                  QStringLiteral("How to use:"),
                  QStringLiteral("Words in [] are Parlix Commands (default system labels shown),"),
                  QStringLiteral("words in ") + two_quotes +
                      QStringLiteral(" are data to be passed to the command."),
                  QStringLiteral("Use only one Command per line, do not include the [] and ") +
                      two_quotes,
                  QStringLiteral("Detailed Command help follows the Command listing in this"),
                  QStringLiteral("message"),
                  QStringLiteral("Example: do quote"),
                  QString(),
                  QStringLiteral("Your Command Listing:")};
    const QStringList& actions = labels_.actionlist();
    l << actions;
    l << QString() << QStringLiteral("Detailed Command Help:");
    // Help follows in the order of the list above. GR takes the command on the right of the line,
    // so "cost=newprice" brings the text of newprice. Two labels for one command print its help
    // twice.
    for (const QString& line : actions)
        l << command_help(GR(line).toLower());
    return joined(l);
}

QString Listings::variables_listing() const {
    QStringList l{QString(),
                  QStringLiteral("Parlix VARIABLES:"),
                  QStringLiteral("Words on the left side of the = are your variable names,"),
                  QStringLiteral("words on right are the actual system variables they"),
                  QStringLiteral("reference, followed by the variable`s description."),
                  QStringLiteral("Default values (if any) are shown in [] brackets after"),
                  QStringLiteral("the description."),
                  QString(),
                  QStringLiteral("How to use:"),
                  QStringLiteral("To assign a variable in a CmdMsg use the user name followed"),
                  QStringLiteral("by the value to assign. Each Variable must entered be on it"),
                  QStringLiteral("own line."),
                  QStringLiteral("Example: thisvar assign this text"),
                  QString(),
                  QStringLiteral("Variable Listing:")};
    // Variable numbers run from 0. One for which editor_pick gives nothing is skipped; the
    // optional must be tested before its fields are read.
    for (int n = 0; n < vars_.count(); ++n) {
        const std::optional<VarEntry> v = vars_.editor_pick(n);
        if (!v) continue;
        // Label "Colour", system name "VAR_4", description "Paint" and default "red" print as
        // "colour=var_4  Paint [red]" after two blanks. Only the two names are lowered, and an
        // empty default shows as "[]".
        l << QStringLiteral("  ") + v->label.toLower() + u'=' + v->system_name.toLower() +
                 QStringLiteral("  ") + v->description + QStringLiteral(" [") + v->default_value +
                 u']';
    }
    return joined(l);
}

QStringList Listings::template_list() {
    try {
        // list_templates can throw FileError; catching it here keeps documents_listing from losing
        // its whole reply over one file.
        return files_.list_templates();
    } catch (const FileError& e) {
        // The list itself is still known: the templates are the indexed ".ovc" files.
        const QString line =
            QStringLiteral("Warning: Could not write the template list [%1] [CMD_e2]")
                .arg(e.path());
        core_.warn(line);
        core_.trace(line);
        QStringList names;
        // The ending is compared with its case, so "offer.ovc" is taken and "offer.OVC" is not.
        for (const QString& f : files_.attachments())
            if (f.endsWith(QLatin1String(".ovc"))) names << f;
        return names;
    }
}

QString Listings::documents_listing() {
    // Has to come before the lists are read: the documents below come from this index, and so do
    // the templates when template_list falls back on it. If the rebuild fails, a warning is given
    // and the reply goes on with what attachments() then returns.
    if (core_.settings.set_autoupdate) {
        try {
            files_.rebuild_attachment_index();
        } catch (const FileError& e) {
            const QString line =
                QStringLiteral("Warning: Could not write the attachment index [%1] [CMD_e2]")
                    .arg(e.path());
            core_.warn(line);
            core_.trace(line);
        }
    }
    QStringList l{QString(),
                  QStringLiteral("Parlix DOCUMENT/ TASK/ TEMPLATES"),
                  QString(),
                  QStringLiteral("DOCUMENTS:"),
                  QStringLiteral("Note - Files shown below are available for use as"),
                  QStringLiteral("attachments to outgoing messages."),
                  QString(),
                  QStringLiteral("How to use:"),
                  QStringLiteral("To attach a file use the `attach` command followed"),
                  QStringLiteral("by the name of the file to attach, no path is required."),
                  QStringLiteral("Use only one `attach` command per line."),
                  QStringLiteral("Example: attach file.txt"),
                  QString(),
                  QStringLiteral("Document listing:")};
    l << files_.attachments();
    l << QString() << QStringLiteral("TASKS:")
      << QStringLiteral("Note - Tasks shown below are available for use.")
      << QStringLiteral("Words on the left of the = are your Task names,")
      << QStringLiteral("words on the right are the system Task they call.") << QString()
      << QStringLiteral("How to use:")
      << QStringLiteral("To run a Task use the `do` command followed by the")
      << QStringLiteral("name of the Task to run, no path is required.")
      << QStringLiteral("Use only one `do` command per line.")
      << QStringLiteral("Example: do quote") << QString() << QStringLiteral("Task listing:");
    l << tasks_.list.Task_Combo();
    l << QString() << QStringLiteral("TEMPLATES:")
      << QStringLiteral("Note - Templates shown below are available for use.") << QString()
      << QStringLiteral("How to use:")
      << QStringLiteral("To use a Template use the `create` command followed")
      << QStringLiteral("by the name of the Template, no path is required.")
      << QStringLiteral("Use only one `create` command per line.")
      << QStringLiteral("Example: create myquote") << QString()
      << QStringLiteral("Template listing:");
    l << template_list();
    return joined(l);
}

QString Listings::varsin_listing(WorkState& ws, const QString& name) {
    // fill_in collects the lines of the message the owner is to copy, text the lines to be
    // searched for keys. The task branch and the template branch both fill text, so the search
    // below does not care which of the two it was.
    QStringList fill_in;
    QStringList text;
    // Tasks are tried first, so a task hides a template of the same name. The text "error" is the
    // sign that no task was found.
    const QString task = tasks_.find_task_text(name);
    if (task != QLatin1String("error")) {
        text = split_lines(task);
    } else {
        // Not a task: a template. Its fill-in CmdMsg starts with the identification lines; the
        // code is left for the owner to type, as a reply must not carry it.
        fill_in << core_.settings.agent_name << QStringLiteral("(your security code)");
        QString file = name;
        // Drops punctuation and blanks typed after the name: "Quote.ovc, " ends up as "quote.ovc"
        // once lowered. The test for empty must come first, as back() must not be called on an
        // empty string, which a name made of dots alone would become.
        while (!file.isEmpty() && QStringView(u"[,;:. ").contains(file.back()))
            file.chop(1);
        file = file.toLower();
        // A failed opening ends the listing with an empty string, unlike the failed read below,
        // which answers with an apology. The working copy is read only after a successful opening.
        if (!protected_files_.open_html_template(file, ws.errors)) return {};
        if (!read_lines(protected_files_.template_working_copy(), text)) {
            // The box appears only when popups are enabled; the problem is reported to ws.errors
            // in either case.
            if (core_.settings.support_popupmsgs)
                core_.ui->show_message(UiPort::Box::Error,
                                       QStringLiteral("File error - could not find file [") + name +
                                           QStringLiteral("] for Varin evaluation"));
            report_problem(ws.errors, QStringLiteral("Varin File"),
                           QStringLiteral("Cound not find file [") + name + u']');
            return QStringLiteral("Sorry ") + owner_first_name(ws) + u',' + kNl +
                   QStringLiteral("I Could not find file [") + name +
                   QStringLiteral("] for Varin evaluation, please use the DOCS command to have me "
                                  "send you an updated "
                                  "list of tasks and Templates.");
        }
    }

    QStringList l{QStringLiteral("This message contains key/ variable listing as well"),
                  QStringLiteral("as a template OutMsg for ") + name +
                      QStringLiteral(" which you can"),
                  QStringLiteral("cut and paste into another email to me."),
                  QString(),
                  QString(),
                  QStringLiteral("Variable and Key listing:"),
                  QStringLiteral("Note - Keys and Variables are listed as in the order"),
                  QStringLiteral("they appear in ") + name + u'.',
                  QStringLiteral("Listing and Help note:"),
                  QString()};
    for (const QString& line : text) {
        qsizetype open = line.indexOf(u'[');
        while (open >= 0) {
            const qsizetype close = line.indexOf(u']', open + 1);
            // A bracket left open yields no token, and no later one on the line can be closed
            // either. Tokens do not run on into the next line.
            if (close < 0) break;
            // In "Zip: [zip]" open is 5 and close is 9, so 9 - 5 + 1 = 5 characters are cut out,
            // brackets included, which is the form key_help expects.
            const KeyHelp h = key_help(line.mid(open, close - open + 1).toLower());
            l << h.line;
            // A key used twice gets its help line twice, but a hint goes in once: a text with
            // "[firstnm]" and "[lastnm]" yields a single "name" line to fill in.
            if (!h.hint.isEmpty() && !fill_in.contains(h.hint)) fill_in << h.hint;
            // Going on behind the closing bracket finds further tokens on the same line and moves
            // forward each time, so the loop ends.
            open = line.indexOf(u'[', close + 1);
        }
    }
    l << QString() << QStringLiteral(">>> Template OutMsg for ") + name + QStringLiteral(" <<<")
      << QStringLiteral("Copy the following commands to your OutMsg and")
      << QStringLiteral("fill in the variables/ key/ command values.")
      << QStringLiteral("INPORTANT: items in () are notes for your")
      << QStringLiteral("reference, delete the notes before sending!") << QString();
    // Comes last so that the owner can copy it as one block. For a template it begins with the
    // Agent's name and the code line; for a task it holds hints alone, and is empty when the text
    // has no key with a hint.
    l << fill_in << QString();
    return joined(l);
}

} // namespace orv
