#pragma once

#include "model/chord_bar.h"
#include "model/chord_tones.h"
#include "model/note.h"
#include "model/staff_pitch.h"

#include <QChar>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct Song;

// How the staff writes the pitches of a bar: the step a note stands on, the sign that spells it,
// and the sign it shows where signs carry through the bar. The sheet draws its notes so, and a
// MusicXML export writes each note as the sheet draws it.

// The chords of one bar, read once: their pitch classes, the letters their degrees are written on
// and their flat preference.
class BarChords {
public:
    explicit BarChords(const std::vector<ChordBar>& chords);

    struct Chord {
        double start = 0.0;
        double length = 0.0;
        bool noChord = false;
        bool emptyText = false;
        std::optional<std::vector<int>> tones;
        std::optional<ChordToneLetters> letters;
        bool preferFlat = true;
    };

    // A place with no harmony: no tones, no letters, flats preferred.
    static const Chord& none();

    // The first chord that covers the beat, or none.
    const Chord* covering(double beat) const;
    // The first chord covering the beat that is not "N.C." (and, when asked, has a text).
    const Chord* coveringWithHarmony(double beat, bool skipEmpty) const;

    bool preferFlatForChordAt(double beat) const;
    const std::optional<std::vector<int>>& tonesForChordAt(double beat) const;
    const std::optional<ChordToneLetters>& lettersForChordAt(double beat) const;

private:
    std::vector<Chord> chords_;
};

// The facts of one chord text that spelling needs, as BarChords keeps them.
struct ChordSpellingFacts {
    bool noChord = false;
    std::optional<std::vector<int>> tones;
    std::optional<ChordToneLetters> letters;
    bool preferFlat = true;
};
const ChordSpellingFacts& chordSpellingFacts(const QString& chord);

// How pitches are spelled on one staff.
struct StaffSpelling {
    // Key-based: a pitch that is no chord tone follows the key (flats exactly in a flat key), signs
    // carry through the bar by step and the key signature's need none. Chord-based: it follows the
    // chord, and every black key shows its sign.
    bool keyBased = true;
    int clefStepOffset = 0;
    int keySharps = 0;
    int keyFlats = 0;

    // A chord tone stands on the letter of its degree; any other pitch follows the display.
    StaffPosition spell(int midi, const std::optional<std::vector<int>>& tones, bool preferFlat,
                        const std::optional<ChordToneLetters>& letters) const;
    // Spelled with the chord of the bar at the beat.
    StaffPosition spellAt(int midi, const BarChords& chords, double beat) const;
    // Spelled with the given chord, or as under no harmony.
    StaffPosition spellWith(int midi, const BarChords::Chord* chord) const;
    // A forced accidental writes the natural it alters: −1 flat, 0 natural (no sign), +1 sharp.
    StaffPosition forced(int midi, int acc) const;
    // The key signature's sign on a step, or none.
    std::optional<QChar> keySignatureSign(int step) const;
};

// The signs of one bar in the key-based display, note by note in time order (notes that start
// together from the lowest step up): a sign holds on its step to the end of the bar.
class CarriedSigns {
public:
    explicit CarriedSigns(const StaffSpelling& spelling) : spelling_(spelling) {}

    // The sign a note on `step` shows, written with `sign` (none for the plain step): none where
    // the sign in force on the step, or else the key signature's, already says it; otherwise its
    // own sign, or a natural, which is in force on the step from then on.
    std::optional<QChar> shown(int step, std::optional<QChar> sign);

private:
    StaffSpelling spelling_;
    std::vector<std::pair<int, std::optional<QChar>>> inForce_;
};

// A note tied over the barline into the first note of a bar: its pitch and the step its start is
// written on. The note it ties into is written on that step too, and shows no sign of its own.
struct TiedNote {
    int pitch = 0;
    int step = 0;

    friend bool operator==(const TiedNote&, const TiedNote&) = default;
};

// How the staff writes one note of a bar: the step and sign it is spelled with (before any sign is
// carried through the bar), and whether it continues a note tied on to it, in the bar or over the
// barline, whose step it takes and which leaves it no sign of its own.
struct WrittenNote {
    StaffPosition position;
    bool tiedOn = false;

    friend bool operator==(const WrittenNote&, const WrittenNote&) = default;
};

// The notes of one bar (in time order) as the staff writes them: by note, none for rests and notes
// without pitch. Notes that start together with the same length are one chord on the staff, its
// further notes spelled with the chord at their start; `tiedIn` is the note the bar before ties
// into the bar's first note.
std::vector<std::optional<WrittenNote>> writtenNotes(const std::vector<Note>& notes, const BarChords& chords,
                                                     const StaffSpelling& spelling,
                                                     const std::optional<TiedNote>& tiedIn = std::nullopt);

// The note with the latest start, and the one with the earliest (the first of equals); none for no notes.
const Note* latestNote(const std::vector<Note>& notes);
const Note* earliestNote(const std::vector<Note>& notes);

// Two notes meet at a barline when the first ends at its bar's end and the second starts at the
// next bar's start, each within 0.01 beat: only such notes can be joined by a bow across it.
bool notesMeetAtBarline(const Note& note, const Note& next, double barBeats);

// The note a bar ties over its end barline, as the staff writes it: its latest note, when that is
// tied, has a pitch and reaches the bar's end. `tiedIn` is the note tied into the bar's first note.
std::optional<TiedNote> noteTiedOver(const std::vector<Note>& notes, const BarChords& chords, double barLength,
                                     const StaffSpelling& spelling, const std::optional<TiedNote>& tiedIn);
// The same note as the next bar's first note takes it: when the next bar's earliest note has its
// pitch and starts at the barline; none otherwise.
std::optional<TiedNote> tiedInto(const std::optional<TiedNote>& over, const std::vector<Note>& next);

// Whether the latest note of the bar before `bar` is tied into the bar's earliest note: a tie, the
// same pitch, the two meeting at the barline.
bool tiedOverBarlineInto(const Song& song, int bar);

// The note the bar before ties into bar `bar` of the song, as the staff writes it: its latest note
// is tied, and the bar's earliest note has its pitch and meets it at the barline. A note that was
// itself tied on from further back is written as the start of the whole run. None otherwise, and
// for the first bar and for notes without pitch.
std::optional<TiedNote> noteTiedInto(const Song& song, int bar, const StaffSpelling& spelling);
