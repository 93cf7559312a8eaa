// The window's busy note over steps that run inside one another: an inner step's note gives the
// word back to the step around it, and the note goes when the outermost step ends.
#pragma once

#include "core/core.h"

namespace orv {

class BusyNotes {
public:
    explicit BusyNotes(Core& core) : core_(core) {}

    // Shows its word while it lives.
    class Note {
    public:
        Note(BusyNotes& notes, const QString& word);
        ~Note();
        Note(const Note&) = delete;
        Note& operator=(const Note&) = delete;

    private:
        BusyNotes& notes_;
    };

private:
    Core& core_;
    QStringList stack_; // the notes shown, innermost last
};

} // namespace orv
