#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct Bar;

// The one mapping between beats inside a bar and horizontal positions. Linear time maps a beat to
// itself; proportional spacing turns the bar's onsets into breakpoints and gives each stretch a
// width that grows less than linearly with its duration, so long notes are compressed and short
// ones get room. Either way a bar of length L spans effective beats 0 … L.
//
// Every row, painter and hit test of a bar asks the same value, so note heads, chord blocks,
// click targets and the playback cursor line up.
class BeatSpacing {
public:
    // Linear time. All linear values share one state and compare equal.
    BeatSpacing() = default;

    // The spacing of a bar with onsets and ends at `points`; linear when no point lies strictly
    // inside 0 … barLength or when barLength is not a positive finite number.
    static BeatSpacing proportional(const std::vector<double>& points, double barLength);

    // At least `least` effective beats between the beats `from` and `to` (from < to).
    struct LeastGap {
        double from = 0.0;
        double to = 0.0;
        double least = 0.0;
    };
    // This spacing with every gap widened to its least: the stretches a gap spans grow together,
    // all others give up the room alike, so the bar keeps its length. The gaps must not overlap.
    // Where they ask more than the bar holds, all of them and the rest shrink alike. A spacing
    // that already keeps every gap comes back as it is.
    BeatSpacing withLeastGaps(const std::vector<LeastGap>& gaps, double barLength) const;

    double effBeat(double beat) const;
    double realBeat(double effectiveBeat) const;
    double x(double beat, double pxPerBeat) const { return effBeat(beat) * pxPerBeat; }
    // Not clamped to the bar: callers hold x or the result in range themselves.
    double beatFrom(double x, double pxPerBeat) const;

    bool isLinear() const { return lists_ == nullptr; }
    // Breakpoints in musical and in effective beats; empty for linear time.
    const std::vector<double>& realBeats() const;
    const std::vector<double>& effBeats() const;

    size_t hashCode() const;
    friend bool operator==(const BeatSpacing& a, const BeatSpacing& b);

private:
    struct Lists {
        std::vector<double> real;
        std::vector<double> eff;
    };
    std::shared_ptr<const Lists> lists_;
};

// The spacing of one bar: proportional to its notes (rests and tuplet notes included), or to its
// chords when it has no notes; linear when asked for or when there is nothing to space by.
BeatSpacing barBeatSpacing(const Bar& bar, double barLength, bool linearTime = false);
