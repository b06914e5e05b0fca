#pragma once

#include "model/chord_bar.h"
#include "sheet/engrave/notes_row.h"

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
