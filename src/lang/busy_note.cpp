#include "lang/busy_note.h"

namespace orv {

BusyNotes::Note::Note(BusyNotes& notes, const QString& word) : notes_(notes) {
    notes_.stack_.append(word);
    notes_.core_.ui->show_wait(word);
}

BusyNotes::Note::~Note() {
    QStringList& stack = notes_.stack_;
    stack.removeLast();
    if (stack.isEmpty())
        notes_.core_.ui->hide_wait();
    else
        notes_.core_.ui->show_wait(stack.last());
}

} // namespace orv
