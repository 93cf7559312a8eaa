#include "lang/system_texts.h"

#include "lang/labels.h"

#include <QDir>

namespace orv {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct DefaultText {
    const char* name;
    const char* text; // lines joined with CR LF; "\n\r" inside a line is part of that line
};

// In the order the texts are read. agentintro's address is added when the text is made.
constexpr DefaultText kDefaults[] = {
    {"attachment", "For your reference please find [filenm] attached."},
    {"quote", "\r\n[item]\r\n[qty]\r\n[description]\r\nPrice is: [price] USD\r\n"
              "Full specifications at: [itemurl]"},
    {"terms", "\r\nTerms of sales are:\r\nAll prices in US dollars\r\nShipping and taxes extra\r\n"
              "FOB my location\r\nNet 30 OAC"},
    {"no_price", "Sorry, I do not have a price on hand for [item], I will get you a price as soon "
                 "as possible."},
    {"URL", "Here`s a web site with more information: [URL]"},
    {"header", "Thank you for your inquiry."},
    {"footer", "More information can be found at [homepage].\r\nIf you have any questions please "
               "feel free to contact me during regular business hours.\r\n\r\n[mycard]"},
    {"mycard", "[me]\n\r[co_name]\n\rPhone [co_phone]\n\rFax [co_fax]\n\rWebsite [co_website]"},
    {"myintro", "Dear [firstnm],"},
    {"agentcard", "[agent]\n\rE-mail Agent for [me]"},
    {"agentintro", "Dear [firstnm],\n\rI`m [agent], [me]`s assistant. He asked that I forward the "
                   "following on to you, if you have any question please contact [myfirstnm] by "
                   "email at: "},
};

// The whole file as the text in memory: its last line end is not part of the text, and every
// other character, a "\n\r" inside a card line included, stays as written.
bool read_text(const QString& path, QString& out) {
    QString text;
    if (!read_text_file(path, text)) return false;
    if (text.endsWith(kCrLf))
        text.chop(2);
    else if (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    out = text;
    return true;
}

} // namespace

const QStringList& SystemTexts::system_text_names() {
    static const QStringList names = [] {
        QStringList l;
        for (const DefaultText& d : kDefaults)
            l << QLatin1String(d.name);
        return l;
    }();
    return names;
}

QString SystemTexts::system_file_name(const QString& name) {
    for (const QString& n : system_text_names())
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n + QStringLiteral(".txt");
    return {};
}

QString SystemTexts::default_text(const QString& name) const {
    for (const DefaultText& d : kDefaults) {
        if (name.compare(QLatin1String(d.name), Qt::CaseInsensitive) != 0) continue;
        QString text = QString::fromLatin1(d.text);
        if (name.compare(QLatin1String("agentintro"), Qt::CaseInsensitive) == 0)
            text += core_.settings.me_email + QStringLiteral(", or by phone: [co_phone].");
        return text;
    }
    return {};
}

void SystemTexts::write_default_texts(const QString& folder) {
    const QString dir = with_slash(core_.home.file(folder));
    if (!QDir().mkpath(dir)) throw FileError(dir, QStringLiteral("cannot create the folder"));
    for (const QString& name : system_text_names())
        write_text(dir + system_file_name(name), file_text(default_text(name)));
}

void SystemTexts::load_system_texts() {
    load_system_texts(Labels::task_folder(core_.settings));
}

void SystemTexts::load_system_texts(const QString& folder) {
    const QString dir = with_slash(core_.home.file(folder));
    // Loaded for every CmdMsg's Assistant: the files are replaced whole when they change, which
    // changes their folder.
    const FileStamp stamp = file_stamp(dir);
    if (stamp.exists && dir == texts_dir_ && stamp == texts_stamp_ && !texts_.isEmpty()) return;
    texts_dir_ = dir;
    texts_stamp_ = stamp;
    // A missing file stands for its default here only: writing the defaults out would replace
    // the owner's other texts of the shared folder.
    for (const QString& name : system_text_names()) {
        QString text;
        if (!read_text(dir + system_file_name(name), text)) text = default_text(name);
        texts_.insert(name.toLower(), text);
    }
    loaded_ = true;
}

QString SystemTexts::system_text(const QString& name) const {
    return texts_.value(name.toLower());
}

bool SystemTexts::set_system_text(const QString& name, const QString& text) {
    if (system_file_name(name).isEmpty()) return false;
    if (texts_.isEmpty()) load_system_texts();
    texts_.insert(name.toLower(), text);
    return true;
}

void SystemTexts::write_system_texts() {
    // Never write texts that were not loaded: empty files would replace the owner's.
    if (texts_.isEmpty()) load_system_texts();
    const QString dir = with_slash(core_.home.file(Labels::task_folder(core_.settings)));
    if (!QDir().mkpath(dir)) throw FileError(dir, QStringLiteral("cannot create the folder"));
    for (const QString& name : system_text_names())
        write_text(dir + system_file_name(name), file_text(texts_.value(name.toLower())));
}

void SystemTexts::write_shared_texts(const QString& dir) const {
    for (const char* name : {"attachment", "quote", "terms", "no_price", "URL"})
        write_text(dir + system_file_name(QLatin1String(name)),
                   file_text(texts_.value(QString::fromLatin1(name).toLower())));
}

} // namespace orv
