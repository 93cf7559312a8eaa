/*
 * Replaces bracketed keys in message and template text with settings, recipient details, system
 * texts and item fields. The two expand methods cut the text into tokens and pass each closed one
 * to substitute_key and then to the variables; text outside a token is copied as it is.
 * substitute_key runs one token through a fixed series of tests, each of which sees what the
 * former left, so their order is part of the result. System texts and descriptions can hold keys
 * themselves and go back through the expander, with bits in expanding_ stopping a text from
 * entering itself. In template mode a numbered key first makes its used item the current one in
 * the WorkState, and the later item tests read from there.
 */
#include "lang/keys.h"

#include "core/clock.h"
#include "lang/names.h"

#include <array>

namespace orv {
namespace {

using L1 = QLatin1StringView;

// The keys tested one after another before the item keys; a value found for one is still tested
// by the rows after it.
// clang-format off
enum Row : int {
    // kRowKeys is indexed by these values, so both must keep the same order. The rows from Terms
    // on must stay last, because kTextNames and text_bit count from Terms.
    CoName, CoAddr1, CoAddr2, CoCity, CoState, CoCountry, CoZip, CoPhone, CoFax, CoEmail, CoWebsite,
    Date, Time, Me, Nickname, MyFirstNm, FirstNm, LastNm, Agent, Homepage, Infopage, Fwdto,
    Title, Company, Address1, Address2, City, State, Zip, Country,
    Terms, Header, Footer, MyCard, MyIntro, AgentCard, AgentIntro,
    RowCount
};
// clang-format on

constexpr std::array<L1, RowCount> kRowKeys = {
    L1("[co_name]"),    L1("[co_addr1]"),   L1("[co_addr2]"), L1("[co_city]"), L1("[co_state]"),
    L1("[co_country]"), L1("[co_zip]"),     L1("[co_phone]"), L1("[co_fax]"),  L1("[co_email]"),
    L1("[co_website]"), L1("[date]"),       L1("[time]"),     L1("[me]"),      L1("[nickname]"),
    L1("[myfirstnm]"),  L1("[firstnm]"),    L1("[lastnm]"),   L1("[agent]"),   L1("[homepage]"),
    L1("[infopage]"),   L1("[fwdto]"),      L1("[title]"),    L1("[company]"), L1("[address1]"),
    L1("[address2]"),   L1("[city]"),       L1("[state]"),    L1("[zip]"),     L1("[country]"),
    L1("[terms]"),      L1("[header]"),     L1("[footer]"),   L1("[mycard]"),  L1("[myintro]"),
    L1("[agentcard]"),  L1("[agentintro]"),
};

// System texts by row, from Terms on.
constexpr std::array<L1, RowCount - Terms> kTextNames = {
    L1("terms"),   L1("header"),    L1("footer"),     L1("mycard"),
    L1("myintro"), L1("agentcard"), L1("agentintro"),
};

// One bit per text that can hold keys of its own; the description comes after the system texts.
constexpr unsigned text_bit(int row) {
    // Terms gives bit 0 and AgentIntro bit 6. The row must not lie before Terms, since the shift
    // would be negative; substitute_key checks that first.
    return 1u << (row - Terms);
}
// Seven text rows use bits 0 to 6, so this is bit 7.
constexpr unsigned kDescriptionBit = 1u << (RowCount - Terms);

// A form line for a recipient detail the CmdMsg did not give.
QString blank_for(int row) {
    const auto line = [](const char* label, int underscores) {
        return QString::fromLatin1(label) + QString(underscores, u'_');
    };
    switch (row) {
    case FirstNm:
        return line("First Name:", 30);
    case LastNm:
        return line("Last Name:", 30);
    case Title:
        return line("Title:", 30);
    case Company:
        return line("Company:", 30);
    case Address1:
        return line("Address1:", 30);
    case Address2:
        return line("Address2:", 30);
    case City:
        return line("City:", 30);
    case State:
        return line("State/ Prov.:", 30);
    case Zip:
        return line("Zip/ Postal Code:", 22);
    case Country:
        return line("Country:", 22);
    // Rows without a label, such as the company's own details or the date, stay empty even with
    // blanking on.
    default:
        return QString();
    }
}

bool is_key(const QString& token, L1 key) {
    // The whole token must match, brackets included, in any case: "[Date]" is the date key,
    // "[date1]" is not.
    return token.size() == key.size() && token.compare(key, Qt::CaseInsensitive) == 0;
}

bool begins(const QString& token, L1 prefix) {
    // The prefixes carry no closing bracket, so "[price" covers both "[price]" and "[price_2]".
    return token.startsWith(prefix, Qt::CaseInsensitive);
}

// A used-item number as written in a token: decimal digits only, so no sign, blank or overflow.
int item_number(QStringView digits) {
    // Six digits give at most 999999, which fits an int, so the sum below cannot overflow.
    if (digits.isEmpty() || digits.size() > 6) return -1;
    int n = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// Clears a mark on every way out, a throwing counter or store included.
class Mark {
public:
    // The destructor clears the bit without regard to its earlier state, so a Mark may only be
    // made while the bit is clear. substitute_key tests it before each call of expand_marked.
    Mark(unsigned& bits, unsigned bit) : bits_(bits), bit_(bit) { bits_ |= bit_; }
    ~Mark() { bits_ &= ~bit_; }
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;

private:
    unsigned& bits_;
    unsigned bit_;
};

class TemplateMode {
public:
    // The former value is put back rather than false, so a template line expanded inside another
    // leaves the mode on for the outer one.
    explicit TemplateMode(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~TemplateMode() { flag_ = was_; }
    TemplateMode(const TemplateMode&) = delete;
    TemplateMode& operator=(const TemplateMode&) = delete;

private:
    bool& flag_;
    bool was_;
};

} // namespace

Keys::Keys(Core& core, TextStore& texts, ItemStore& items, Variables& vars, TextExpander& expander,
           CounterStore& counter)
    : core_(core), texts_(texts), items_(items), vars_(vars), expander_(expander),
      counter_(counter) {}

QString Keys::expand_marked(WorkState& ws, unsigned bit, const QString& raw) {
    // The mark lasts until CVM has returned, so a key met anywhere inside this expansion sees the
    // bit.
    const Mark mark(expanding_, bit);
    return expander_.CVM(ws, raw);
}

QString Keys::row_value(const WorkState& ws, int row) {
    const Settings& s = core_.settings;
    switch (row) {
    case CoName:
        return s.Co_name;
    case CoAddr1:
        return s.co_address1;
    case CoAddr2:
        return s.co_address2;
    case CoCity:
        return s.co_city;
    case CoState:
        return s.co_state;
    case CoCountry:
        return s.co_country;
    case CoZip:
        return s.co_zip;
    case CoPhone:
        return s.co_phone;
    case CoFax:
        return s.co_fax;
    case CoEmail:
        return s.co_email;
    case CoWebsite:
        return s.co_web;
    case Date:
        // The clock is asked anew for each key, so two time keys in one text can differ.
        return clock::date_now();
    case Time:
        return clock::time_now();
    case Me:
        return s.me_name;
    case Nickname:
        return s.me_nick;
    case MyFirstNm:
        return NamePart(s, s.me_name, QStringLiteral("first"), ws.name);
    case FirstNm:
        return NamePart(s, ws.name, QStringLiteral("first"), ws.name);
    case LastNm:
        return NamePart(s, ws.name, QStringLiteral("last"), ws.name);
    case Agent:
        return s.agent_name;
    case Homepage:
        return s.me_homepage;
    case Infopage:
        return s.me_infopage;
    case Fwdto:
        return s.me_fwd;
    case Title:
        return ws.title;
    case Company:
        return ws.company;
    case Address1:
        return ws.address1;
    case Address2:
        return ws.address2;
    case City:
        return ws.city;
    case State:
        return ws.state;
    case Zip:
        return ws.zip;
    case Country:
        return ws.country;
    // The rows from Terms on do not come here; substitute_key takes them from the text store.
    default:
        return QString();
    }
}

bool Keys::has_used_item(const WorkState& ws) {
    // The index counts from 0, and -1 stands for no item. It can outlive the key that set it, so
    // it is checked against the list before each use.
    return ws.used_item_index >= 0 && ws.used_item_index < ws.useitem_list.size();
}

bool Keys::passes_number_test(const WorkState& ws, const QString& token) {
    const qsizetype us = token.indexOf(u'_');
    if (us < 0) return false;
    // For "[price_12]" the size is 10 and the underscore is at 6, so 10 - 6 - 2 = 2 characters are
    // taken from 7 on: "12". The 2 stands for the underscore and the closing bracket. qMax keeps
    // the length from going negative when the underscore is the last character.
    const int n =
        item_number(QStringView(token).mid(us + 1, qMax<qsizetype>(0, token.size() - us - 2)));
    // Item numbers count from 1; 0 names no item.
    return n >= 1 && n <= ws.useitem_list.size();
}

bool Keys::substitute_key(WorkState& ws, QString& token) {
    // Kept because the token is rewritten on the way: the delivery test and the return value need
    // the key as it came in.
    const QString incoming = token;
    const Settings& s = core_.settings;

    for (int row = 0; row < RowCount; ++row) {
        // The loop goes on after a hit. A title of "[company]" therefore ends as the company,
        // while a company of "[title]" stays as it is, because that row has already passed.
        if (!is_key(token, kRowKeys[size_t(row)])) continue;
        if (row >= Terms) {
            // A text that names itself, directly or through another, is expanded once: the key
            // inside it is dropped, so no later pass over the text can expand it again.
            if (expanding_ & text_bit(row)) {
                token.clear();
                continue;
            }
            // The row's distance from Terms picks the name: Footer is 2 rows on and gives
            // "footer".
            token = expand_marked(ws, text_bit(row),
                                  texts_.system_text(kTextNames[size_t(row - Terms)]));
            continue;
        }
        QString value = row_value(ws, row);
        // Only an empty value is replaced, and only with blanking on; otherwise the key simply
        // vanishes from the text.
        if (value.isEmpty() && s.support_blanking) value = blank_for(row);
        token = value;
    }

    if (template_mode) {
        // "[item_" does not match "[itemurl_1]", since the underscore is part of the prefix, so at
        // most one selector fits a token.
        static constexpr L1 kSelectors[] = {L1("[item_"),  L1("[description_"), L1("[itemurl_"),
                                            L1("[price_"), L1("[qty_"),         L1("[delivery_")};
        for (const L1 sel : kSelectors) {
            if (!begins(token, sel)) continue;
            const QChar d = token.size() > sel.size() ? token[sel.size()] : QChar();
            // A selector without a digit picks no item, as one past the used items does.
            ws.used_item_index = (d >= u'0' && d <= u'9') ? d.unicode() - u'0' - 1 : -1;
            break;
        }
        // This runs for every key in a template, numbered or not, so a plain "[price]" speaks of
        // the item the last numbered key chose. With no item the code is empty, and load_item then
        // clears the fields so that nothing of an earlier item shows through.
        const QString code = has_used_item(ws) ? ws.useitem_list[ws.used_item_index] : QString();
        ws.use_item = code.toUpper();
        items_.load_item(ws, code);
    }

    // The URL key shares the first letters, so it is kept out here and handled further down.
    if (begins(token, L1("[item")) && !begins(token, L1("[itemu"))) {
        if (!template_mode) {
            token = ws.use_item;
        } else if (!ws.useitem_list.isEmpty()) {
            // With an empty used list this branch is skipped, and a numbered item key stays in the
            // text as written.
            QString code = has_used_item(ws) ? ws.use_item.toUpper() : QString();
            items_.load_item(ws, code);
            // Underscores turn into blanks for display only, after the lookup has been made with
            // the real code.
            code.replace(u'_', u' ');
            token = code;
        }
    }

    // Still reached by "[item]" in a template without used items. use_item was emptied above, so
    // the key disappears.
    if (is_key(token, L1("[item]"))) token = ws.use_item.toUpper();

    if (token == L1("[counter]")) token = counter_.GCV(ws);

    // The stored description is decoded by item_field first and then expanded, as it may hold keys
    // of its own.
    if (begins(token, L1("[description"))) {
        if (expanding_ & kDescriptionBit)
            token.clear(); // a description that names itself
        else
            token = expand_marked(ws, kDescriptionBit,
                                  items_.item_field(ws, QStringLiteral("descript"), template_mode));
    }

    if (begins(token, L1("[itemurl"))) {
        // With two used items, "[itemurl_2]" gives a URL and "[itemurl_3]" the blankURL setting.
        if (is_key(token, L1("[itemurl]")) || passes_number_test(ws, token))
            token = items_.item_field(ws, QStringLiteral("url"), template_mode);
        else
            token = s.blankURL;
    }

    if (begins(token, L1("[delivery"))) {
        // In a template only a numbered delivery key has an item to speak of.
        if (template_mode && !passes_number_test(ws, incoming))
            token.clear();
        else
            token = items_.item_field(ws, QStringLiteral("delivery"), template_mode);
    }

    // No number is read here or for the quantity: in a template the selector block has already
    // made the numbered item current.
    if (begins(token, L1("[price")))
        token = items_.item_field(ws, QStringLiteral("price"), template_mode);
    if (begins(token, L1("[qty")))
        token = items_.item_field(ws, QStringLiteral("qty"), template_mode);

    // A key whose value is the same text as the key counts as not replaced.
    return token != incoming;
}

void Keys::substitute_both(WorkState& ws, QString& token) {
    // The keys go first, so the variables see the value that a key has left, not only the token as
    // typed.
    substitute_key(ws, token);
    vars_.substitute_variable(ws, token);
}

QString Keys::expand_keys(WorkState& ws, const QString& text) {
    // Text without an opening bracket cannot hold a key and is returned unchanged.
    if (!text.contains(u'[')) return text;
    QString out;
    out.reserve(text.size());
    QString token;
    bool open = false;
    for (const QChar c : text) {
        if (c == u'[') {
            // A second "[" starts afresh; what the first had gathered stays in the text.
            if (open) out += token;
            token = c;
            open = true;
        } else if (!open) {
            out += c;
        } else {
            token += c;
            if (c == u']') {
                substitute_both(ws, token);
                // The result goes straight to the output and is not scanned again by this loop, so
                // brackets in a value cannot start a new token here.
                out += token;
                open = false;
            }
        }
    }
    // A bracket still open at the end was no key, so what it gathered is put back.
    if (open) out += token;
    return out;
}

QString Keys::expand_template_keys(WorkState& ws, const QString& line) {
    QString out;
    out.reserve(line.size());
    QString token;
    bool open = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        // Of two opening brackets in a row only the second starts a key: "[[me]" gives "["
        // followed by the name.
        if (c == u'[' && (i + 1 >= n || line[i + 1] != u'[')) {
            if (open) out += token;
            token = c;
            open = true;
        } else if (!open) {
            out += c;
        } else if (c == u' ') {
            // Unlike in expand_keys, a blank ends the token here, so "[see below]" stays plain
            // text and is not offered as a key.
            out += token;
            out += c;
            open = false;
        } else if (c == u']' && (i == 0 || line[i - 1] != u']')) {
            token += c;
            {
                // The mode is on for this one token, including any text expanded inside it, and is
                // back to its former value before the next character is read.
                const TemplateMode on(template_mode);
                substitute_both(ws, token);
            }
            out += token;
            open = false;
        } else {
            token += c;
        }
    }
    if (open) out += token;
    return out;
}

const QStringList& Keys::key_panel_entries() {
    // Built once, at the first call, so the returned reference stays valid. The list is separate
    // from kRowKeys: a key added there shows up here only if it is entered here too.
    static const QStringList entries = {
        "[firstnm]",     "[lastnm]",    "[title]",      "[company]",  "[address1]", "[address2]",
        "[city]",        "[state]",     "[zip]",        "[country]",  "[item]",     "[qty]",
        "[description]", "[itemurl]",   "[price]",      "[delivery]", "[terms]",    "[date]",
        "[time]",        "[me]",        "[myfirstnm]",  "[nickname]", "[mycard]",   "[myintro]",
        "[agent]",       "[agentcard]", "[agentintro]", "[homepage]", "[infopage]", "[fwdto]",
        "[counter]",     "[co_name]",   "[co_addr1]",   "[co_addr2]", "[co_city]",  "[co_state]",
        "[co_country]",  "[co_zip]",    "[co_phone]",   "[co_fax]",   "[co_email]", "[co_website]",
    };
    return entries;
}

const QStringList& Keys::command_panel_entries() {
    // These names stand in angle brackets, which the two expand methods above do not look for, so
    // they pass through them as plain text.
    static const QStringList entries = {
        "<firstnm>",  "<lastnm>",   "<item>",    "<description>", "<newprice>",  "<newdelivery>",
        "<newqty>",   "<terms>",    "<date>",    "<time>",        "<me>",        "<myfirstnm>",
        "<nickname>", "<mycard>",   "<myintro>", "<agent>",       "<agentcard>", "<agentintro>",
        "<homepage>", "<infopage>", "<fwdto>",   "<msgid>",       "<mycmds>",    "<keys>",
    };
    return entries;
}

} // namespace orv
