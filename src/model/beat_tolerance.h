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

// Whether the beats from `from` to `to` leave a gap the staff fills with rests; a shorter one is
// the two touching.
inline bool leavesGap(double from, double to)
{
    return to - from > kGap;
}

// A whole note is four beats long, give or take the beat tolerance: it has the whole head and rest
// and no stem, and a bar or a stretch of at least this length has room for one. What the song keeps
// of a bar for the sheet (Bar::sheetFacts) and the staff that writes the bar's notes ask the same.
// A length that is no number is neither a whole note nor shorter than one.
inline constexpr double kWholeNoteLeast = 3.9999;
inline bool isWholeNoteOrLonger(double beats)
{
    return beats >= kWholeNoteLeast;
}
inline bool isShorterThanWholeNote(double beats)
{
    return beats < kWholeNoteLeast;
}
