#pragma once

#include <cmath>

// The tolerances in beats that the song's rules and the sheet share, so that an edit and the sheet
// drawing it agree on where a note or chord stands.

// Beats closer than this are one position.
inline constexpr double kEps = 1e-4;

// Two notes whose gap is below this touch (ties, adjacency, spelling).
inline constexpr double kGap = 0.01;

inline bool same(double a, double b)
{
    return std::abs(a - b) < kEps;
}
