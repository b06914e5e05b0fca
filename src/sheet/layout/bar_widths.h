#pragma once

#include "model/bar.h"

#include <optional>
#include <vector>

// How a line shares its width among its bars: in proportion to their lengths in beats, and on
// lines that show notes or a staff shifted towards bars with many onsets or repeat signs, each bar
// staying between 0.72 and 1.45 times its proportional width. The widths always add up to the
// width given.

struct BarWidthLine {
    std::vector<const Bar*> bars;    // the line's bars, never null
    std::vector<int> slotSpans;      // 1 plain, n at the head of a multi-bar rest, 0 inside one
    int slotsInLine = 0;
    std::vector<double> barLengths;  // beats; 4 for a bar outside the list
    std::optional<Barline> leadingBarline;
    bool showsNotes = false;
    bool hasStaff = false;
};

// Onsets of the bar (its notes' starts before the bar's end, else its chords' starts) counted in
// thousandths of a beat, plus 2.
double barDemand(const Bar& bar, double barLength);

// One width per bar of the line; 0 for a bar inside a multi-bar rest, and for every bar when the
// width is not positive.
std::vector<double> computeBarWidths(const BarWidthLine& line, double width);

// One width per slot head.
std::vector<double> computeSlotWidths(const BarWidthLine& line, const std::vector<int>& heads, double width);

// Left edges of the bars relative to the first, one more than bars (the last is the line's end).
std::vector<double> barLeftsFrom(const std::vector<double>& widths);
