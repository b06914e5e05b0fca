#pragma once

#include "model/chord_bar.h"
#include "model/song.h"
#include "sheet/engrave/notes_row.h"

#include <optional>
#include <span>
#include <vector>

// A chord of an earlier bar that sounds on into a bar.
struct ChordContinuation {
    ChordBar chord;
    bool fitsGap = false;  // it ends no later than the bar's first own chord
    bool selected = false;
    double beats = 0.0;    // beats of the bar it covers
    int sourceBar = 0;
    int sourceChord = 0;
    ChordVoicing voicing;
};

// The chord of an earlier bar that sounds on into each bar of a line (none for a bar it does not
// reach): its chord, the beats of the bar it covers, whether it ends by the bar's first own chord and
// where it is kept; not whether it is selected, nor its voicing. `source` is the last bar with chords
// before the line (−1 for none), `overhang` where its last chord ends, in beats from the line's
// start, and `lengths` the beats of the line's bars, from `firstBar` on.
std::vector<std::optional<ChordContinuation>> continuationsInLine(const Song& song, int firstBar,
                                                                  std::span<const double> lengths, int source,
                                                                  double overhang);
