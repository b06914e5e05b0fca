#pragma once

#include <cmath>

// Reals must stay numbers in a song file: a non-finite value would be written as null and break the file.
inline double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}
