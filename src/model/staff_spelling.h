#pragma once

#include "model/chord_bar.h"
#include "model/chord_tones.h"
#include "model/staff_pitch.h"

#include <QChar>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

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
