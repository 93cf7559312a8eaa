/*
 * Keeps the words of nested steps on a stack, where each Note's destructor removes the last word,
 * so Notes must end in reverse order.
 */
#include "lang/busy_note.h"

namespace orv {

BusyNotes::Note::Note(BusyNotes& notes, const QString& word) : notes_(notes) {
    notes_.stack_.append(word);
    emit notes_.core_.window.wait_shown(word);
}

BusyNotes::Note::~Note() {
    QStringList& stack = notes_.stack_;
    stack.removeLast();
    if (stack.isEmpty())
        emit notes_.core_.window.wait_hidden();
    else
        emit notes_.core_.window.wait_shown(stack.last());
}

} // namespace orv
