#pragma once

#include <optional>
#include <vector>

// One ending of a volta group: a bar range, an optional second segment and the passes it plays on.
struct VoltaEnding {
    int firstBar = 0;
    int lastBar = 0;
    std::optional<int> firstBar2{};
    std::optional<int> lastBar2{};
    // Passes counted from 1; empty = labelled by its position and sounding on every pass.
    std::vector<int> passes{};

    VoltaEnding copyWith(std::vector<int> newPasses) const;

    bool hasSecondSegment() const { return firstBar2.has_value() && lastBar2.has_value(); }
    int definitiveLastBar() const;

    friend bool operator==(const VoltaEnding&, const VoltaEnding&) = default;
};

// One group of volta brackets. The first ending is the one that closes with the repeat end.
struct VoltaPair {
    std::vector<VoltaEnding> endings{};

    VoltaPair() = default;
    explicit VoltaPair(std::vector<VoltaEnding> endings);
    // The two-ending form: passes [1] from the volta1 values and [2] from the volta2 values.
    VoltaPair(int volta1FirstBar, int volta1LastBar, int volta2FirstBar, int volta2LastBar,
              std::optional<int> volta1FirstBar2 = std::nullopt, std::optional<int> volta1LastBar2 = std::nullopt,
              std::optional<int> volta2FirstBar2 = std::nullopt, std::optional<int> volta2LastBar2 = std::nullopt);

    VoltaPair copyWith(std::vector<VoltaEnding> newEndings) const;

    // The accessors below read the first (or second) ending; a pair without endings answers 0 / none.
    int volta1FirstBar() const;
    std::optional<int> volta1FirstBar2() const;
    int volta2FirstBar() const;  // the second ending, or the first when there is only one
    std::optional<int> volta2FirstBar2() const;

    bool isSegmentStart(int barIndex) const;
    bool isContinuationSegment(int barIndex) const;

    friend bool operator==(const VoltaPair&, const VoltaPair&) = default;
};
