#pragma once

// What a musician reads off a bar of the staff, worked out from the rules of notation alone: the
// natural of the step a head stands on, altered by the sign drawn beside it, else by the last sign
// drawn on that step earlier in the bar, else by the key signature; a note tied on sounds the note
// it continues. Tests compare what is read with what plays.

#include "model/staff_pitch.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace written_pitch {

// One head of a bar, in time order: the step it stands on, the sign drawn beside it (none where none
// is drawn), and whether it is tied on from the head before it (for the bar's first head, from the
// last head of the bar before).
struct Head {
    int step = 0;
    std::optional<QChar> sign;
    bool tiedOn = false;
};

// What each sign says; none for a glyph that is no accidental.
inline std::optional<int> alterationOf(QChar sign)
{
    switch (sign.unicode()) {
    case 0xE264: return -2;
    case 0xE260: return -1;
    case 0xE261: return 0;
    case 0xE262: return 1;
    case 0xE263: return 2;
    default: return std::nullopt;
    }
}

// A signature's sharps fall on F C G D A E B in turn, its flats on B E A D G C F.
inline int keyAlteration(int naturalPitch, int sharps, int flats)
{
    static constexpr std::array<int, 7> kSharpOrder{5, 0, 7, 2, 9, 4, 11};
    static constexpr std::array<int, 7> kFlatOrder{11, 4, 9, 2, 7, 0, 5};
    const int pc = ((naturalPitch % 12) + 12) % 12;
    if (std::find(kSharpOrder.begin(), kSharpOrder.begin() + std::clamp(sharps, 0, 7), pc) !=
        kSharpOrder.begin() + std::clamp(sharps, 0, 7))
        return 1;
    if (std::find(kFlatOrder.begin(), kFlatOrder.begin() + std::clamp(flats, 0, 7), pc) !=
        kFlatOrder.begin() + std::clamp(flats, 0, 7))
        return -1;
    return 0;
}

// The pitch read for each head. `tiedIn` is the pitch read for the head the bar's first is tied on
// from. A tied-on head that carries a sign of its own, or stands on another step, is read as written.
inline std::vector<int> readBar(const std::vector<Head>& heads, int sharps, int flats, int clefStepOffset,
                                std::optional<int> tiedIn = std::nullopt)
{
    std::vector<int> read;
    std::map<int, int> inForce;
    std::optional<int> before = tiedIn;
    std::optional<int> stepBefore;
    for (size_t i = 0; i < heads.size(); ++i) {
        const Head& h = heads[i];
        const int natural = midiFromStaffStep(h.step, clefStepOffset);
        int pitch = 0;
        if (h.tiedOn && !h.sign && before && (i == 0 || stepBefore == h.step)) {
            pitch = *before;
        } else if (const std::optional<int> drawn = h.sign ? alterationOf(*h.sign) : std::nullopt) {
            pitch = natural + *drawn;
            inForce[h.step] = *drawn;
        } else if (const auto found = inForce.find(h.step); found != inForce.end()) {
            pitch = natural + found->second;
        } else {
            pitch = natural + keyAlteration(natural, sharps, flats);
        }
        read.push_back(pitch);
        before = pitch;
        stepBefore = h.step;
    }
    return read;
}

// A pitch as a musician names it, for messages: "F#5".
inline std::string pitchName(int midi)
{
    static constexpr std::array<const char*, 12> kNames{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(kNames[size_t(((midi % 12) + 12) % 12)]) + std::to_string(midi / 12 - 1);
}

// A note as written, for messages and expectations: the letter of its step, the signs it is read
// with and the octave of the step ("E#5", "Bb4", "C##5", "A4").
inline std::string writtenName(int step, int read, int clefStepOffset = 0)
{
    static constexpr std::array<const char*, 12> kLetters{"C", "", "D", "", "E", "F", "", "G", "", "A", "", "B"};
    const int natural = midiFromStaffStep(step, clefStepOffset);
    const int alteration = read - natural;
    std::string signs;
    for (int i = 0; i < alteration; ++i)
        signs += '#';
    for (int i = 0; i > alteration; --i)
        signs += 'b';
    return kLetters[size_t(((natural % 12) + 12) % 12)] + signs + std::to_string(natural / 12 - 1);
}

}  // namespace written_pitch
