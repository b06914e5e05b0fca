#pragma once

#include "model/note.h"
#include "sheet/engrave/note_values.h"
#include "sheet/engrave/resolved_notes.h"

#include <QString>

#include <optional>
#include <vector>

struct RowMeasures;

// Rhythm spelling: a length at a position in a bar, turned into the standard values the staff can
// draw, one glyph each. Lengths and positions are in quarter beats from the bar's start.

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

// Greedy standard lengths that stay inside barEnd; 0.5 when none fits.
std::vector<double> splitToStandardValues(double start, double length, double barEnd);
bool isDottedRest(double length);
// "1/4", "p1/8", sums like "1/2+1/8", or the length with two decimals.
QString noteValueLabel(double length);
double effectiveSubdivisionsPerBeat(const std::vector<double>& lengths, double activeNoteValue,
                                    double subdivisionsPerBeat);

// Where a tie that leaves the note across the barline begins: the start of its last drawn piece.
double lastDrawnSegmentStart(const Note& note, bool syncopationSingleGlyph, double barBeats, double beatUnit);

// The second stage of a note row: the sounding notes spelled into glyphs of standard values. A note
// becomes pieces tied to each other and is cut at the barline (tied on into the next bar); a rest
// becomes rest glyphs; a tuplet member keeps its place and takes its written value (a triplet eighth
// of 1/3 beat is written as 0.5). Pieces keep the pitch and forced accidental of their note, and the
// last piece its slur.
std::vector<ResolvedNote> spellNotes(const std::vector<Note>& sounding, double barBeats, double beatUnit,
                                     bool syncopationSingleGlyph);

// What the second stage hands on: the spelled notes and the written values of the automatic notes
// at the bar's edges, each only where it is drawn.
struct SpelledRow {
    std::vector<ResolvedNote> notes;
    // A chord of an earlier bar still sounding at the bar's start, drawn where no note of the bar's
    // own sounds before the chord ends: written from the bar's start as long as it sounds there, in
    // pieces tied to each other as any long note is (empty where it is not drawn).
    std::vector<NotePiece> continuation;
    // The bar's first chord sounding early, over the end of the bar before (a bar without notes).
    std::optional<double> preExtensionValue;
    double preExtensionBeats = 0.0;
    // The next line's first chord sounding early, at the end of this line's last bar.
    std::optional<double> trailingValue;
    double trailingBeats = 0.0;
    // The next bar's first chord sounding early, whose note that bar draws over this one's end.
    std::optional<double> anticipationValue;
    double anticipationBeats = 0.0;
};
SpelledRow spellRow(const NotesRow& row, const RowMeasures& measures, const std::vector<Note>& sounding);
