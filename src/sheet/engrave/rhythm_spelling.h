#pragma once

#include "model/note.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

class BeatSpacing;

// Rhythm spelling: a length at a position in a bar, turned into the standard values the staff can
// draw, one glyph each. Lengths and positions are in quarter beats from the bar's start.

// Largest first: whole, dotted half, half, dotted quarter, quarter, dotted eighth, eighth,
// dotted sixteenth, sixteenth.
inline constexpr std::array<double, 9> kStandardNoteValues = {4.0, 3.0, 2.0, 1.5, 1.0, 0.75, 0.5, 0.375, 0.25};

// A length one glyph can show (dotted values included).
bool isStandardValue(double length);

// No spelling of one length ever yields more pieces than this: the longest bar the program makes
// (32/1, 128 beats) holds 512 sixteenths. A length beyond any bar stops there instead of looping
// for as long as a damaged file asks.
inline constexpr int kMaxSpelledPieces = 1024;

// One glyph of `length` beats that begins at `start`.
struct NotePiece {
    double length = 0.0;
    double start = 0.0;

    friend bool operator==(const NotePiece&, const NotePiece&) = default;
};

// Pieces of a note, tied to each other when there are several; empty for a length ≤ 1e-4.
// The caller clips the length to the bar's end.
std::vector<NotePiece> decomposeNoteValue(bool syncopationSingleGlyph, double start, double length,
                                          double barBeats, double beatUnit);
// The same pieces, appended to a list the caller keeps (no list of its own per note).
void appendNoteValuePieces(std::vector<NotePiece>& pieces, bool syncopationSingleGlyph, double start, double length,
                           double barBeats, double beatUnit);
void appendRestPieces(std::vector<NotePiece>& pieces, double start, double length, double barBeats, double beatUnit);
// Whether a standard value not longer than a beat may be one glyph at this position.
bool syncopationSingleAllowed(bool syncopationSingleGlyph, double beatUnit, double barBeats, double length,
                              double start);
std::vector<NotePiece> decomposeRest(double start, double length, double barBeats, double beatUnit);
// The rest glyph a beat falls on: an explicit rest of the bar, or a piece of a gap; none under a
// note or outside the bar.
std::optional<NotePiece> restPieceAt(const std::vector<Note>& notes, double barBeats, double beat, double beatUnit);

double snapToStandardNoteValue(double value, double maxValue, double gridStep);
// The largest standard value not above value; 0.0625 below a sixteenth.
double floorToStandardNoteValue(double value);
// Greedy standard lengths that stay inside barEnd; 0.5 when none fits.
std::vector<double> splitToStandardValues(double start, double length, double barEnd);
bool isDottedRest(double length);
// "1/4", "p1/8", sums like "1/2+1/8", or the length with two decimals.
QString noteValueLabel(double length);
double effectiveSubdivisionsPerBeat(const std::vector<double>& lengths, double activeNoteValue,
                                    double subdivisionsPerBeat);

// Where a tie that leaves the note across the barline begins: the start of its last drawn piece.
double lastDrawnSegmentStart(const Note& note, bool syncopationSingleGlyph, double barBeats, double beatUnit);
// Vertical fan-out of the bow of a stacked chord note n staff steps from the middle line.
double chordBowSpreadAdj(int n, double scale);

// Left and right insets of a note row.
struct RowInsets {
    double left = 0.0;
    double right = 0.0;
};

// x of a note head's centre at the beat, in bar coordinates.
double barNoteHeadX(bool isPrint, RowInsets insets, const BeatSpacing& spacing, double width, double beat,
                    double barBeats);
