#include "model/staff_pitch.h"

#include "model/pitch_class.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace {

// Semitones between successive white-key steps, going up from B4 and going down from B4.
constexpr std::array<int, 7> kUpCycle = {1, 2, 2, 1, 2, 2, 2};
constexpr std::array<int, 7> kDownCycle = {2, 2, 2, 1, 2, 2, 1};
constexpr int kMiddleLineMidi = 71;

constexpr std::array<int, 7> kSharpOrder = {5, 0, 7, 2, 9, 4, 11};
constexpr std::array<int, 7> kFlatOrder = {11, 4, 9, 2, 7, 0, 5};
constexpr std::array<int, 7> kNaturals = {0, 2, 4, 5, 7, 9, 11};

// Steps this far from the middle line are far outside any keyboard; the bound keeps the
// arithmetic inside int for whatever step a caller passes.
constexpr int64_t kStepLimit = 100'000'000;
// A pitch is placed on one of these steps: below them it sits on the lowest, above on the highest.
constexpr int kLowestSearchedStep = -30;
constexpr int kHighestSearchedStep = 30;


int clampToInt(int64_t v)
{
    return int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int midiAtStep(int64_t s)
{
    s = std::clamp(s, -kStepLimit, kStepLimit);
    if (s == 0)
        return kMiddleLineMidi;
    const bool up = s > 0;
    const int64_t n = up ? s : -s;
    const auto& cycle = up ? kUpCycle : kDownCycle;
    int64_t semitones = 12 * (n / 7);
    for (int64_t i = 0; i < n % 7; ++i)
        semitones += cycle[size_t(i)];
    return int(up ? kMiddleLineMidi + semitones : kMiddleLineMidi - semitones);
}

bool inFirst(const std::array<int, 7>& order, int count, int pitchClass)
{
    const int n = std::clamp(count, 0, 7);
    return std::find(order.begin(), order.begin() + n, pitchClass) != order.begin() + n;
}

bool containsPitchClass(const std::vector<int>& classes, int pc)
{
    return std::find(classes.begin(), classes.end(), pc) != classes.end();
}

bool isBlackKey(int pc) { return std::find(kNaturals.begin(), kNaturals.end(), pc) == kNaturals.end(); }

// Step 0 is a B (letter 6) in the clef the offset names.
int letterOfStep(int64_t step, int clefStepOffset)
{
    return int((((6 + step - clefStepOffset) % 7) + 7) % 7);
}

std::optional<QChar> signFor(int alteration)
{
    switch (alteration) {
    case -2: return kDoubleFlatGlyph;
    case -1: return kFlatGlyph;
    case 1: return kSharpGlyph;
    case 2: return kDoubleSharpGlyph;
    default: return std::nullopt;
    }
}

}  // namespace

int midiFromStaffStep(int step, int clefStepOffset)
{
    return midiAtStep(int64_t(step) - int64_t(clefStepOffset));
}

namespace {

// The highest step whose key is at or below the pitch, found by halving the range (the keys rise
// with the steps). The sheet's step tables ask this for the whole MIDI range when the program
// loads, before main: walking the staff step by step made that half a million instructions, four
// times what halving takes.
int searchedStep(int midi)
{
    int low = kLowestSearchedStep;
    int high = kHighestSearchedStep;
    if (midiAtStep(low) > midi)
        return low;
    while (low < high) {
        const int mid = low + (high - low + 1) / 2;
        if (midiAtStep(mid) <= midi)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

}  // namespace

int staffStepFromMidi(int midi, int clefStepOffset)
{
    // Every note a bar spells asks for its step, several times: the keys' steps are kept.
    static const std::array<int, 128> kSteps = [] {
        std::array<int, 128> steps{};
        for (int m = 0; m < 128; ++m)
            steps[size_t(m)] = searchedStep(m);
        return steps;
    }();
    const int step = midi >= 0 && midi < 128 ? kSteps[size_t(midi)] : searchedStep(midi);
    return clampToInt(int64_t(step) + clefStepOffset);
}

StaffPosition staffPositionForChordTone(int midi, bool preferFlat, int clefStepOffset)
{
    const int step = staffStepFromMidi(midi, clefStepOffset);
    const int natural = midiFromStaffStep(step, clefStepOffset);
    if (natural == midi)
        return StaffPosition{std::nullopt, step};
    if (preferFlat)
        return StaffPosition{kFlatGlyph, clampToInt(int64_t(step) + 1)};
    return StaffPosition{kSharpGlyph, step};
}

std::optional<StaffPosition> staffPositionOnLetter(int midi, int letter, int clefStepOffset)
{
    // A letter two semitones off lies at most two steps away from the white key at or below.
    const int64_t base = staffStepFromMidi(midi, clefStepOffset);
    for (int64_t step = base - 2; step <= base + 2; ++step) {
        if (letterOfStep(step, clefStepOffset) != letter)
            continue;
        const int alteration = midi - midiAtStep(step - clefStepOffset);
        if (alteration < -2 || alteration > 2)
            return std::nullopt;
        return StaffPosition{signFor(alteration), clampToInt(step)};
    }
    return std::nullopt;
}

std::optional<StaffPosition> chordToneOnLetter(int midi, const std::optional<ChordToneLetters>& letters,
                                               int clefStepOffset)
{
    if (!letters)
        return std::nullopt;
    const int letter = (*letters)[size_t(mod12(midi))];
    if (letter < 0)
        return std::nullopt;
    return staffPositionOnLetter(midi, letter, clefStepOffset);
}

StaffPosition keyAwareStaffPosition(int midi, const std::optional<std::vector<int>>& chordPitchClasses,
                                    bool chordPrefersFlat, int keyFlats, int clefStepOffset)
{
    if (chordPitchClasses && containsPitchClass(*chordPitchClasses, mod12(midi)))
        return staffPositionForChordTone(midi, chordPrefersFlat, clefStepOffset);
    return staffPositionForChordTone(midi, keyFlats > 0, clefStepOffset);
}

StaffStepPitch pitchForStaffStepInChord(int step, const std::optional<std::vector<int>>& chordPitchClasses,
                                        int clefStepOffset, int keyFlats, int keySharps, bool preferFlat,
                                        const std::optional<ChordToneLetters>& letters)
{
    const int natural = midiAtStep(int64_t(step) - int64_t(clefStepOffset));
    const int c = mod12(natural);
    int keyPitch = natural;
    if (inFirst(kSharpOrder, keySharps, c))
        keyPitch = natural + 1;
    else if (inFirst(kFlatOrder, keyFlats, c))
        keyPitch = natural - 1;

    if (letters) {
        // The tone nearest the natural first, so a white-key tone wins over an altered one.
        const int letter = letterOfStep(step, clefStepOffset);
        for (int alteration : {0, -1, 1, -2, 2})
            if ((*letters)[size_t(mod12(natural + alteration))] == letter)
                return StaffStepPitch{signFor(alteration), natural + alteration};
        if ((*letters)[size_t(c)] >= 0)
            return StaffStepPitch{std::nullopt, natural};
        return StaffStepPitch{std::nullopt, keyPitch};
    }
    if (chordPitchClasses && !chordPitchClasses->empty()) {
        const std::vector<int>& chord = *chordPitchClasses;
        if (containsPitchClass(chord, c))
            return StaffStepPitch{std::nullopt, natural};
        if (preferFlat) {
            const int below = mod12(natural - 1);
            if (containsPitchClass(chord, below) && isBlackKey(below))
                return StaffStepPitch{kFlatGlyph, natural - 1};
        } else {
            const int above = mod12(natural + 1);
            if (containsPitchClass(chord, above) && isBlackKey(above))
                return StaffStepPitch{kSharpGlyph, natural + 1};
        }
    }
    return StaffStepPitch{std::nullopt, keyPitch};
}

std::optional<QChar> keySignatureSignOf(int whitePitchClass, int sharps, int flats)
{
    if (inFirst(kSharpOrder, sharps, whitePitchClass))
        return kSharpGlyph;
    if (inFirst(kFlatOrder, flats, whitePitchClass))
        return kFlatGlyph;
    return std::nullopt;
}

std::set<int> keyPitchClasses(int sharps, int flats)
{
    std::set<int> result;
    for (int n : kNaturals) {
        if (inFirst(kSharpOrder, sharps, n))
            result.insert(mod12(n + 1));
        else if (inFirst(kFlatOrder, flats, n))
            result.insert(mod12(n - 1));
        else
            result.insert(n);
    }
    return result;
}
