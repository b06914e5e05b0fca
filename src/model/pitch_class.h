#pragma once

#include <array>

// Pitch classes and intervals wrap at the octave; negative values wrap upwards.
inline int mod12(int v)
{
    return ((v % 12) + 12) % 12;
}

inline int pitchClass(int midi)
{
    return mod12(midi);
}

// Note names of the pitch classes, spelt with flats or with sharps.
inline constexpr std::array<const char*, 12> kFlatNames{"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
inline constexpr std::array<const char*, 12> kSharpNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
