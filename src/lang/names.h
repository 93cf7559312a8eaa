// The owner's name that signs every reply, and the recipient's name that greets the customer.
#pragma once

#include "core/core.h"
#include "core/work_state.h"

namespace orv {

extern const QString kSirMadam;      // "Sir/ Madam"
extern const QString kBlankName;     // the blank form line used when blanking is on
const QStringList& reserved_words(); // 143 entries

// The owner's name as typed; true when it is a real first and last name. Says why in a box.
bool NameCheck(Core& core, const QString& name);
// The first or last part ("first"/"last") of a full name, or of the recipient's name when empty:
// `recipient` is the name the CmdMsg being decoded gave, empty outside one.
QString NamePart(const Settings& s, const QString& full_name, const QString& part,
                 const QString& recipient);
// Upper-cases the first letter and each letter after a blank, while Auto Caps is on.
QString Capitalise(const Settings& s, const QString& text);
// Trims marks of the strict set from both ends.
QString CleanValue(const QString& text);
// Reduces an address text to the bare address and sets the recipient's name of the CmdMsg from
// it. False when the text has no "@" (it is then left as it was).
bool ParseAddress(const Settings& s, WorkState& ws, QString& address);

} // namespace orv
