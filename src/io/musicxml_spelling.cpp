#include "io/musicxml_spelling.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

PitchSpelling spellPitch(int pitch, const std::optional<int>& writtenAccidental, bool preferFlats)
{
    static constexpr std::array<std::pair<char, int>, 12> kSharps{
        {{'C', 0}, {'C', 1}, {'D', 0}, {'D', 1}, {'E', 0}, {'F', 0}, {'F', 1}, {'G', 0}, {'G', 1}, {'A', 0}, {'A', 1}, {'B', 0}}};
    static constexpr std::array<std::pair<char, int>, 12> kFlats{
        {{'C', 0}, {'D', -1}, {'D', 0}, {'E', -1}, {'E', 0}, {'F', 0}, {'G', -1}, {'G', 0}, {'A', -1}, {'A', 0}, {'B', -1}, {'B', 0}}};
    static constexpr std::array<char, 12> kWhite{'C', 0, 'D', 0, 'E', 'F', 0, 'G', 0, 'A', 0, 'B'};
    const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const auto pcOf = [](int p) { return ((p % 12) + 12) % 12; };
    PitchSpelling s;
    int natural = pitch;
    if (writtenAccidental) {
        natural = pitch - *writtenAccidental;
        while (kWhite[static_cast<size_t>(pcOf(natural))] == 0)
            --natural;
        s.step = kWhite[static_cast<size_t>(pcOf(natural))];
        s.alter = pitch - natural;
    } else {
        const auto& row = (preferFlats ? kFlats : kSharps)[static_cast<size_t>(pcOf(pitch))];
        s.step = row.first;
        s.alter = row.second;
        natural = pitch - s.alter;
    }
    // The file's octaves run from 0 to 9; the lowest MIDI octave has no place there.
    s.octave = std::clamp(floorDiv(natural, 12) - 1, 0, 9);
    return s;
}

std::optional<int> accidentalKeepingSpelling(int pitch, char step, int alter, bool preferFlats)
{
    if (alter < -1 || alter > 1)
        return std::nullopt;
    const PitchSpelling own = spellPitch(pitch, std::nullopt, preferFlats);
    if (own.step == step && own.alter == alter)
        return std::nullopt;
    return alter;
}
