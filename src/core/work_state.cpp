/*
 * Translates the status and text-kind enums to their stored words and back, and handles the
 * per-message fields of WorkState. Each enum has one table that is searched in both directions, so
 * a word written out reads back as the same value.
 */
#include "core/work_state.h"

namespace orv {

namespace {

struct StatusWord {
    OutStatus status;
    const char* word;
};

// A status without a row here would be written as the empty word and read back as None. Changing a
// word makes entries already stored under the old one unreadable.
constexpr StatusWord kStatusWords[] = {
    {OutStatus::None, ""},
    {OutStatus::Send, "send"},
    {OutStatus::Hold, "hold"},
    {OutStatus::Release, "release"},
    {OutStatus::Delete, "delete"},
    {OutStatus::Ignored, "ignored"},
    {OutStatus::IgnoredSec, "ignored_sec"},
    {OutStatus::HoldNotice, "hold_notice"},
    {OutStatus::NoticeDelete, "notice_delete"},
    {OutStatus::HoldPreview, "hold_preview"},
    {OutStatus::Status, "status"},
    {OutStatus::OwnerNotice, "owner_notice"},
    {OutStatus::Undelivered, "undelivered"},
};

struct KindWord {
    TextKind kind;
    const char* word;
};

constexpr KindWord kKindWords[] = {
    {TextKind::Unknown, ""},
    {TextKind::PlainText, "plain"},
    {TextKind::Html, "html"},
    {TextKind::PlainPart, "plain_part"},
};

} // namespace

QString text_kind_word(TextKind kind) {
    for (const KindWord& k : kKindWords)
        if (k.kind == kind) return QString::fromLatin1(k.word);
    return {};
}

TextKind text_kind_from_word(const QString& word) {
    for (const KindWord& k : kKindWords)
        if (word == QLatin1String(k.word)) return k.kind;
    return TextKind::Unknown;
}

QString out_status_word(OutStatus status) {
    for (const StatusWord& s : kStatusWords)
        if (s.status == status) return QString::fromLatin1(s.word);
    return {};
}

// The match is exact, case included: "Send" gives nullopt. An empty word gives None, which is a
// found value, so callers must test the optional and not the status.
std::optional<OutStatus> out_status_from_word(const QString& word) {
    for (const StatusWord& s : kStatusWords)
        if (word == QLatin1String(s.word)) return s.status;
    return std::nullopt;
}

// Fields not listed here, such as sms_to, fax_to, errors and the item lists, carry over.
void WorkState::ResetWorkState() {
    msgto.clear();
    title.clear();
    company.clear();
    address1.clear();
    address2.clear();
    city.clear();
    state.clear();
    zip.clear();
    country.clear();
    cc.clear();
    subj.clear();
    // Only the texts are emptied; the array keeps its nine slots.
    for (QString& s : attach_files)
        s.clear();
    attach_names.clear();
    name.clear();
    sendwhen = QStringLiteral("now");
    hold_flag = false;
    reply_mode = false;
    asme_mode = false;
    print_flag = false;
}

QString WorkState::attach_text() const {
    QString out;
    for (size_t i = 0; i < attach_files.size(); ++i) {
        // Empty slots get their comma too, so position tells the slot: "a" in slot 1 and "b" in
        // slot 3 give "a,,b,,,,,,".
        if (i) out += u',';
        out += attach_files[i];
    }
    return out;
}

} // namespace orv
