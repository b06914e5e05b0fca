#pragma once

#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/notes_row.h"

#include <limits>
#include <optional>

// The measures of one bar's note row that every stage of its engraving reads: the bar's beats, the
// room the notes get, the middle staff line and the scale. They are worked out once, before the
// first stage.

// Left and right insets of a note row.
struct RowInsets {
    double left = 0.0;
    double right = 0.0;
};

struct RowMeasures {
    double width = 0.0;
    double height = 0.0;
    double scale = 1.0;  // 1.5 in print
    double barBeats = 4.0;
    double beatUnit = 1.0;
    RowInsets insets;
    double pxPerBeat = 0.0;
    double lineY = 0.0;
    double modeAShift = 0.0;  // glyphs on the single line of mode A stand this much lower
    // Where the beats stand: the bar's spacing, and from the staff's stage on with the room each
    // note needs before it.
    BeatSpacing spacing;
};

// A row of a damaged size (not finite) is measured as empty.
RowMeasures rowMeasures(const NotesRow& row, const NoteRowContext& context, double width, double height);

// What places a row's middle line besides its height: print or screen, and mode B's staff or mode
// A's single line.
struct RowLook {
    bool print = false;
    bool modeB = false;
};
// Middle staff line: half the height, lowered onto the single line in mode A.
double notesRowLineY(RowLook look, double height);
// How far below mode A's single line what a bar draws on it reaches. In print the line is a staff's
// middle line: its barlines reach as far below it as above, and a rest is drawn about it. On screen
// it is the floor of the bar's frame, which the rests stand on: the note heads and the whole rest
// hang from it, by less than a staff space. The ties and slurs between its heads bulge down under
// them, deeper than the heads on screen.
double modeALineReach(bool isPrint, double scale);
// Inset of the barline zones handed to the click layer.
inline double strichZoneEinzug(bool isPrint)
{
    return isPrint ? 0.0 : 4.0;
}
RowInsets noteRowInsets(const NotesRow& row, const NoteRowContext& context);
// The same from what the insets read: print, scale, a section label at the line's start, a leading
// repeat sign drawn by the row, the time signature shown and the end barline.
RowInsets noteRowInsets(bool print, double scale, bool sectionStartAtLineStart, bool ownLeadingRepeat,
                        std::optional<TimeSigDisplay> timeSig, std::optional<Barline> endBarline);
// The room a bar keeps free at its end for the dots and thick line of a repeat's end; a chord
// anticipated from the next bar draws its note before that room too.
double repeatEndRoom(std::optional<Barline> endBarline, double scale);
// Whether the row draws its own leading repeat sign (the print header shows it otherwise).
bool drawsLeadingRepeat(const NotesRow& row);

// Where the signs a bar draws at its edges leave its notes room: the first note's ink begins right
// of `front` (from the row's left edge) and the last note's ends `tail` short of the row's right
// edge (its barlines, on screen outside the row; a repeat sign's dots and thin line, a double or
// final barline, a time signature). A repeat sign's flags leave the ends of its thick line at 40°,
// outwards and away from the staff: what a note draws beyond their roots (a head or sign above or
// below the staff, ledger lines, a stem, a flag) keeps as far from the thick line as the flag stands
// at that height.
struct RowEdges {
    double front = 0.0;
    double tail = 0.0;
    // The thick line of a repeat sign at the bar's start (its x) and at its end (how far from the
    // row's right edge), where the row has one.
    std::optional<double> frontThick;
    std::optional<double> tailThick;
    // Where the flags' inner edges meet the thick line, in the row's y, and how far they reach
    // across.
    double flagsTop = -std::numeric_limits<double>::infinity();
    double flagsBottom = std::numeric_limits<double>::infinity();
    double flagReach = 0.0;
    // The count over a repeat's end played more than twice ("3x"): how far from the row's right edge
    // its text begins, and where it ends at the bottom, in the row's y (none: no count).
    std::optional<double> countLeft;
    double countBottom = -std::numeric_limits<double>::infinity();

    // How far from the thick line what spans `top` to `bottom` stays clear of the flags.
    double flagClearance(double top, double bottom) const;
};
RowEdges rowEdges(const NotesRow& row, bool print, const RowMeasures& measures);

// The least width of a box that shows a multi-bar rest's sign with its ends `inset` in: a bar three
// times as long as thick between its end strokes.
double multiRestLeastWidth(double inset, double scale);
// A printed chart bar draws a multi-bar rest this far inside its box, at the print scale.
inline constexpr double kChartMultiRestInset = 12.0;

// x of a note head's centre at the beat, in bar coordinates.
double barNoteHeadX(bool isPrint, RowInsets insets, const BeatSpacing& spacing, double width, double beat,
                    double barBeats);
