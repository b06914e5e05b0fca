#pragma once

#include "model/chord_bar.h"
#include "model/note.h"
#include "model/song.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The rules that write a melody note into a bar, as plain functions of note and chord lists: what a
// new note covers and cuts, what a note tail leaves of the next bar's chords, where the compass cursor
// may stand and where it goes after a note, how the dot key changes a length, and which notes form a
// triplet. Beats are relative to the bar; 1e-4 beat is one position (kEps, model/beat_tolerance.h).

// The bar's notes with X added: a note without a tuplet ratio that starts where X starts goes
// whatever its length, a note X covers goes, a note reaching into X is cut back (and one reaching over
// it splits in two), pieces shorter than a quarter less 1e-4 dropped; a triplet X touches goes as a
// whole, unless X belongs to it (then only the slots X overlaps go). Sorted by start, stable; the
// index X got is written to placedIndex when given.
std::vector<Note> notesWithOverlapCut(const std::vector<Note>& notes, const Note& x, int* placedIndex = nullptr);

// The next bar's chords after a note tail of tailBeats was written at its start: chords under the
// tail go, a chord reaching past it starts at its end (unless less than a quarter is left).
std::vector<ChordBar> chordBarsAfterCrossBarCut(const std::vector<ChordBar>& chords, double tailBeats);

// The bars with every note or rest removed whose start, counted in beats from the start of the song,
// lies in [from, to); the time signatures are those of the song with these bars. Bars lose nothing
// else and are replaced only when they lose notes.
std::vector<BarPtr> barsWithManualNotesClearedInSpan(const Song& song, std::vector<BarPtr> bars, double from,
                                                     double to);

// The indices of the triplet that the note at `index` belongs to: its neighbours with the same ratio
// and the slot numbers counting on from its own, in ascending order; the note alone without a ratio.
std::vector<int> collectTupletGroupIndices(const std::vector<Note>& notes, int index);

// The beats of a bar of `barBeats` beats where the compass cursor may stand: 0, every grid step
// before the bar's end and the start of every note in the bar, each quantised to 1/96 beat, ascending
// and without repeats. A grid that is no positive finite number adds no steps; at most a few thousand
// steps are taken, whatever the grid and the bar length.
std::vector<double> cursorStopsOf(const std::vector<Note>& notes, double grid, double barBeats);

// Whether the bar shows in display mode B, where notes are entered on a staff: its own mode, or the
// song's global mode it inherits. False for a bar outside the song.
bool barIsEffectiveModeB(const Song& song, int bar, SongModus globalModus);

// Where the cursor goes after a note of `step` beats written at `beat` of `bar`: beat 0 of the next
// bar that is not hidden when the note reaches the bar's end, else the note's end held inside the bar.
std::pair<int, double> stepCursorAdvance(const Song& song, int bar, double step, double beat);

// The dot key on a length: a dotted standard value loses its dot, an undotted one of an eighth or more
// gains one; shorter lengths stay as they are.
double dotToggledLength(double length);

// The letter of a natural pitch class: "C", "D", "E", "F", "G", "A", "B"; "?" for a black key.
QString naturalLetter(int pitchClass);

// The next forced accidental of the "#" cycle: none -> sharp (+1) -> flat (-1) -> natural (0) -> sharp.
int nextForcedAccidental(std::optional<int> current);
