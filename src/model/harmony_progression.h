#pragma once

#include "model/bar.h"
#include "model/harmony_key.h"

#include <QString>

#include <map>
#include <span>
#include <vector>

// Chord suggestions for bars with melody, once a key is chosen: per bar the diatonic chords that
// cover its notes best, and a whole progression found by a best-path search that favours strong
// root motion and cadences at phrase ends. Pure functions of the bars, the key and the sevenths flag.

struct ChordGuess {
    QString chord;       // "Dm", "G7"
    double score = 0.0;  // 0 … 1

    friend bool operator==(const ChordGuess&, const ChordGuess&) = default;
};

struct ProgressionStep {
    int barIndex = 0;   // position of the bar in the list given
    QString chord;      // chosen by the search
    double score = 0.0; // local score of that chord in that bar
    std::vector<ChordGuess> alternatives;  // the bar's best local guesses (up to three), best first

    // The search chose something other than the bar's best local guess.
    bool differsFromLocal() const;
};

// Diatonic chords ranked by how well they cover the bar's pitched notes, best first; at most
// `limit`, each with a score above 0. Empty for a bar without pitched notes.
std::vector<ChordGuess> guessChordsForBar(const Bar& bar, const KeyGuess& key, bool sevenths, int limit = 3);

// Bar position → its guesses (at most three); bars without guesses are left out.
std::map<int, std::vector<ChordGuess>> guessChordsForBars(std::span<const BarPtr> bars, const KeyGuess& key,
                                                          bool sevenths);

// One step per bar that takes part in the best path, in bar order.
std::vector<ProgressionStep> suggestProgression(std::span<const BarPtr> bars, const KeyGuess& key, bool sevenths);

// Whether a phrase ends after the bar at `position`: at the end of the list, at closing or
// double barlines, before a section label or repeat start; songs that mark none of these get
// phrases of four bars.
bool phraseEndsAfter(std::span<const BarPtr> bars, int position);

// Whether any chord of the bar is neither blank nor "N.C.".
bool barHasChord(const Bar& bar);
