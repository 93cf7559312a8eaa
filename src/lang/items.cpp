#include "lang/items.h"

#include <QFileInfo>

namespace orv {
namespace {

QString chop_spaces(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    s.truncate(n);
    return s;
}

// Comma text counts every control character and the blank as white space.
bool is_white(QChar c) {
    return c.unicode() <= 0x20;
}

} // namespace

Items::Items(Core& core) : core_(core) {}

QString Items::shared_catalogue() const {
    QString dir = core_.settings.item_path;
    if (dir.isEmpty()) return {};
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir + QStringLiteral("items.ovc");
}

QString Items::catalogue_path() const {
    const QString shared = shared_catalogue();
    if (!shared.isEmpty() && QFileInfo(shared).isFile()) return shared;
    return core_.home.file(QStringLiteral("data/items.ovc"));
}

bool Items::load_catalogue() {
    const QString shared = shared_catalogue();
    const QString path = catalogue_path();
    if (!shared.isEmpty() && path != shared && core_.settings.support_popupmsgs)
        core_.ui->show_message(
            UiPort::Box::Warning,
            QStringLiteral("Warning - Could not connect to enterprise directory [") + shared +
                QStringLiteral("], useing local data."));
    itemlist_.clear();
    by_code_.clear();
    const bool ok = read_lines(path, itemlist_);
    if (!ok) itemlist_.clear();
    by_code_.reserve(itemlist_.size() / 2);
    for (qsizetype i = 0; i < itemlist_.size(); i += 4) {
        const QString code = itemlist_[i].toLower();
        const int item = int(i / 4);
        // Item order decides, whichever form matched: only the first claim of a key counts.
        if (!by_code_.contains(code)) by_code_.insert(code, item);
        QString spaceless = code;
        spaceless.remove(u' ');
        if (!by_code_.contains(spaceless)) by_code_.insert(spaceless, item);
    }
    return ok;
}

bool Items::load_item(const QString& code) {
    WorkState& ws = core_.ws;
    const QString key = chop_spaces(code).toLower();
    if (key.isEmpty()) {
        ws.item_price.clear();
        ws.item_url.clear();
        ws.item_descript.clear();
        ws.item_qty = QStringLiteral("1");
        return true;
    }
    const auto it = by_code_.constFind(key);
    if (it == by_code_.constEnd()) return false;
    const qsizetype base = qsizetype(*it) * 4;
    ws.item_price = itemlist_.value(base + 1);
    ws.item_url = itemlist_.value(base + 2);
    ws.item_descript = itemlist_.value(base + 3);
    ws.item_qty = QStringLiteral("1");
    return true;
}

int Items::used_position() const {
    const QStringList& l = core_.ws.useitem_list;
    for (qsizetype i = 0; i < l.size(); ++i)
        if (l[i].compare(core_.ws.use_item, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QString Items::item_field(const QString& name, bool template_mode) {
    const WorkState& ws = core_.ws;
    if (ws.use_item.isEmpty()) {
        if (!template_mode)
            report_problem(core_.ws.errors, QStringLiteral("lookup"),
                           QStringLiteral("no item set before looking up [") + name + u']');
        return {};
    }
    const int pos = used_position();
    auto override_or = [pos](const QStringList& list, const QString& value) {
        const QString o = list.value(pos);
        return o.isEmpty() ? value : o;
    };
    const QString field = name.toLower();
    if (field == QLatin1String("price")) return override_or(ws.useprice_list, ws.item_price);
    if (field == QLatin1String("delivery"))
        return override_or(ws.usedel_list,
                           ws.item_delivery.isEmpty() ? core_.settings.item_del : ws.item_delivery);
    if (field == QLatin1String("qty")) return override_or(ws.useqty_list, ws.item_qty);
    if (field == QLatin1String("url"))
        return ws.item_url.isEmpty() && core_.settings.item_usealturl ? core_.settings.item_alturl
                                                                      : ws.item_url;
    if (field == QLatin1String("descript"))
        return from_comma_text(ws.item_descript).join(QStringLiteral("\r\n"));
    return {};
}

void Items::use(const QString& arg) {
    WorkState& ws = core_.ws;
    const QString code = chop_spaces(arg);
    ws.use_item = load_item(code) ? code.toUpper() : QString();
    ws.useitem_list << ws.use_item.toLower();
    ws.useprice_list << QString();
    ws.usedel_list << QString();
    ws.useqty_list << QString();
    if (ws.use_item.isEmpty())
        report_problem(ws.errors, QStringLiteral("command"),
                       QStringLiteral("bad or missing product name [") + arg + u']');
}

bool Items::set_override(QStringList& list, const QString& value, int& position) {
    if (core_.ws.use_item.isEmpty()) return true;
    position = used_position();
    if (position < 0 || position >= list.size()) return false;
    list[position] = value;
    return true;
}

void Items::newprice(const QString& arg) {
    WorkState& ws = core_.ws;
    if (ws.item_price.isEmpty()) {
        report_problem(ws.errors, QStringLiteral("command"),
                       QStringLiteral("no item defined, price cannot be set [") + arg + u']');
        return;
    }
    QString price = chop_spaces(arg);
    if (!price.startsWith(u'$')) price.prepend(u'$');
    ws.item_price = price;
    int pos = -1;
    if (!set_override(ws.useprice_list, price, pos)) {
        core_.ui->show_message(UiPort::Box::Error,
                               QStringLiteral("Gobal Error, Invalid price_idx index [") +
                                   QString::number(pos) + QStringLiteral("] "));
        core_.warn(QStringLiteral("Data error [IPX]"));
    }
}

void Items::newdelivery(const QString& arg) {
    WorkState& ws = core_.ws;
    ws.item_delivery = chop_spaces(arg);
    int pos = -1;
    if (!set_override(ws.usedel_list, ws.item_delivery, pos)) {
        const QString p = QString::number(pos);
        core_.ui->show_message(UiPort::Box::Error,
                               QStringLiteral("Data Error: Invalid delivery index [") + p +
                                   QStringLiteral("] [GPE1]"));
        core_.warn(QStringLiteral("Error: Data error (invalid del_idx of [") + p +
                   QStringLiteral("]) [GPE1]"));
    }
}

void Items::newqty(const QString& arg) {
    WorkState& ws = core_.ws;
    ws.item_qty = chop_spaces(arg);
    int pos = -1;
    if (!set_override(ws.useqty_list, ws.item_qty, pos)) {
        const QString p = QString::number(pos);
        core_.ui->show_message(UiPort::Box::Error,
                               QStringLiteral("Data Error: Invalid qty. index [") + p +
                                   QStringLiteral("] [GPE2]"));
        core_.warn(QStringLiteral("Error: Data error (invalid price_idx of [") + p +
                   QStringLiteral("]) [GPE2]"));
    }
}

QStringList Items::from_comma_text(const QString& text) {
    // Quoted entries keep blanks and commas (a doubled quote is one quote); bare entries end at
    // a comma or a blank, as the catalogue's writers have always produced them.
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && is_white(text[i]))
        ++i;
    while (i < n) {
        QString entry;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        entry += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !is_white(text[i]) && text[i] != u',')
                ++i;
            entry = text.mid(start, i - start);
        }
        out << entry;
        while (i < n && is_white(text[i]))
            ++i;
        if (i < n && text[i] == u',') {
            if (i + 1 == n) out << QString(); // a final comma closes an empty last line
            ++i;
            while (i < n && is_white(text[i]))
                ++i;
        }
    }
    return out;
}

QString Items::to_comma_text(const QStringList& lines) {
    if (lines.size() == 1 && lines[0].isEmpty()) return QStringLiteral("\"\"");
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        bool quote = false;
        for (QChar c : line)
            if (is_white(c) || c == u'"' || c == u',') quote = true;
        if (!quote) {
            out << line;
            continue;
        }
        QString q = line;
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        out << u'"' + q + u'"';
    }
    return out.join(u',');
}

} // namespace orv
