#pragma once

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

// A chord tone follows the chord's spelling; any other black key is a flat in a flat key, else a sharp.
StaffPosition keyAwareStaffPosition(int midi, const std::optional<std::vector<int>>& chordPitchClasses,
                                    bool chordPrefersFlat, int keyFlats, int clefStepOffset = 0);

// The pitch meant by a click on a step: a chord tone on the step, else the chord tone a semitone
// away on the preferred side, else the key signature's pitch.
StaffStepPitch pitchForStaffStepInChord(int step, const std::optional<std::vector<int>>& chordPitchClasses,
                                        int clefStepOffset, int keyFlats, int keySharps, bool preferFlat);

// The seven pitch classes of a key signature.
std::set<int> keyPitchClasses(int sharps, int flats);
