#pragma once

#include "model/bar.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

// Key finding over a song or a stretch of bars: melody notes and chord symbols become weighted
// pitch classes, which are correlated with the major and minor key profiles of all 24 keys.
// Every function is pure and answers any input; the bars are a whole song's or any stretch of
// them, and null bar pointers are skipped.

// A pitch with its weight. Melody entries carry a MIDI pitch, chord entries a pitch class; only
// the value mod 12 counts.
struct WeightedPitch {
    int pitchMidi = 0;
    double weight = 0.0;

    friend bool operator==(const WeightedPitch&, const WeightedPitch&) = default;
};

// One key candidate.
struct KeyGuess {
    QString name;  // German key name: "C-Dur", "a-Moll"
    int sharps = 0;
    int flats = 0;
    bool isMinor = false;
    int tonicPc = 0;
    double correlation = 0.0;  // -1 … 1
    double confidence = 0.0;   // 0 … 1; set only on the best guess of a list
};

struct HarmonyResult {
    std::vector<KeyGuess> keys;           // up to three, best first, from melody and chords blended
    std::optional<KeyGuess> melodyKey;    // best guess from the melody alone
    std::optional<KeyGuess> chordsKey;    // best guess from the chords alone
};

enum class KeyDoubtKind { parallelKeys, oneToneApart, noDominantSeventh, littleMaterial };

QString valueName(KeyDoubtKind value);
QString debugText(KeyDoubtKind value);  // "KeyDoubtKind.parallelKeys"

// One reason why the key found may be unclear.
struct KeyDoubt {
    KeyDoubtKind kind = KeyDoubtKind::littleMaterial;
    std::optional<QString> keyA;  // name of the best guess
    std::optional<QString> keyB;  // name of the second guess
    std::optional<QString> tone;  // German name of the tone in which the two keys differ

    friend bool operator==(const KeyDoubt&, const KeyDoubt&) = default;
};

// Melody: every pitched note that is not a rest, weighted by its length (1 when the length is 0 or less).
std::vector<WeightedPitch> weightedPitchesOf(std::span<const BarPtr> bars);

// Chords: the tones of every chord (root 1.5 ×, others 1 × its length), the resolution tonic of
// every dominant seventh (3.0), and finally the root of the last chord (2.5).
std::vector<WeightedPitch> weightedPitchesOfChords(std::span<const BarPtr> bars);

// Up to three guesses, best first; only the first carries a confidence. Empty for empty input.
std::vector<KeyGuess> guessKey(const std::vector<WeightedPitch>& pitches);

HarmonyResult analyzeHarmony(std::span<const BarPtr> bars);

// Reasons for doubt when the best guess is less than fairly sure (confidence below 0.6).
std::vector<KeyDoubt> explainKeyDoubt(const HarmonyResult& result, std::span<const BarPtr> bars);
