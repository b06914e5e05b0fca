#pragma once

#include <array>
#include <vector>

// One note-on of a recorded bar: its beat from the bar's start and its key.
struct RecordedBarOnset {
    double beat = 0.0;
    int key = 0;

    friend bool operator==(const RecordedBarOnset&, const RecordedBarOnset&) = default;
};

// Three recorded onsets taken as a triplet: `base` is the value it divides (1, 0.5 or 0.25 beat),
// `start` its first slot from the bar's start. It spans 2 × base; each note lasts 2/3 × base.
struct RecordedTuplet {
    double base = 0.0;
    std::array<RecordedBarOnset, 3> onsets{};
    double start = 0.0;

    friend bool operator==(const RecordedTuplet&, const RecordedTuplet&) = default;
};

// The triplets among a bar's recorded onsets, sorted by start. Larger values first (quarter, eighth,
// sixteenth triplets); each in windows of its span from the bar's start that fit into the bar and do
// not overlap a triplet already found. A window holds a triplet when exactly three onsets fall into it
// (shifted back by a quarter slot, so an onset played a little early counts), both gaps lie within a
// quarter slot of the slot, and they stray from the quarter-beat grid by more than twice that: even
// eighths are no triplet. A bar of no length, or of one that is not finite, has none.
std::vector<RecordedTuplet> detectRecordedTuplets(std::vector<RecordedBarOnset> onsets, double barLength);
