#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// What a MusicXML chord kind and its degrees mean, as the intervals above the root they sound, and the
// way back: the kind and degrees that say a chord, and a chord suffix of this program that sounds it.
// Other programs build the chord from kind and degrees alone, so these must say the same chord as the
// suffix that travels in the kind's text.
namespace musicxml_kinds {

// Bit i: the tone i semitones above the root (0 to 11) sounds.
using Intervals = std::uint16_t;

enum class DegreeType { add, alter, subtract };

// A "degree" element: the chord degree (1 the root, 3 the third, 9 the ninth …), its alteration in
// semitones and what it does to the chord of the kind.
struct Degree {
    int value = 0;
    int alter = 0;
    DegreeType type = DegreeType::add;

    friend bool operator==(const Degree&, const Degree&) = default;
};

// The intervals of a kind value with its degrees applied, by the standard's definitions; none for a
// value the standard does not define and for "none". An "add" degree counts from a dominant chord
// (major and perfect intervals, a minor seventh); "alter" and "subtract" act on the degree of that
// number the chord already has.
std::optional<Intervals> intervalsOf(std::string_view kind, std::span<const Degree> degrees = {});

// A kind value and the degrees that say exactly the given intervals: the kind that matches the
// chord's third, fifth and seventh (the ninth, 11th and 13th kinds only when the chord holds those
// tones unaltered), one degree for each tone the kind does not give.
struct KindAndDegrees {
    const char* kind = "major";
    std::vector<Degree> degrees;
};
KindAndDegrees describe(Intervals chord);

// A chord suffix of this program (as it stores chords) whose tones are the given intervals; when its
// chord syntax cannot say them all, the suffix that comes closest.
QString suffixFor(Intervals chord);

// How far a chord that sounds `said` is from one meant to sound `meant`: 0 when they are the same,
// more for a wrong third or seventh than for a wrong tension.
int distance(Intervals said, Intervals meant);

// The intervals of pitch classes above a root pitch class.
Intervals intervalsAbove(const std::vector<int>& pitchClasses, int root);

}  // namespace musicxml_kinds
