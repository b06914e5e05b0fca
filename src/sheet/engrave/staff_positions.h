#pragma once

#include "model/bar.h"
#include "model/chord_bar.h"
#include "model/chord_tones.h"
#include "model/staff_pitch.h"
#include "model/staff_spelling.h"
#include "settings/app_settings.h"
#include "sheet/engrave/resolved_notes.h"

#include <QChar>

#include <optional>
#include <set>
#include <vector>

struct SpelledRow;

// Where every resolved note of a bar stands on the staff and how it is written: step, accidental,
// chord grouping and second displacement, with accidentals carried through the bar in the key-based
// display. Stem directions are left to the beams, which decide them.

using AccidentalGlyph = std::optional<QChar>;

// How pitches are spelled in this bar: the staff's spelling (StaffSpelling) under the
// accidental display the settings choose.
struct Spelling {
    AccidentalDisplayMode mode = AccidentalDisplayMode::keyBased;
    int clefStepOffset = 0;
    int keySharps = 0;
    int keyFlats = 0;

    StaffSpelling onStaff() const
    {
        return StaffSpelling{mode == AccidentalDisplayMode::keyBased, clefStepOffset, keySharps, keyFlats};
    }
    // A chord tone stands on the letter of its degree; any other pitch follows the display mode.
    StaffPosition spell(int midi, const std::optional<std::vector<int>>& tones, bool preferFlat,
                        const std::optional<ChordToneLetters>& letters) const
    {
        return onStaff().spell(midi, tones, preferFlat, letters);
    }
    // Spelled with the chord of the bar at the beat.
    StaffPosition spellAt(int midi, const BarChords& chords, double beat) const
    {
        return onStaff().spellAt(midi, chords, beat);
    }
    // Spelled with the given chord, or as under no harmony.
    StaffPosition spellWith(int midi, const BarChords::Chord* chord) const
    {
        return onStaff().spellWith(midi, chord);
    }
    // A forced accidental writes the natural it alters: −1 flat, 0 natural (no sign), +1 sharp.
    StaffPosition forced(int midi, int acc) const { return onStaff().forced(midi, acc); }
    // The key signature's sign on a step, or none.
    AccidentalGlyph keySignatureSign(int step) const { return onStaff().keySignatureSign(step); }
};

// How one resolved note is written.
struct NoteOnStaff {
    AccidentalGlyph accidental;
    std::vector<int> chordOffsets;  // of a chord head: further chord notes' steps minus the head's
    std::vector<AccidentalGlyph> chordAccidentals;
    // How many head widths each note stands across the stem: 0 beside it, 1 on its other side, 2 a
    // head further out, where a note stands a second or on one step from notes on both sides. Empty
    // unless some note of the chord moves.
    std::vector<int> chordDisplaced;
    int headDisplaced = 0;
    bool merged = false;    // drawn as part of another note's chord glyph, or hidden in mode A
    bool stemDown = false;  // outside mode B every stem points up
    int headOf = -1;        // for a merged chord note: its head
};

// Of each run of seconds in a chord every second note moves to the other side of the stem, the upper
// note of a second always standing right of the lower one: under a stem up the lowest note stays
// beside the stem, over a stem down the highest. Two notes on one step (a letter with two signs)
// stand on either side as well; where such a pair lies a second from a third note (A♭, A♯ and B of
// 7(♭9♯9)), two columns cannot hold the three apart, and the note a second or on one step from both
// sides stands a head further out.
void placeSecondsAside(NoteOnStaff& chord, bool stemDown);

// Results by resolved-note index.
struct StaffPositions {
    std::vector<std::optional<int>> steps;  // single notes, chord heads and tuplet members with a pitch
    std::vector<int> renderedSteps;         // renderedStepOf of every index
    std::vector<NoteOnStaff> notes;

    // The step a merged chord note is drawn at, or the note's own step.
    std::optional<int> drawnStep(int i) const;
    // Whether the note's glyph shows any accidental.
    bool showsSign(int i) const;
};

// A note tied on from an earlier one, in the bar or over the barline (`tiedIn`), is written as that
// one and shows no sign of its own.
StaffPositions computeStaffPositions(const std::vector<ResolvedNote>& notes, const BarChords& chords, bool modeB,
                                     const Spelling& spelling, const std::optional<TiedNote>& tiedIn = std::nullopt);

// The step a note is drawn at: −1 without pitch; a forced accidental's natural; else the spelling
// with the chord at its start.
int renderedStepOf(const Note& note, const BarChords& chords, const Spelling& spelling);

// Extra x of a note at the bar's start that shows an accidental, so the sign clears the barline
// (all of a chord's signs, however many columns they take).
double accBarStartShift(const StaffPositions& positions, const std::vector<ResolvedNote>& notes, int i,
                        bool rowDrawsLeadingRepeat, std::optional<Barline> incomingBarline, NoteStyle style,
                        double scale);

// The spelling of a pitch of a chord continuing from an earlier bar.
StaffPosition posOfCont(int midi, const QString& chordText, const Spelling& spelling);

// For the diatonic peek: whether a note lies in the key (when a key set is given) or in the chord
// at its start; none for rests, pitchless notes and notes under no chord with pitch classes.
std::optional<bool> isDiatonicNote(const Note& note, const std::optional<std::set<int>>& key, const BarChords& chords);

// The step of the selected-note marker: the note's pitch spelled with the first chord at its start
// (its forced accidental ignored); 0 for a rest or a pitchless note.
int selectedNoteMarkerStep(const Note& note, const BarChords& chords, const Spelling& spelling);

// Whether the compass cursor stands on a note of the bar's own list (mode B).
bool cursorOnExistingNote(const std::vector<Note>& barNotes, double cursorBeat, int cursorStep,
                          const BarChords& chords, const Spelling& spelling);

// How the automatic notes of a chord sounding on from an earlier bar stand on the staff in mode B,
// written from their lowest note.
struct ContinuationOnStaff {
    std::optional<int> step;  // of the lowest note; none outside mode B or without notes to show
    AccidentalGlyph accidental;
    bool stemDown = false;
    std::vector<int> chordOffsets;
    std::vector<AccidentalGlyph> chordAccidentals;
    // Of its seconds every second note stands across the stem, as in a chord of the bar (head widths
    // moved, as there).
    int headDisplaced = 0;
    std::vector<int> chordDisplaced;
};

// The note a click at the compass cursor would place.
struct CompassGhost {
    AccidentalGlyph accidental;
    bool chordTone = false;       // mode B: its pitch belongs to the chord at the cursor
    bool onExistingNote = false;  // mode B: a note of the bar already stands there
};

// The third stage of a note row: where every spelled note stands on the staff and how it is
// written, and the same for what the row shows besides the melody.
struct RowStaff {
    StaffPositions positions;
    std::vector<double> xShift;                   // by note: moved clear of the barline
    std::vector<std::optional<int>> ledgerSteps;  // by note: chord notes at the step their head is drawn at
    // The note whose glyph the pre-extended chord borrows (mode B): the first at the bar's start.
    int preLender = -1;
    const Note* selected = nullptr;  // the selected note, in the bar's own list
    bool selectedIsChordTone = false;  // mode B: its pitch belongs to the chord at its start
    int selectedMarkerStep = 0;
    std::vector<bool> diatonic;  // by note, while the diatonic peek shows (else empty)
    ContinuationOnStaff continuation;  // when the continuation is drawn
    // Extra x of the continuation's piece at the bar's start, clear of the signs there as a bar's
    // first note is.
    double continuationShift = 0.0;
    // The next bar's chord sounding early over this bar's end, written as the next bar writes it
    // (`anticipationStep`: its lowest head's step, none without pitch), for the room it keeps here.
    std::optional<NoteOnStaff> anticipation;
    std::optional<int> anticipationStep;
    std::optional<CompassGhost> ghost;  // while the compass cursor shows
};
RowStaff placeOnStaff(const NotesRow& row, const NoteRowContext& context, const SpelledRow& spelled);
