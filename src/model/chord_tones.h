#pragma once

#include "model/bar.h"  // AutoChordNotesMode

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A note name at the start of a text: its pitch class (0 to 11, C = 0) and how many characters it took.
struct ParsedRoot {
    int pitchClass = 0;
    int length = 1;  // 1 or 2

    friend bool operator==(const ParsedRoot&, const ParsedRoot&) = default;
};

// The letter each tone of a chord is written on, by pitch class: 0 = C, 1 = D … 6 = B, −1 for a
// pitch class the chord does not sound.
using ChordToneLetters = std::array<int8_t, 12>;

// Chord symbols as numbers: the pitch classes a chord sounds, its root and bass, and whether its
// black keys are written as flats. Pitch classes are 0 to 11 with C = 0.
//
// root, bass and tones normalise the text first. They read it as stored text, in which a bare
// upper-case B is always B natural (a German-reading user's B flat is already stored as "Bb"),
// so they do not depend on the note-name setting.
class ChordTones {
public:
    ChordTones() = delete;

    // Sorted, distinct pitch classes; absent for "", "N.C.", "Varnel", "/", "%" and texts without a root.
    static std::optional<std::vector<int>> tones(const QString& chord);
    static std::optional<int> root(const QString& chord);
    // The slash bass when the part after the last "/" is a whole note name, else the root.
    static std::optional<int> bass(const QString& chord);
    // Whether black keys of the chord are spelled as flats. Reads the text as given.
    static bool preferFlat(const QString& chord);
    // Every tone on the letter of its degree above the root (the third on the third letter, a flat
    // ninth on the second, a sharp eleventh on the fourth, a sixth or thirteenth on the sixth), so
    // that no two degrees share a letter; absent where the chord has no tones.
    static std::optional<ChordToneLetters> toneLetters(const QString& chord);
    // Note letter (either case) with an optional "#" or "b" at the start of the text.
    static std::optional<ParsedRoot> parseRoot(QStringView text);
    // The root map: C 0, D 2, E 4, F 5, G 7, A 9, B 11 for an upper-case letter, else absent.
    static std::optional<int> letterPitchClass(QChar upperCaseLetter);
};

// MIDI pitches of the automatic chord notes of a bar: the root, or the chord's tones stacked within
// one octave above the root (explicit pitches win when given and not empty). Middle C (60) is the
// base in the treble clef, 48 for any other clef step offset. When there is nothing to place the
// result is the one-element list holding the absent value, never an empty list.
std::vector<std::optional<int>> autoChordStackPitches(const QString& chord, int clefStepOffset,
                                                      AutoChordNotesMode mode,
                                                      const std::optional<std::vector<int>>& explicitPitches =
                                                          std::nullopt);
