#pragma once

#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/engrave/resolved_notes.h"

#include <QPointF>

#include <cstdlib>
#include <optional>
#include <vector>

struct InkReach;
struct RowMeasures;
struct RowStaff;
struct SpelledRow;
struct StaffPositions;

// Ties and slurs inside one bar and the bows between automatic chord notes. Bows that cross a
// barline belong to the line.

struct Tie {
    double sourceX = 0.0;
    bool stemDown = false;  // bulges up
    double targetX = 0.0;
    double y = 0.0;

    friend bool operator==(const Tie&, const Tie&) = default;
};

struct Slur {
    double aX = 0.0;
    double aY = 0.0;
    double bX = 0.0;
    double bY = 0.0;
    bool stemDown = false;

    friend bool operator==(const Slur&, const Slur&) = default;
};

struct BowInput {
    const std::vector<ResolvedNote>* notes = nullptr;
    const std::vector<int>* renderedSteps = nullptr;
    // By note, the way its stem is drawn (a beam may turn it against its step); none: by the step.
    const std::vector<bool>* stemsDown = nullptr;
    const std::vector<double>* xShift = nullptr;  // extra x of a note pushed clear of the barline
    // By note, whether it is left undrawn (on mode A's line, a chord's notes after its first): its
    // ties are too.
    const std::vector<bool>* hidden = nullptr;
    // Where chords are drawn (mode B): which note's glyph draws each note, and by note how far that
    // glyph's ink reaches left and right of its heads' column (none: no chords).
    const StaffPositions* positions = nullptr;
    const std::vector<InkReach>* glyphReach = nullptr;
    NoteStyle noteStyle = NoteStyle::sebastian;   // whose heads set where a stem stands
    bool modeB = true;
    double scale = 1.0;
    double left = 0.0;
    double lineY = 0.0;
    double pxPerBeat = 0.0;
    const BeatSpacing* spacing = nullptr;
};

// Whether a head of a chord written from step `base` (its heads' offsets and how far each is set
// aside) stands set aside across the stem within a step of `step`: a tie at that height runs past it.
template <typename Written>
bool besideHeadSetAside(const Written& chord, std::optional<int> base, std::optional<int> step)
{
    if (!base || !step)
        return true;
    if (chord.headDisplaced > 0 && std::abs(*base - *step) <= 1)
        return true;
    for (size_t m = 0; m < chord.chordOffsets.size() && m < chord.chordDisplaced.size(); ++m)
        if (chord.chordDisplaced[m] > 0 && std::abs(*base + chord.chordOffsets[m] - *step) <= 1)
            return true;
    return false;
}

std::vector<Tie> computeIntraBarTies(const BowInput& in);
std::vector<Slur> computeIntraBarSlurs(const BowInput& in);

struct AutoChordBows {
    std::vector<Slur> slurs;
    std::vector<Tie> ties;
};

// Bows between consecutive chords of the bar whose automatic notes stand on the staff, at the beats
// of the given spacing (the row's own when none is given).
AutoChordBows computeAutoChordBows(const NotesRow& row, double left, double lineY, double pxPerBeat,
                                   const BeatSpacing* spacing = nullptr);
// Vertical fan-out of the bow of a stacked chord note n staff steps from the middle line.
double chordBowSpreadAdj(int n, double scale);

// A filled crescent: from `from` a quadratic curve over `outer` to `to`, and back over `inner`.
struct BowShape {
    QPointF from;
    QPointF to;
    QPointF outer;
    QPointF inner;

    friend bool operator==(const BowShape&, const BowShape&) = default;
};

// None when the two heads are too close for a curve.
std::optional<BowShape> tieShape(const Tie& tie, double scale);
std::optional<BowShape> slurShape(const Slur& slur, double scale);
// How far below mode A's single line a tie or slur between heads on it reaches: they bulge down.
double modeAInBarBowReach(double scale);

// The fourth stage's bows, as the shapes drawn: ties and slurs between the bar's notes and between
// the pieces of a chord sounding on into the bar, and the bows between automatic chord notes, which
// stand on the staff only in a bar without notes of its own (over a melody they would join heads
// that are not there).
struct RowBows {
    std::vector<BowShape> inBar;
    std::vector<BowShape> chordBows;
};
RowBows bowRow(const NotesRow& row, const NoteRowContext& context, const RowMeasures& measures,
               const SpelledRow& spelled, const RowStaff& staff);
