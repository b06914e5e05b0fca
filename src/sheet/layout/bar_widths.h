#pragma once

#include "model/bar.h"

#include <optional>
#include <span>
#include <vector>

// How a line shares its width among its bars: in proportion to their lengths in beats, and on
// lines that show notes or a staff shifted towards bars with many onsets or repeat signs, each bar
// staying between 0.72 and 1.45 times its proportional width. The widths always add up to the
// width given.

// What the widths read of one bar of the line.
struct BarWidthBar {
    double lengthBeats = 4.0;
    double demand = 2.0;  // barDemand
    int slotSpan = 1;     // 1 plain, n at the head of a multi-bar rest, 0 inside one
    Barline endBarline = Barline::normal;
};

struct BarWidthLine {
    std::span<const BarWidthBar> bars;  // the line's bars
    int slotsInLine = 0;
    std::optional<Barline> leadingBarline;
    bool leadingRepeat = false;  // the line's first bar opens with a repeat
    bool showsNotes = false;
    bool hasStaff = false;
};

// Onsets of the bar (its notes' starts before the bar's end, else its chords' starts) counted in
// thousandths of a beat, plus 2.
double barDemand(const Bar& bar, double barLength);
// The same from the bar's sheet facts, which answer it unless a note starts at or past the bar's
// end; the bar itself is read then.
double barDemand(const BarSheetFacts& facts, const Bar& bar, double barLength);

// One width per bar of the line; 0 for a bar inside a multi-bar rest, and for every bar when the
// width is not positive.
std::vector<double> computeBarWidths(const BarWidthLine& line, double width);

// Left edges of the bars relative to the first, one more than bars (the last is the line's end).
std::vector<double> barLeftsFrom(const std::vector<double>& widths);

// The least width each bar has among its line's shares: 0.72 times its width in proportion to its
// length (0 inside a multi-bar rest, and for every bar of a line that shifts no room).
std::vector<double> leastShares(const BarWidthLine& line, double width);

// The widths with each bar given at least its least width (`least`; 0 where a bar asks none), where
// the line holds them: widths that give every bar its least stay exactly as they are; else what a bar
// lacks is taken from the others, first as far as their least share (`floor`) allows, in proportion
// to the room they have above it, then in proportion to the room they have above their least. A line
// too narrow for every bar's least gives each bar the same part of its least (at least its least share).
// With the width at which each bar's notes would just meet (`tight`), a line too narrow for every
// least gives each bar the same part of what lies between its least (or least share) and the
// larger of its tight width and its least share; where even that does not hold, the same part of
// what lies above its tight width up to its least share: the air between the notes gives way
// first, then the least shares, before any notes' ink meets. A line too narrow for every tight
// width gives each bar the same part of it, but a bar of `several` onsets keeps its tight width as
// far as its least share and its own width go, the others sharing the rest. The widths keep their
// sum.
std::vector<double> widthsHoldingLeast(const std::vector<double>& widths, const std::vector<double>& least,
                                       const std::vector<double>& floor, const std::vector<double>& tight = {},
                                       const std::vector<bool>& several = {});
