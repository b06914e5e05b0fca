#pragma once

#include <QString>

#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so every failure that involves a QString (alone,
// in an optional, a vector or a pair) shows the text as UTF-8 instead of a byte dump.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
