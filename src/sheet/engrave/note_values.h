#pragma once

#include <array>

// The standard note values a glyph can show, which every stage of a note row's engraving measures
// lengths against. Lengths are in quarter beats.

// Largest first: whole, dotted half, half, dotted quarter, quarter, dotted eighth, eighth,
// dotted sixteenth, sixteenth.
inline constexpr std::array<double, 9> kStandardNoteValues = {4.0, 3.0, 2.0, 1.5, 1.0, 0.75, 0.5, 0.375, 0.25};

// A length one glyph can show (dotted values included).
bool isStandardValue(double length);

// A dotted whole, six beats: one glyph only for a note that fills its bar (6/4, 3/2, 12/8), where a
// whole note tied to a half would hide the bar's middle.
inline constexpr double kDottedWhole = 6.0;

double snapToStandardNoteValue(double value, double maxValue, double gridStep);
// The largest standard value not above value; 0.0625 below a sixteenth.
double floorToStandardNoteValue(double value);
