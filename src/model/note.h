#pragma once

#include "model/chord_bar.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

// One melody note or rest. Positions and lengths are in quarter-note beats from the start of the bar.
struct Note {
    double startBeat = 0.0;
    double lengthBeats = 0.0;
    bool isRest = false;
    // None: a pitchless note that sounds the root of the chord in force at its start.
    std::optional<int> pitchMidi{};
    BowToNext bowToNext = BowToNext::none;
    std::optional<int> tupletRatio{};  // notes in the tuplet group (3 = triplet)
    std::optional<int> tupletIndex{};  // place in the group, 0 for the first
    // Alteration in semitones against the natural note of the staff step (negative = flat, 0 = natural).
    std::optional<int> forcedAcc{};

    // isRest and the tuplet fields cannot be changed by a copy, and a copy never drops a pitch.
    struct Patch {
        std::optional<double> startBeat{};
        std::optional<double> lengthBeats{};
        std::optional<int> pitchMidi{};
        std::optional<BowToNext> bowToNext{};
        std::optional<int> forcedAcc{};
        bool clearForcedAcc = false;  // wins over forcedAcc
    };

    Note copyWith(const Patch& patch) const;

    QString toString() const;  // diagnostics only

    friend bool operator==(const Note& a, const Note& b);
};

size_t qHash(const Note& note, size_t seed = 0) noexcept;

template <>
struct std::hash<Note> {
    size_t operator()(const Note& note) const noexcept { return qHash(note); }
};
