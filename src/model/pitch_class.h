#pragma once

#include <array>
#include <cstddef>

// Pitch classes and intervals wrap at the octave; negative values wrap upwards.
inline int mod12(int v)
{
    return ((v % 12) + 12) % 12;
}

inline int pitchClass(int midi)
{
    return mod12(midi);
}

// The pitch class of each letter, C D E F G A B as letters 0 … 6.
inline constexpr std::array<int, 7> kLetterPitchClasses{0, 2, 4, 5, 7, 9, 11};

// The letter of a white key's pitch class; -1 for a black key.
inline int letterOfWhiteKey(int pc)
{
    for (int letter = 0; letter < 7; ++letter)
        if (kLetterPitchClasses[size_t(letter)] == mod12(pc))
            return letter;
    return -1;
}

// Note names of the pitch classes, spelt with flats or with sharps.
inline constexpr std::array<const char*, 12> kFlatNames{"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
inline constexpr std::array<const char*, 12> kSharpNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
