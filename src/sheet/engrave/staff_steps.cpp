/*
 * Answers step and pitch lookups from tables filled once without a clef offset: the offset is
 * added to a step after the read, or taken off a step before it. Input outside the tables goes to
 * the model's own functions with the offset passed along.
 */
#include "sheet/engrave/staff_steps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace {

// Steps of the white keys of the MIDI range, with room for any clef offset the program uses.
constexpr int kLowestStep = -40;
// Both ends count, so step s sits at index s + 40 of 101 entries.
constexpr int kHighestStep = 60;

struct Tables {
    std::array<int, 128> step{};
    std::array<StaffPosition, 128> sharp{};
    std::array<StaffPosition, 128> flat{};
    std::array<int, kHighestStep - kLowestStep + 1> midi{};

    Tables()
    {
        for (int m = 0; m < 128; ++m) {
            step[size_t(m)] = staffStepFromMidi(m);
            sharp[size_t(m)] = staffPositionForChordTone(m, false);
            flat[size_t(m)] = staffPositionForChordTone(m, true);
        }
        for (int s = kLowestStep; s <= kHighestStep; ++s)
            midi[size_t(s - kLowestStep)] = midiFromStaffStep(s);
    }
};

// Built once when the program loads; the model's lookups it calls need nothing else set up.
const Tables kTables;

const Tables& tables()
{
    return kTables;
}

int withOffset(int step, int clefStepOffset)
{
    // Summed in 64 bits and clamped, since signed int overflow is undefined.
    return int(std::clamp<int64_t>(int64_t(step) + clefStepOffset, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()));
}

}  // namespace

int staffStepOf(int midi, int clefStepOffset)
{
    if (midi < 0 || midi > 127)
        return staffStepFromMidi(midi, clefStepOffset);
    return withOffset(tables().step[size_t(midi)], clefStepOffset);
}

StaffPosition chordTonePosition(int midi, bool preferFlat, int clefStepOffset)
{
    if (midi < 0 || midi > 127)
        return staffPositionForChordTone(midi, preferFlat, clefStepOffset);
    // A copy, so adding the offset leaves the shared table unchanged.
    StaffPosition pos = (preferFlat ? tables().flat : tables().sharp)[size_t(midi)];
    pos.step = withOffset(pos.step, clefStepOffset);
    return pos;
}

int midiAtStaffStep(int step, int clefStepOffset)
{
    // Step 3 with offset 7 gives −4, read at index 36.
    const int64_t s = int64_t(step) - clefStepOffset;
    if (s < kLowestStep || s > kHighestStep)
        return midiFromStaffStep(step, clefStepOffset);
    return tables().midi[size_t(s - kLowestStep)];
}

StaffPosition keyAwarePosition(int midi, const std::optional<std::vector<int>>& chordPitchClasses,
                               bool chordPrefersFlat, int keyFlats, int clefStepOffset)
{
    // A C++ remainder takes the dividend's sign, so −1 gives −1 first and 11 after the second
    // modulo.
    const int pc = ((midi % 12) + 12) % 12;
    const bool chordTone =
        chordPitchClasses && std::find(chordPitchClasses->begin(), chordPitchClasses->end(), pc) != chordPitchClasses->end();
    // With no chord classes, or an empty list, the key alone decides.
    return chordTonePosition(midi, chordTone ? chordPrefersFlat : keyFlats > 0, clefStepOffset);
}
