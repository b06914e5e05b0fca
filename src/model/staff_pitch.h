#pragma once

#include "model/chord_tones.h"

#include <QChar>

#include <optional>
#include <set>
#include <vector>

// Staff steps count white-key steps; step 0 is MIDI 71 (B4, the treble staff's middle line).
// A clef step offset shifts them for the clef in use: 0 for the treble clef, 12 for the bass
// clef (whose step 0 is MIDI 50).

// SMuFL accidental glyphs.
inline constexpr QChar kFlatGlyph(char16_t(0xE260));
inline constexpr QChar kSharpGlyph(char16_t(0xE262));
inline constexpr QChar kNaturalGlyph(char16_t(0xE261));
inline constexpr QChar kDoubleSharpGlyph(char16_t(0xE263));
inline constexpr QChar kDoubleFlatGlyph(char16_t(0xE264));

inline constexpr int kBassClefStepOffset = 12;

// Where a pitch is written: the accidental drawn for spelling reasons (none for a white key) and the step.
struct StaffPosition {
    std::optional<QChar> accidental;
    int step = 0;

    friend bool operator==(const StaffPosition&, const StaffPosition&) = default;
};

// The pitch a click on a staff step means, with the accidental it is written with.
struct StaffStepPitch {
    std::optional<QChar> accidental;
    int midi = 0;

    friend bool operator==(const StaffStepPitch&, const StaffStepPitch&) = default;
};

// MIDI pitch of the white key at a step.
int midiFromStaffStep(int step, int clefStepOffset = 0);
// The step of a white key, or of the white key just below a black key; clamped to −30 … 30 (+ offset).
int staffStepFromMidi(int midi, int clefStepOffset = 0);

// A black key as the flat of the step above (preferFlat) or the sharp of the step below.
StaffPosition staffPositionForChordTone(int midi, bool preferFlat, int clefStepOffset = 0);

// A pitch written on a letter (0 = C … 6 = B): the nearest step of that letter and the sign that
// makes up the difference, up to a double sharp or flat; absent when the letter lies farther away.
std::optional<StaffPosition> staffPositionOnLetter(int midi, int letter, int clefStepOffset = 0);
// A chord tone on the letter of its degree; absent for a pitch the chord does not sound.
std::optional<StaffPosition> chordToneOnLetter(int midi, const std::optional<ChordToneLetters>& letters,
                                               int clefStepOffset = 0);

// A chord tone follows the chord's spelling; any other black key is a flat in a flat key, else a sharp.
StaffPosition keyAwareStaffPosition(int midi, const std::optional<std::vector<int>>& chordPitchClasses,
                                    bool chordPrefersFlat, int keyFlats, int clefStepOffset = 0);

// The pitch meant by a click on a step: a chord tone on the step, else the chord tone a semitone
// away on the preferred side, else the key signature's pitch. Given the letters the chord's tones
// are written on, the chord tone written on the step's letter comes first and no neighbour is
// offered, so that a click gives the pitch drawn where it was made.
StaffStepPitch pitchForStaffStepInChord(int step, const std::optional<std::vector<int>>& chordPitchClasses,
                                        int clefStepOffset, int keyFlats, int keySharps, bool preferFlat,
                                        const std::optional<ChordToneLetters>& letters = std::nullopt);

// The seven pitch classes of a key signature.
std::set<int> keyPitchClasses(int sharps, int flats);
// The sign a key signature sets on the white key of a pitch class: a sharp among its first
// sharps (F C G D A E B), else a flat among its first flats (B E A D G C F), else none.
std::optional<QChar> keySignatureSignOf(int whitePitchClass, int sharps, int flats);
