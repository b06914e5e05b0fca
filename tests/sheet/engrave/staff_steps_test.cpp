#include "sheet/engrave/staff_steps.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace staff_steps_test {

namespace {

// The tables answer exactly what the model's lookups answer, for every pitch and both clefs.
TEST(StaffSteps, AgreeWithTheModelsLookups)
{
    const std::optional<std::vector<int>> chords[] = {std::nullopt, std::vector<int>{1, 5, 8},
                                                      std::vector<int>{0, 4, 7}, std::vector<int>{}};
    for (int clef : {0, 12}) {
        for (int midi = -5; midi <= 132; ++midi) {
            ASSERT_EQ(staffStepOf(midi, clef), staffStepFromMidi(midi, clef)) << midi;
            for (bool flat : {false, true}) {
                ASSERT_EQ(chordTonePosition(midi, flat, clef), staffPositionForChordTone(midi, flat, clef)) << midi;
                for (const auto& tones : chords)
                    for (int keyFlats : {0, 2})
                        ASSERT_EQ(keyAwarePosition(midi, tones, flat, keyFlats, clef),
                                  keyAwareStaffPosition(midi, tones, flat, keyFlats, clef))
                            << midi << " flats " << keyFlats;
            }
        }
        for (int step = -60; step <= 80; ++step)
            ASSERT_EQ(midiAtStaffStep(step, clef), midiFromStaffStep(step, clef)) << step;
    }
}

}  // namespace

}  // namespace staff_steps_test
