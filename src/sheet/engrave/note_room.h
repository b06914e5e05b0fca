#pragma once

#include "sheet/engrave/beat_spacing.h"
#include "sheet/engrave/notes_row.h"
#include "sheet/engrave/resolved_notes.h"
#include "sheet/engrave/staff_positions.h"

#include <vector>

struct RowMeasures;
struct RowStaff;
struct NotePiece;
struct SpelledRow;

// The room before each note of a staff. Where notes stand close (short notes in a narrow bar), a
// note's head and the signs left of it keep clear of the head, stem and dot of the note before
// it, and a rest of its flag too: the gap before such a note is widened in the bar's spacing and
// the other gaps give up the room, so the bar keeps its width and every beat still has one place
// that the chord row, the click layer and the playback cursor share. The room is measured in pixels, from the notes as
// they are written, so it depends on the row's width and scale.

// A note at the bar's start cannot be given room before it in the bar's spacing: where its ink
// would reach the signs at the bar's start (a repeat sign's dots or flags, a time signature), it
// stands that much further right, as a note does for its accidental.
void clearOfTheBarStart(const NotesRow& row, const NoteRowContext& context, const RowMeasures& measures,
                        const SpelledRow& spelled, RowStaff& staff);
// How far a piece of the chord sounding on into the bar stands right of its beat so.
double continuationShiftOf(const RowStaff& staff, const NotePiece& piece);

// The fourth stage of a note row: the bar's spacing with that room, on a staff and on mode A's
// single line alike; a row without width keeps the bar's spacing. A row too narrow for the room with
// the air between the notes gives up the air before the ink. The first note's ink keeps clear
// of the row's left edge and the last note's of its right edge too. A rest keeps clear of the notes
// either side of it in the middle of its span, where it is drawn.
BeatSpacing spaceNotes(const NotesRow& row, const NoteRowContext& context, const RowMeasures& measures,
                       const SpelledRow& spelled, const RowStaff& staff);

// How far each note's ink reaches left and right of its head's centre, by note index: its signs, its
// dot, its stem and flag (a rest, or a chord note drawn by its head, reaches nowhere).
struct InkReach {
    double left = 0.0;
    double right = 0.0;
};
std::vector<InkReach> noteInkReach(const NotesRow& row, const NoteRowContext& context, const RowMeasures& measures,
                                   const std::vector<ResolvedNote>& notes, const RowStaff& staff);
// How far a chord glyph's ink reaches left and right of its heads' column: its signs, its heads
// moved aside (by so many head widths), its dot, its stem and, for a value shorter than a quarter,
// its flag.
InkReach chordGlyphReach(double value, const AccidentalGlyph& accidental, const std::vector<int>& chordOffsets,
                         const std::vector<AccidentalGlyph>& chordAccidentals, int headsAside, bool stemDown,
                         NoteStyle style, double scale);
// The same with its stem's side decided, beside a tie: the heads set aside across the stem stand on
// its side only, and count only where the tie runs beside one of them (`besideHeadsAside`); the
// signs and dots they push aside count wherever it runs.
InkReach chordReachBesideTie(double value, const AccidentalGlyph& accidental, const std::vector<int>& chordOffsets,
                             const std::vector<AccidentalGlyph>& chordAccidentals, int headsAside,
                             bool besideHeadsAside, bool stemDown, NoteStyle style, double scale);
// The same by piece of the chord that sounds on into the bar from an earlier one.
std::vector<InkReach> continuationInkReach(const NotesRow& row, const NoteRowContext& context,
                                           const RowMeasures& measures, const SpelledRow& spelled,
                                           const RowStaff& staff);

// The width between the row's insets that holds all that room: where the row is as wide, every note
// keeps clear of the note before it and of the barlines. Without the air between them, the width at
// which their ink would just meet: a row narrower than the room with air gives up the air first, and
// then the least length of the ties between chords (see spaceNotes), so down to that width no ink
// meets.
double roomWidth(const NotesRow& row, const NoteRowContext& context, const RowMeasures& measures,
                 const SpelledRow& spelled, const RowStaff& staff, bool withAir = true);

// What a bar's notes tell of their room before they are written: they stand at no more than
// `columns` beats, no more than `chord` of them start together, and a dotted or a whole value may be
// drawn only where said; no more than `rests` rests stand between and around them. On mode A's
// single line no note shows a sign and a chord shows its first note only (`signs` false).
struct NoteRoomFacts {
    int columns = 0;
    int chord = 1;
    bool dotted = false;
    bool whole = false;
    int rests = 0;
    bool signs = true;
};
// A width between a row's insets that holds at least the room of any notes such facts tell of: every
// note taken to show a sign, each chord note's in a column of its own, the first moved clear of a
// wide barline, a chord held from the bar before standing first, and each rest of the widest kind
// after a note with a flag.
double roomWidthBound(const NoteRoomFacts& facts, NoteStyle style, double scale);
