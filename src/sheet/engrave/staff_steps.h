#pragma once

#include "model/staff_pitch.h"

#include <optional>
#include <vector>

// The model's step lookups, answered from tables for the MIDI range: a layout asks them for
// every note several times, and the model searches the staff each time.

// staffStepFromMidi.
int staffStepOf(int midi, int clefStepOffset);
// staffPositionForChordTone.
StaffPosition chordTonePosition(int midi, bool preferFlat, int clefStepOffset);
// midiFromStaffStep.
int midiAtStaffStep(int step, int clefStepOffset);
// keyAwareStaffPosition: a chord tone follows the chord's preference, any other black key is a
// flat exactly in a flat key.
StaffPosition keyAwarePosition(int midi, const std::optional<std::vector<int>>& chordPitchClasses,
                               bool chordPrefersFlat, int keyFlats, int clefStepOffset);
