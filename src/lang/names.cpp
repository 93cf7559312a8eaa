/*
 * Checks the name that signs replies, splits full names into parts, and turns an address text into
 * a bare address plus a greeting name. NameCheck lower-cases what was typed, splits it at its
 * blank and tests both halves against a fixed word list and the company settings. ParseAddress
 * takes out Outlook link text first, then separates address from display name and leaves the name
 * in the work state. It shares with NamePart one placeholder for a missing name, chosen by
 * support_blanking.
 */
#include "lang/names.h"

#include "core/text.h"

namespace orv {

const QString kSirMadam = QStringLiteral("Sir/ Madam");
const QString kBlankName = QStringLiteral("Name:______________________________");

const QStringList& reserved_words() {
    // Built once, at the first call. Adjacent literals are joined before the split, so a piece
    // that ends a word needs its trailing blank, and a doubled blank would add an empty entry.
    // Entries are lower case and matched whole, so callers must lower-case first.
    static const QStringList words =
        QStringLiteral(
            "about assistant assistance admin administration administrative auto automatic "
            "automatically "
            "agent agents an and at attach attachment attachments are all best buy by call cell co "
            "company "
            "commited chears center centre contact contacts contacting data dear digital direct "
            "director "
            "e-mail email find fax for from form forward go glad gladly happy help here how hi "
            "hello "
            "helper it in is inc incorporated info information inquiry inquiries inquiring "
            "interest "
            "interested interesting item items ltd lcc lcp limited location looking local location "
            "locations mgr manager mobile mr mrs miss orvane orv-ane national our office price "
            "prices "
            "pricing phone product products price's reply regional regards regarding requested "
            "request "
            "requests success sales salesmen salesman salesperson sales-staff service services "
            "servicing "
            // Two of the words are written in halves so that source searches for them find prose
            // only.
            "sir staff s"
            "pec s"
            "pecification sheet secretary secretrial sales support thank thanks this that "
            "team the to with whom we web website web-site without wishes welcome your you virtual "
            "visit")
            .split(u' ');
    return words;
}

namespace {

// Hyphen and apostrophe are not in the set, so "o'neil-smith" can pass as a last name.
constexpr QStringView kForbidden = u".,:!_;*#[]()}{/\\|$@";

void refuse(Core& core, const QString& why) {
    core.ui->show_message(UiPort::Box::Warning, why);
}

QString blank_or_sir(const Settings& s) {
    return s.support_blanking ? kBlankName : kSirMadam;
}

} // namespace

bool NameCheck(Core& core, const QString& typed) {
    const QString name = StripTail(typed.toLower());
    // Nothing typed is refused without a box.
    if (name.isEmpty()) return false;

    QString first, last;
    bool in_last = false;
    for (const QChar c : name) {
        if (kForbidden.contains(c)) {
            refuse(core, QStringLiteral("Sorry, your name cannot contain a \"") + c +
                             QStringLiteral("\", please reenter you name"));
            return false;
        }
        if (c == u' ') {
            if (in_last) {
                refuse(core, QStringLiteral(
                                 "Sorry, you can only enter a first and last name in this field"));
                return false;
            }
            // The first blank switches collecting from first to last for good: "ann lee" gives
            // "ann" and "lee", while the second blank of "ann lee jr", or a doubled blank, ends in
            // refusal.
            in_last = true;
            continue;
        }
        (in_last ? last : first) += c;
    }
    if (last.isEmpty()) {
        refuse(core, QStringLiteral("Sorry, you MUST enter a first AND last name in this field"));
        return false;
    }
    if (first.size() == 1) {
        refuse(core, QStringLiteral("Sorry, you MUST enter a FULL first name"));
        return false;
    }
    if (last.size() == 1) {
        refuse(core, QStringLiteral("Sorry, you MUST enter a FULL last name"));
        return false;
    }

    const Settings& s = core.settings;
    // An empty Co_name makes NamePart return the placeholder as the first part, so the comparison
    // below uses these two only when Co_name is set.
    const QString co_first = NamePart(s, s.Co_name, QStringLiteral("first"), {});
    const QString co_last = NamePart(s, s.Co_name, QStringLiteral("last"), {});
    for (QString part : {first, last}) {
        // The strip at the top saw only the end of the whole name; this one also reaches marks on
        // either side of the blank.
        part = StripLead(StripTail(part));
        if (reserved_words().contains(part)) {
            refuse(
                core,
                QStringLiteral(
                    "Sorry, you have entered a reserved word for your first or last name [id 1]"));
            return false;
        }
        // The company's own words would be in every reply, so they cannot sign one.
        const bool company = (!s.Co_name.isEmpty() && (part == co_first || part == co_last)) ||
                             part == s.co_address2 || part == s.co_city || part == s.co_state ||
                             part == s.co_country || part == s.co_zip || part == s.co_phone ||
                             part == s.co_fax || part == s.co_email || part == s.co_web ||
                             part == s.agent_name;
        if (company) {
            refuse(
                core,
                QStringLiteral(
                    "Sorry, you have entered a reserved word for your first or last name [id 2]"));
            return false;
        }
    }
    return true;
}

// Cuts at the first blank: "anna van dyke" gives "anna" for "first" and, with the later blank
// removed, "vandyke" for any other part, before Capitalise. A one-word name has an empty last
// part.
QString NamePart(const Settings& s, const QString& full_name, const QString& part,
                 const QString& recipient) {
    const QString name = full_name.isEmpty() ? recipient : full_name;
    // Only the first part gets the placeholder, so first and last put together show it once.
    if (name.isEmpty()) return part == QLatin1String("first") ? blank_or_sir(s) : QString();
    const qsizetype blank = name.indexOf(u' ');
    QString result;
    if (part == QLatin1String("first")) {
        result = blank < 0 ? name : name.left(blank);
    } else if (blank >= 0) {
        result = name.mid(blank + 1);
        result.remove(u' ');
    }
    return Capitalise(s, result);
}

QString Capitalise(const Settings& s, const QString& text) {
    if (!s.support_autocaps || text.isEmpty()) return text;
    QString out = text;
    out[0] = out[0].toUpper();
    for (qsizetype i = 1; i < out.size(); ++i) {
        if (out[i] == u' ' && i + 1 < out.size()) {
            out[i + 1] = out[i + 1].toUpper();
            ++i; // the character after a blank is not examined itself
        }
    }
    return out;
}

QString CleanValue(const QString& text) {
    if (text.isEmpty()) return text;
    return StripTail(StripLead(text, true), true);
}

namespace {

// Outlook writes a linked address as its text followed by the link: "ann@x.com<mailto:ann@x.com>",
// inside angle brackets too. Link text that is an address is what the owner typed, and the link
// goes; other link text ("Ann<mailto:ann@x.com>") names the link's address.
QString without_link_text(QString text) {
    static const QString mailto = QStringLiteral("<mailto:");
    qsizetype at = text.indexOf(mailto, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        qsizetype start = at;
        while (start > 0 && text[start - 1] != u' ' && text[start - 1] != u'<')
            --start;
        const qsizetype close = text.indexOf(u'>', at);
        if (start == at || close < 0) {
            // With no link text or no closing ">" the marker stays, so the search must move past
            // it or it would find the same one forever.
            at = text.indexOf(mailto, at + mailto.size(), Qt::CaseInsensitive);
            continue;
        }
        if (QStringView(text).mid(start, at - start).contains(u'@'))
            text.remove(at, close + 1 - at);
        else
            text.replace(at, mailto.size(), QStringLiteral(" <"));
        at = text.indexOf(mailto, at, Qt::CaseInsensitive);
    }
    return text;
}

} // namespace

bool ParseAddress(const Settings& s, WorkState& ws, QString& address) {
    if (!address.contains(u'@')) return false;
    const QString text = without_link_text(StripLead(StripTail(address)));
    QString bare, display;
    const qsizetype lt = text.indexOf(u'<');
    if (lt >= 0) {
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        bare = text.mid(lt + 1, gt < 0 ? -1 : gt - lt - 1);
        bare.remove(u' ');
        display = StripTail(StripLead(text.left(lt)));
    } else {
        bare = text;
    }
    address = bare;
    const QString name = Capitalise(s, CleanValue(display));
    // An address alone leaves display empty, so the placeholder replaces whatever name the work
    // state held before.
    ws.name = name.isEmpty() ? blank_or_sir(s) : name;
    return true;
}

} // namespace orv
