#pragma once

#include "model/bar.h"

#include <ostream>

// GoogleTest finds this by argument-dependent lookup: a barline in a failure (alone or in an optional)
// shows the name song files store it by instead of a byte dump.
inline void PrintTo(Barline barline, std::ostream* os)
{
    *os << valueName(barline).toStdString();
}
