#pragma once

#include "base/text_metrics.h"

#include <QString>

#include <vector>

class SheetLayout;
struct LineGeometry;

// How the lyrics of a line are set. Each bar sings its verses in a cell of its own, each verse a
// line of the cell, the text starting 4 right of the bar's left edge. A text may run on over the
// bars after it while they sing nothing in that verse; it ends 8 before the next text of its verse
// (4 of room at the right of its cell and 4 at the left of the next one) and 4 before the end of
// the line, and a text wider than that room is set narrower to fit it. So the words of neighbouring
// bars never run together, on screen and in print.
namespace lyric_cells {

inline constexpr double kInset = 4.0;
// The least room between the ink of two texts of a row that are set smaller to keep apart (a little
// more than the 2 the sheet keeps between signs: the faces measure their ink to whole pixels).
inline constexpr double kLeastGap = 3.0;

// One text of a row: it begins kInset right of `left` and is `natural` wide as its face sets it; its
// ink begins `inkLeft` right of where it begins (left of it where negative).
struct RowText {
    double left = 0.0;
    double natural = 0.0;
    double inkLeft = 0.0;
};

// Where a text of a row stands and how wide it is set.
struct RowFit {
    double x = 0.0;
    double width = 0.0;
    double squeeze = 1.0;  // its natural width times this (and `scale`) is its set width; 1 where it fits
    double scale = 1.0;    // below 1 it is set smaller as a whole: its height times this too

    friend bool operator==(const RowFit&, const RowFit&) = default;
};

// The texts of one row, in row order, on a row that ends at `end`: each may run on to kInset before
// the next text's `left`, or before `end`, and is set narrower where it is wider than that room, but
// never narrower than `least` times its natural width. At that it may run on into the room before the
// next text, but where it would come closer than kLeastGap to that text it is set smaller as a whole,
// down to `leastScale` of its size (1: it runs on instead). The lyrics of a verse are such a row; so
// are the chord names of a printed line.
std::vector<RowFit> fitRow(const std::vector<RowText>& texts, double end, double least = 0.0,
                           double leastScale = 1.0);

// One bar's verses, from the first, as shown: in the line's first cell with the verse's number.
struct Slot {
    int local = 0;      // the bar's place in its line
    double left = 0.0;  // its left edge, from the line's bar area
    std::vector<QString> verses;
};

struct Cell {
    int local = 0;
    int verse = 0;  // from 0
    QString text;
    double x = 0.0;        // where the text starts, from the line's bar area
    double width = 0.0;    // as it is set, squeezed or not
    double squeeze = 1.0;  // its natural width times this is its set width; 1 where it fits

    friend bool operator==(const Cell&, const Cell&) = default;
};

// The non-empty texts of the slots (in line order) set in `style`, on a line whose last bar ends
// at `end`.
std::vector<Cell> set(const std::vector<Slot>& bars, double end, const TextStyle& style, const TextMetrics& metrics);

// The lyrics of a laid-out line: the verses of its bars up to the line's verse count, in cells of
// the bars that head their slot (the bar heading a multi-bar rest sings nothing); when the line
// shows two verses or more, its first cell numbers every verse sung somewhere in the line ("1. ").
std::vector<Cell> ofLine(const SheetLayout& layout, const LineGeometry& line, const TextMetrics& metrics);

}  // namespace lyric_cells
