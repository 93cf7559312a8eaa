/*
 * Carries out single commands and expands the keys and embedded commands in their texts. execute
 * changes the WorkState or produces text, which put_out adds to the reply or hands back, depending
 * on the mode. CVM replaces bracketed keys and, through embedded_commands, runs commands written
 * between "<" and ">", which calls execute again with Mode::CmdText so that the output lands where
 * the command stood. This recursion shares one WorkState and is bounded by depth_. CVM does
 * nothing to a text without "[", so callers that want its commands run call embedded_commands
 * themselves.
 */
#include "lang/executor.h"

#include "core/text.h"
#include "lang/attachments.h"
#include "lang/items.h"
#include "lang/keys.h"
#include "lang/names.h"
#include "lang/tasks.h"
#include "lang/variables.h"

#include <QFileInfo>

namespace orv {

// Rates how much a line reads like a sentence: one point for each gap between words and one for a
// closing mark. "use it now." scores 3, "use 12" scores 1.
int prose_score(const QString& line) {
    QStringView l(line);
    // CFA ends its lines with a blank, which would otherwise hide the closing mark.
    while (!l.isEmpty() && l.back() == u' ')
        l.chop(1);
    if (l.isEmpty()) return 0;
    int score = QStringView(u".;:?!,").contains(l.back()) ? 1 : 0;
    // Several blanks in a row count as one gap; blanks at the start of the line count as one too.
    for (qsizetype i = 0; i + 1 < l.size(); ++i)
        if (l[i] == u' ' && (i == 0 || l[i - 1] != u' ')) ++score;
    return score;
}

Executor::Executor(Core& core, Keys& keys, Variables& vars, Tasks& tasks, Items& items,
                   Attachments& files, SystemCommandStore& system)
    : core_(core), keys_(keys), vars_(vars), tasks_(tasks), items_(items), files_(files),
      system_(system) {}

// result is left untouched in Output mode, so the caller then returns an empty string and the text
// is not used twice.
void Executor::put_out(WorkState& ws, const QString& text, Mode mode, QString& result) {
    if (mode == Mode::Output)
        ws.test_reply.append(text);
    else
        result = text;
}

QString Executor::execute(WorkState& ws, const QString& command, const QString& arg, Mode mode) {
    const Settings& s = core_.settings;
    emit core_.window.status_text_changed(QStringLiteral("building reply"));
    // DMC and CFA read this on later lines to decide whether an unknown first word is message
    // text.
    ws.in_msg = command == QLatin1String("msg");
    QString result;

    if (command == QLatin1String("reply")) {
        ws.reply_mode = true;
        ws.asme_mode = false;
    } else if (command == QLatin1String("asme")) {
        ws.asme_mode = true;
        ws.reply_mode = false;
    } else if (command == QLatin1String("email") || command == QLatin1String("cc")) {
        QString address = arg;
        const bool is_cc = command == QLatin1String("cc");
        // ParseAddress works on a copy, so the report can show the argument as typed. A bad
        // address leaves the one set before in place.
        if (!ParseAddress(s, ws, address))
            report_problem(ws.errors, QStringLiteral("header"),
                           (is_cc ? QStringLiteral("bad cc email address [")
                                  : QStringLiteral("bad email address[")) +
                               arg + u']');
        else
            (is_cc ? ws.cc : ws.msgto) = address;
    } else if (command == QLatin1String("name")) {
        const QString n = Capitalise(s, CleanValue(arg));
        ws.name = !n.isEmpty() ? n : s.support_blanking ? kBlankName : kSirMadam;
    } else if (command == QLatin1String("title")) {
        ws.title = Capitalise(s, arg);
    } else if (command == QLatin1String("company")) {
        ws.company = Capitalise(s, arg);
    } else if (command == QLatin1String("address1")) {
        ws.address1 = Capitalise(s, arg);
    } else if (command == QLatin1String("address2")) {
        ws.address2 = Capitalise(s, arg);
    } else if (command == QLatin1String("city")) {
        ws.city = Capitalise(s, arg);
    } else if (command == QLatin1String("state")) {
        ws.state = Capitalise(s, arg);
    } else if (command == QLatin1String("country")) {
        ws.country = Capitalise(s, arg);
    } else if (command == QLatin1String("zip")) {
        ws.zip = arg;
    } else if (command == QLatin1String("about")) {
        ws.subj = Capitalise(s, arg);
    } else if (command == QLatin1String("attach")) {
        attach(ws, arg, false);
    } else if (command == QLatin1String("create")) {
        attach(ws, arg, true);
    } else if (command == QLatin1String("use")) {
        items_.use(ws, arg);
    } else if (command == QLatin1String("newprice")) {
        items_.newprice(ws, arg);
    } else if (command == QLatin1String("newqty")) {
        items_.newqty(ws, arg);
    } else if (command == QLatin1String("newdelivery")) {
        items_.newdelivery(ws, arg);
    } else if (command == QLatin1String("msg")) {
        result = msg(ws, arg, mode);
    } else if (command == QLatin1String("assms")) {
        // Diverts the next msg command: its text goes to sms_text instead of the reply.
        ws.sms_text.clear();
        ws.sms_to = arg;
        ws.sms_pending = true;
    } else if (command == QLatin1String("asfax")) {
        ws.fax_to = arg;
    } else if (command == QLatin1String("print")) {
        ws.print_flag = true;
    } else if (command == QLatin1String("msghold")) {
        ws.hold_flag = true;
    } else if (command == QLatin1String("do")) {
        result = do_task(ws, arg, mode);
    } else if (command == QLatin1String("URL")) {
        const QString t = url_text(ws, arg);
        if (t.isEmpty())
            report_problem(ws.errors, QStringLiteral("task"),
                           QStringLiteral("bad URL [") + arg + u']');
        else
            put_out(ws, t, mode, result);
    } else if (command == QLatin1String("end")) {
        ws.end_seen = true;
    } else if (command == QLatin1String("~")) {
        // no effect
    } else {
        // Every name not matched above ends here, including those from embedded commands. A system
        // command that shares a name with one above would not be reached.
        system_.run_system_command(ws, command, arg, mode, result);
    }
    return result;
}

QString Executor::msg(WorkState& ws, const QString& arg, Mode mode) {
    // Shorthand is written out only for the reply; a pending SMS keeps its short forms.
    QString t = ws.sms_pending ? arg : sms_shorthand(arg);
    // Keys go first, so a command's argument may contain a key, and a key's value may contain a
    // command.
    t = embedded_commands(ws, CVM(ws, t));
    if (t.isEmpty())
        report_problem(ws.errors, QStringLiteral("command"),
                       QStringLiteral("bad message string [") + arg + u']');
    // The diversion holds for one msg; the next goes to the reply again.
    if (ws.sms_pending) {
        ws.sms_pending = false;
        ws.sms_text = t;
        return {};
    }
    if (mode == Mode::CmdText) return t + QStringLiteral("\n\r");
    if (!t.isEmpty()) ws.test_reply.append(t);
    return {};
}

QString Executor::do_task(WorkState& ws, const QString& arg, Mode mode) {
    QString text = tasks_.find_task_text(arg);
    // Noted before CVM, as the expansion may change the text that is compared.
    const bool missing = text == QLatin1String("error");
    // Normally the text gets two expansions, so keys brought in by the first are replaced by the
    // second. While building_var_listing is on it gets just the one below.
    if (!building_var_listing) text = CVM(ws, text);
    if (missing) {
        report_problem(ws.errors, QStringLiteral("task"),
                       QStringLiteral("unknown task [") + arg + u']');
        // An unknown task still puts out its line break, but not the word "error".
        text.clear();
    }
    text = QStringLiteral("\n\r") + embedded_commands(ws, CVM(ws, text));
    QString result;
    put_out(ws, text, mode, result);
    return result;
}

void Executor::attach(WorkState& ws, const QString& arg, bool create) {
    QString name = StripTail(arg);
    // Only create assumes a template: "offer" becomes "offer.ovc" there, while attach looks for
    // "offer" as it stands.
    if (create && QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".ovc");
    const QString r = files_.attach_file(ws, name);
    if (r == QLatin1String("error")) {
        report_problem(ws.errors, QStringLiteral("attach"),
                       QStringLiteral("bad attachment name/ path [") + name + u']');
        return;
    }
    if (r == QLatin1String("toomanyattach")) {
        report_problem(ws.errors, QStringLiteral("attachment"),
                       QStringLiteral("too many attachments, dropped [") + name + u']');
        return;
    }
    // Must follow a successful attach_file, which sets the attach_slot that create_from_template
    // fills.
    if (create) files_.create_from_template(ws, name);
}

QString Executor::sms_shorthand(const QString& text) const {
    const Settings& s = core_.settings;
    if (!s.support_sms) return text;
    static thread_local QStringList cached_list;
    static thread_local QHash<QString, QString> dictionary;
    // The dictionary is kept per thread and rebuilt only when the setting differs from the list it
    // was made from.
    if (!(cached_list == s.sms_list)) {
        cached_list = s.sms_list;
        dictionary.clear();
        for (const QString& line : s.sms_list) {
            const qsizetype eq = line.indexOf(u'=');
            // Skips lines without "=" and lines with nothing before it. "BRB=be_right_back" gives
            // the key "BRB" and the text "be right back"; a repeated key keeps its first text.
            if (eq <= 0) continue;
            const QString key = line.left(eq).toUpper();
            if (!dictionary.contains(key))
                dictionary.insert(key, line.mid(eq + 1).replace(u'_', u' '));
        }
    }
    QStringList words = text.split(u' ');
    for (QString& w : words) {
        QString bare = w;
        // One closing mark is ignored for the comparison, so "brb." is found under "BRB" and
        // "brb.." is not.
        if (!bare.isEmpty() && QStringView(u".!?;:,/").contains(bare.back())) bare.chop(1);
        const auto it = dictionary.constFind(bare.toUpper());
        if (it != dictionary.constEnd()) w = *it;
    }
    // The result starts with a blank even when no word was replaced.
    return u' ' + words.join(u' ');
}

QString Executor::url_text(WorkState& ws, const QString& address) {
    const QString a = address.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) == 0
                          ? address
                          : QStringLiteral("http://") + address;
    QStringList words = tasks_.system_text(QStringLiteral("URL")).split(u' ');
    for (QString& w : words) {
        // The placeholder must be a word of its own, with blanks around it. The inserted address
        // goes through the key scanner like the other words.
        if (w.compare(QLatin1String("[url]"), Qt::CaseInsensitive) == 0) w = a;
        keys_.substitute_key(ws, w);
    }
    const QString out = words.join(u' ');
    // A template of nothing but blanks counts as a failure, which execute reports as a bad URL.
    return out.trimmed().isEmpty() ? QString() : out;
}

QString Executor::embedded_commands(WorkState& ws, const QString& text) {
    if (!text.contains(u'<')) return text;
    // A command's output can hold embedded commands again; bound how deep that goes.
    if (depth_ > 16) return text;
    ++depth_;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != u'<') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype close = text.indexOf(u'>', i + 1);
        if (close < 0) break; // an unclosed "<" takes the rest of the text with it
        const QString inner = text.mid(i + 1, close - i - 1);
        const qsizetype blank = inner.indexOf(u' ');
        // "<print>" is a command without argument; "<use 12>" below splits into "use" and "12".
        // These names do not pass through ISA, so they must be spelled exactly as execute compares
        // them.
        if (blank < 0) {
            if (inner == QLatin1String("br"))
                out += QStringLiteral("<br>");
            else
                out += execute(ws, inner, QString(), Mode::CmdText);
        } else {
            out += execute(ws, inner.left(blank), inner.mid(blank + 1), Mode::CmdText);
        }
        // Goes on behind the ">", so this loop does not scan the command's output again.
        i = close + 1;
    }
    --depth_;
    return out;
}

// The text being expanded, as a finished part no later pass can change and a tail the passes
// still work on. Passes over the whole text then cost only the tail.
struct Executor::Expansion {
    QString done;
    QString tail;
    // Counts passes in which a value with an open end held text back; key_pass_tail uses it to
    // stop values that feed on themselves.
    int stuck_passes = 0;
};

namespace {

// The first "<" an embedded pass would act on; "<br>" is copied as it is.
qsizetype first_open_command(const QString& s, qsizetype limit) {
    // In "a<br>b<use 1>" the "<" at 1 is passed over and 6 is returned. Without a hit before
    // limit, limit itself comes back, so callers can use the result as a cut.
    qsizetype i = s.indexOf(u'<');
    while (i >= 0 && i < limit) {
        if (QStringView(s).mid(i, 4) != u"<br>") return i;
        i = s.indexOf(u'<', i + 4);
    }
    return limit;
}

// Keys whose value has been through the whole expansion already: what brackets it still holds
// stay as they are, so a text that names itself is expanded once.
bool expanded_already(const QString& token) {
    static const QStringList texts{"[terms]",   "[header]",    "[footer]",    "[mycard]",
                                   "[myintro]", "[agentcard]", "[agentintro]"};
    for (const QString& t : texts)
        if (token.compare(t, Qt::CaseInsensitive) == 0) return true;
    // Compared without the closing bracket, so "[description2]" is covered as well.
    return token.startsWith(QLatin1String("[description"), Qt::CaseInsensitive);
}

} // namespace

QString Executor::key_pass(WorkState& ws, const QString& text) {
    Expansion x;
    x.tail = text;
    key_pass_tail(ws, x);
    return x.done + x.tail;
}

void Executor::key_pass_tail(WorkState& ws, Expansion& x) {
    // This is a reference to the tail itself. Text must be copied to done before the tail is cut,
    // and the rewritten tail is stored only after the loop.
    const QString& in = x.tail;
    if (!in.contains(u'[') && !in.contains(u'<')) {
        // The common case between two keys: plain words, final at once.
        x.done += in;
        x.tail.clear();
        return;
    }
    if (!in.contains(u']')) {
        // No token can close: nothing changes, and everything before an open "[" is final.
        const qsizetype open = in.lastIndexOf(u'[');
        // For "see <b [na" the "[" is at 7 but the "<" at 4, so "see " becomes final and "<b [na"
        // waits for more.
        const qsizetype keep = first_open_command(in, open < 0 ? in.size() : open);
        if (keep > 0) {
            x.done += QStringView(in).left(keep);
            x.tail.remove(0, keep);
        }
        return;
    }
    QString out;
    out.reserve(in.size() + 16);
    qsizetype stable = -1; // output position before which a new pass changes nothing
    qsizetype token = -1;  // start of the open token in `in`
    bool changed_dirty = false;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c == u'[') {
            // "[a [name]" copies "[a " and starts again at the second bracket, so a stray "[" does
            // not spoil the key behind it.
            if (token >= 0)
                out += QStringView(in).mid(token, i - token); // restarted: the old part stays
            token = i;
            continue;
        }
        if (token < 0) {
            out += c;
            continue;
        }
        // Characters of an open token are not copied yet; the whole token is written when its "]"
        // arrives.
        if (c != u']') continue;
        QString t = in.mid(token, i - token + 1);
        const QString incoming = t;
        keys_.substitute_key(ws, t);
        // Works on what substitute_key has left in t, so both get their turn in one pass.
        vars_.substitute_variable(ws, t);
        if (!changed_dirty && t != incoming && t.contains(u'[') && !expanded_already(incoming)) {
            // A value that holds a bracket may form a token with what follows on the next pass.
            changed_dirty = true;
            // The length before the value is added, so the value stays in the tail. If "[k]" in "x
            // [k] y" gives "[n", "x " becomes final and "[n y" is scanned again. Only the first
            // such value matters, since all that follows it is held back too.
            stable = out.size();
        }
        out += t;
        token = -1;
    }
    // An unclosed token stays in the tail, where later characters may complete it. One of these
    // branches sets stable whenever the loop has not.
    if (token >= 0) {
        if (!changed_dirty) stable = out.size();
        out += QStringView(in).mid(token);
    } else if (!changed_dirty) {
        stable = out.size();
    }
    // Without this a value that keeps producing itself would never become final. The ninth such
    // pass gives up and accepts the output as it is.
    if (changed_dirty && ++x.stuck_passes > 8) stable = out.size(); // values that keep changing
    // The embedded pass may still act on a "<": keep it in the tail.
    const qsizetype cut = first_open_command(out, stable);
    x.done += QStringView(out).left(cut);
    x.tail = out.mid(cut);
    if (cut > 0 && !changed_dirty) x.stuck_passes = 0;
}

void Executor::embedded_pass_tail(WorkState& ws, Expansion& x) {
    // Only the tail is scanned, so commands in the finished part do not run again. The output
    // stays in the tail, where the next key pass replaces the keys it holds.
    x.tail = embedded_commands(ws, x.tail);
}

QString Executor::CVM(WorkState& ws, const QString& input) {
    QString text = input;
    if (html_template_mode) {
        QString t;
        t.reserve(text.size());
        // "a\r\nb" gives one break. "a\n\rb", the order the Executor itself writes, gives two,
        // since the LF comes before the CR.
        bool cr_since_lf = false;
        for (const QChar c : text) {
            if (c == u'\r') {
                t += QStringLiteral("<br>");
                cr_since_lf = true;
            } else if (c == u'\n') {
                // The LF of a CR LF pair is already a break.
                if (!cr_since_lf) t += QStringLiteral("<br>");
                cr_since_lf = false;
            } else {
                t += c;
            }
        }
        text = t;
    }
    // Commands between "<" and ">" are not run on this way out.
    if (!text.contains(u'[')) return text;
    // One pass over the whole text comes first, so keys inside a command's argument are filled
    // before the command runs.
    text = key_pass(ws, text);

    Expansion x;
    bool capture = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        x.tail += c;
        bool ended = false;
        if (c == u'<') {
            // Between "<" and ">" blanks do not start a key pass, so a command is collected whole
            // before it runs.
            capture = true;
        } else if (c == u'>' && capture) {
            capture = false;
            ended = true;
        }
        // The key pass waits for the end of a word, since a token may still be open before that.
        // What a command puts out at its ">" is therefore searched for keys at the next blank or
        // line end.
        if (!capture && (c == u' ' || c == u'\n' || i == n - 2)) key_pass_tail(ws, x);
        if (ended) embedded_pass_tail(ws, x);
    }
    // What is still in the tail, such as an unclosed token, is returned as text.
    return x.done + x.tail;
}

} // namespace orv
