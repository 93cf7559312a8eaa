// Text sent as format=flowed: a line that ends in a space goes on in the next line, so a client
// can wrap long lines for the wire and the reader can join them again.
#pragma once

#include <QStringList>

namespace orv {

// The lines as the sender typed them: each run of soft-broken lines joined into one (with
// `delsp`, the space that marks each soft break is dropped), the stuffed space at the start of a
// line removed, and quoted lines kept apart from lines of another quote depth, with their quote
// marks written as "> ". The signature separator "-- " is always a line of its own.
QStringList unflow(const QStringList& lines, bool delsp);

} // namespace orv
