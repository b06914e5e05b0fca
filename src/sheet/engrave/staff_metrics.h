#pragma once

#include "model/beat_tolerance.h"
#include "settings/app_settings.h"

#include <algorithm>
#include <cmath>

// Measures of the note row that beams, brackets, glyphs and the layout share. s is the row's
// scale: 1 on screen, 1.5 in print.

// Half a staff space, at scale 1.
inline constexpr double kStaffStepPx = 4.5;

// The least air between the ink of a chord's signs and the left ends of its ledger lines, in staff
// spaces.
inline constexpr double kSignClearOfLedgerSpaces = 0.12;

// A note or rest is drawn in a box 24 px wide, whatever the scale: a head's centre stands 7 px right
// of the box's left edge (a head meant to stand at x gets its box 7 px left of x), a rest on the box's
// middle.
inline constexpr double kNoteBoxWidth = 24.0;
inline constexpr double kHeadCentreOffset = 7.0;
inline constexpr double kNoteBoxMiddle = kNoteBoxWidth / 2.0;

// A head set beside its neighbour, across the stem from it, moves this far, times the head scale
// (a whole note's head further: see headAsideShift).
inline constexpr double kHeadAsideShift = 12.0;

// Barlines and repeat signs on a staff reach this far above and below its middle line, at scale 1:
// the outer lines with half a line's thickness to spare.
inline constexpr double kStaffSignHalfHeight = 18.5;

// The thick line of a barline or repeat sign, at scale 1.
inline constexpr double kThickBarlineWidth = 2.5;

// A bar of chords alone on screen draws a changed time signature without a staff, in the room between
// the chord beam and the bar's bottom edge: the middle of its stack, between its two rows, stands this
// far below the top of the room a staff would take.
inline constexpr double kStaffFreeTimeSigMiddle = 9.0;

// A bow that joins chord names over a barline on a line of chords alone hangs under the names: on
// screen this far under the chord beam they stand in, on paper (where the large names fill the chart
// bar's middle) this far above the bar's floor. In staff spaces.
inline constexpr double kChordNameBowClearSpaces = 0.5;

// The curved flag of a repeat sign at each end of its thick line, at 40° to it, its root 2 × scale
// inside the line's end: shared by the flag's painter and by what measures how far it reaches.
struct RepeatFlagShape {
    double cs = 0.0;
    double sn = 0.0;
    double length = 0.0;
    double b = 0.0;
    double t = 0.0;

    RepeatFlagShape(double thickWidth, double scale)
        : cs(std::cos(40.0 * kDegree)),
          sn(std::sin(40.0 * kDegree)),
          length(14.0 * std::sqrt(2.0) * scale),
          b(0.95 * thickWidth),
          t(0.62 * b)
    {
    }
    // How far the flag's tip lies from the thick line's centre, across the line.
    double reach() const { return length * cs + t * sn; }
    // How far the flag reaches beyond the end of its thick line, along the line.
    double beyondLineEnd(double scale) const { return length * sn + t * cs - 2.0 * scale; }

private:
    static constexpr double kDegree = 3.14159265358979323846 / 180.0;
};

// A stem points down from a note on the middle line or above.
inline bool stemDownForStep(int step)
{
    return step >= 0;
}

// Stems grow less than the print scale, heads of the glyph styles even less.
// The size of a triplet's "3", and the room its bracket takes above the tips of up-stems with the
// upper half of the "3" (the bracket stands half the size and 1.5 above them).
inline constexpr double kTupletNumeralSize = 11.0;
inline constexpr double kTupletRoomAboveStems = kTupletNumeralSize + 1.5;
// A triplet's bracket is stroked this wide, its hooks this long, at scale 1.
inline constexpr double kTupletStrokeWidth = 1.3;
inline constexpr double kTupletHookLength = 4.0;
// A triplet's bracket over a staff stands clear of its top line: the ends of its hooks keep this
// far above it, in staff spaces (two steps each).
inline constexpr double kTupletClearOfStaffSpaces = 0.5;
// What a staff draws high above its lines (heads, ledger lines, stems, beams, a triplet's bracket and
// its "3") keeps this far under the chord names (on screen the chord beam), in staff spaces: a line
// whose notes would reach closer stands its staff that much lower.
inline constexpr double kNotesClearOfChordNamesSpaces = 0.25;

inline double printStemScale(double s)
{
    return (s - 1.0) * 0.65 + 1.0;
}

inline double printHeadScale(NoteStyle style, double s)
{
    return style == NoteStyle::ovals ? s : (s - 1.0) * 0.5 + 1.0;
}

// From a head's centre to the edge where its stem stands.
inline double headEdgeHalfW(NoteStyle style, double s)
{
    return style == NoteStyle::ovals ? 4.7 * s : ((s - 1.0) * 0.5 + 1.0) * 6.0;
}

// Where a bow coming from the left ends before the stem of a head centred at `headCentre` whose stem
// points down: the stem stands at the head's left edge, 1.2 × scale wide, and the bow keeps 1.5 clear
// of it.
inline double tieEndBeforeStem(double headCentre, NoteStyle style, double s)
{
    return headCentre - headEdgeHalfW(style, s) + 0.5 - 0.6 * s - 1.5;
}

// How far a head's ink reaches either side of its centre: as far as its stem's edge, but a whole
// note's head is wider (16 px at a head scale of 1 in the widest of the music fonts).
inline double headInkHalfWidth(NoteStyle style, double s, double value)
{
    if (isShorterThanWholeNote(value))
        return headEdgeHalfW(style, s);
    return style == NoteStyle::ovals ? 4.7 * s : 8.0 * printHeadScale(style, s);
}

// How far a head set beside its neighbour in a second moves: a head's width, so that the two stand
// side by side rather than on each other. A whole note's head is wider than the others.
inline double headAsideShift(NoteStyle style, double s, double value)
{
    const double shift = kHeadAsideShift * printHeadScale(style, s);
    return isShorterThanWholeNote(value) ? shift : std::max(shift, 2.0 * headInkHalfWidth(style, s, value));
}

// The least a ledger line reaches beside its head's centre, at scale 1 (see appendLedgerLines): a
// note with ledger lines is that wide at least. And a line reaches at least this far past the ink of
// the head it carries, in staff spaces: a whole note's head is wider.
inline constexpr double kLedgerLeastReach = 7.0;
inline constexpr double kLedgerPastHeadSpaces = 0.1;

// How far either side of its head's centre a ledger line reaches at least, past the ink of a head of
// every value (`headInk`: how far that reaches either side of its centre).
inline double ledgerLeastReach(double headInk, double s)
{
    return std::max(kLedgerLeastReach * s, headInk + kLedgerPastHeadSpaces * 2.0 * kStaffStepPx * s);
}

// How far either side of a head's centre a ledger line that carries it reaches where the head stands
// moved aside: a little past its ink, whatever stands beside it.
inline double ledgerBeyondHead(NoteStyle style, double s, double value)
{
    return headInkHalfWidth(style, s, value) + 3.0 * s;
}

// A note's augmentation dot stands this far right of its head's centre, as far from a dotted
// whole's wider head as from any other, and its ink reaches this far either side of its own centre
// (a circle of 1.4 × s with drawn ovals).
inline double dotCentreFromHead(NoteStyle style, double s, double value)
{
    return headInkHalfWidth(style, s, value) + 4.5 * s;
}
inline double dotInkHalfWidth(NoteStyle style, double s)
{
    return (style == NoteStyle::ovals ? 1.4 : 2.25) * s;
}
