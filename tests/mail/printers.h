// Readable failure output for Qt texts. gtest keeps one printer per type for the whole program, so
// every test file that compares texts includes this one.
#pragma once

#include "../core/out_status_printer.h"

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
