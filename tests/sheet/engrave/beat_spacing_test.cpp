#include "sheet/engrave/beat_spacing.h"

#include "model/bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace beat_spacing_test {

namespace {

// Onsets 0, 2, 2.5, 3 with ends 2, 2.5, 3, 4: a half, two eighths and a quarter.
BeatSpacing halfTwoEighthsQuarter()
{
    return BeatSpacing::proportional({0, 2, 2.5, 3, 2, 2.5, 3, 4}, 4);
}

Note note(double start, double length)
{
    Note n;
    n.startBeat = start;
    n.lengthBeats = length;
    return n;
}

ChordBar chord(double start, double length)
{
    ChordBar c;
    c.startBeat = start;
    c.lengthBeats = length;
    c.chord = QStringLiteral("C");
    return c;
}

TEST(BeatSpacing, LongNotesAreCompressedAndShortOnesWidened)
{
    const BeatSpacing s = halfTwoEighthsQuarter();
    EXPECT_EQ(s.realBeats(), (std::vector<double>{0, 2, 2.5, 3, 4}));
    // Weights 2^0.6 = 1.515716, 0.5^0.6 = 0.659754 (twice) and 1; their sum is 3.835224.
    const double expected[] = {0, 1.580837, 2.268937, 2.957036, 4};
    ASSERT_EQ(s.effBeats().size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(s.effBeats()[k], expected[k], 1e-5) << k;
    EXPECT_EQ(s.effBeat(0), 0.0);
    EXPECT_EQ(s.effBeat(4), 4.0);
    // Halfway through the first eighth, halfway between its effective ends.
    EXPECT_NEAR(s.effBeat(2.25), (1.580837 + 2.268937) / 2, 1e-5);
    // Outside the bar the outer segments extrapolate.
    EXPECT_NEAR(s.effBeat(-1), -1.580837 / 2, 1e-5);
    EXPECT_NEAR(s.effBeat(5), 4 + (4 - 2.957036), 1e-5);
}

TEST(BeatSpacing, RealBeatUndoesEffBeatInsideAndOutsideTheBar)
{
    const BeatSpacing s = halfTwoEighthsQuarter();
    // The breakpoints map there and back exactly; other beats up to rounding.
    for (double b : {0.0, 2.0, 2.5, 3.0, 4.0})
        EXPECT_EQ(s.realBeat(s.effBeat(b)), b) << b;
    for (double b : {-1.0, 0.7, 2.25, 3.9, 5.5})
        EXPECT_NEAR(s.realBeat(s.effBeat(b)), b, 1e-9) << b;
    EXPECT_NEAR(s.beatFrom(1.580837 * 25, 25), 2.0, 1e-5);
}

TEST(BeatSpacing, WeightsOfOneFourAndAQuarterBeat)
{
    // Gaps 1 and 4: weights 1 and 4^0.6 = 2.297397.
    EXPECT_NEAR(BeatSpacing::proportional({1}, 5).effBeat(1), 5 * 1 / 3.297397, 1e-5);
    // Gaps 0.25 and 1: weights 0.25^0.6 = 0.435275 and 1.
    EXPECT_NEAR(BeatSpacing::proportional({0.25}, 1.25).effBeat(0.25), 1.25 * 0.435275 / 1.435275, 1e-5);
}

TEST(BeatSpacing, LinearWhenNothingLiesInsideTheBar)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> points;
        double length;
    };
    const Case cases[] = {
        {"no points", {}, 4},
        {"onsets at both ends only", {0, 4, 0.00005, 3.99995}, 4},
        {"points outside the bar", {-1, 5, 9}, 4},
        {"zero bar length", {1, 2}, 0},
        {"negative bar length", {1, 2}, -4},
        {"bar length not a number", {1, 2}, nan},
        {"infinite bar length", {1, 2}, inf},
        {"points that are not numbers", {nan, inf}, 4},
    };
    for (const Case& c : cases) {
        const BeatSpacing s = BeatSpacing::proportional(c.points, c.length);
        EXPECT_TRUE(s.isLinear()) << c.name;
        EXPECT_EQ(s, BeatSpacing()) << c.name;
        EXPECT_EQ(s.effBeat(1.7), 1.7) << c.name;
    }
}

TEST(BeatSpacing, OnsetsCloserThanATenThousandthCollapse)
{
    const BeatSpacing s = BeatSpacing::proportional({2.00005, 2}, 4);
    EXPECT_EQ(s.realBeats(), (std::vector<double>{0, 2, 4}));
    EXPECT_DOUBLE_EQ(s.effBeat(2), 2.0);  // two equal gaps stay equal
    // The first of a cluster is the breakpoint.
    EXPECT_EQ(BeatSpacing::proportional({1.99996, 2, 2.00005}, 4).realBeats(), (std::vector<double>{0, 1.99996, 4}));
}

TEST(BeatSpacing, BeatFromNeedsAPositivePixelScale)
{
    const BeatSpacing s = halfTwoEighthsQuarter();
    EXPECT_EQ(s.beatFrom(40, 0), 0.0);
    EXPECT_EQ(s.beatFrom(40, -3), 0.0);
    EXPECT_EQ(BeatSpacing().beatFrom(50, 25), 2.0);
    EXPECT_EQ(BeatSpacing().x(1.5, 20), 30.0);
}

TEST(BeatSpacing, EqualityIsByBreakpoints)
{
    EXPECT_EQ(halfTwoEighthsQuarter(), BeatSpacing::proportional({3, 2.5, 2, 4, 0}, 4));
    EXPECT_EQ(halfTwoEighthsQuarter().hashCode(), BeatSpacing::proportional({3, 2.5, 2}, 4).hashCode());
    EXPECT_NE(halfTwoEighthsQuarter(), BeatSpacing::proportional({2, 2.5}, 4));
    EXPECT_NE(halfTwoEighthsQuarter(), BeatSpacing());
    EXPECT_NE(BeatSpacing(), halfTwoEighthsQuarter());
}

// Gaps kept open in a bar of four beats: the stretches a gap spans take its least, all others give
// up the room alike, so the bar keeps its length. Expected places worked out by hand.
TEST(BeatSpacing, LeastGapsWidenTheirStretchesAndTheOthersShrinkAlike)
{
    struct Case {
        const char* name;
        BeatSpacing base;
        std::vector<BeatSpacing::LeastGap> gaps;
        std::vector<std::pair<double, double>> places;  // beat, effective beat
    };
    const Case cases[] = {
        // 0.5 for the sixteenth at beat 1; the other 3.75 beats share 3.5: 0.9333… each.
        {"one short gap in linear time",
         {},
         {{1, 1.25, 0.5}},
         {{1, 1 * 3.5 / 3.75}, {1.25, 1 * 3.5 / 3.75 + 0.5}, {2.5, 1 * 3.5 / 3.75 + 0.5 + 1.25 * 3.5 / 3.75}, {4, 4}}},
        // The next sixteenth's 0.24 fits its 0.25 beat until the shrinking leaves it 0.2333: then
        // it keeps 0.24 too and the remaining 3.5 beats share 3.26.
        {"a gap the shrinking makes too short is widened in turn",
         {},
         {{1, 1.25, 0.5}, {1.25, 1.5, 0.24}},
         {{1, 3.26 / 3.5}, {1.25, 3.26 / 3.5 + 0.5}, {1.5, 3.26 / 3.5 + 0.74}, {3, 3.26 / 3.5 + 0.74 + 1.5 * 3.26 / 3.5}, {4, 4}}},
        // The half note at 0 … 2 spans 1.580837 effective beats; asked 2.0 it takes them from the
        // eighths and the quarter: (4 − 2) / (4 − 1.580837) of their widths.
        {"a wider half note in a proportional bar",
         halfTwoEighthsQuarter(),
         {{0, 2, 2.0}},
         {{2, 2.0}, {2.5, 2.0 + (2.268937 - 1.580837) * 2 / 2.419163}, {3, 2.0 + (2.957036 - 1.580837) * 2 / 2.419163}, {4, 4}}},
        // Beats 0 … 1 and 1 … 2 ask 2 each, the whole bar: with beats 2 … 4 (2 of them) they all
        // shrink by 4 / 6.
        {"more than the bar holds",
         {},
         {{0, 1, 2.0}, {1, 2, 2.0}},
         {{1, 2.0 * 4 / 6}, {2, 4.0 * 4 / 6}, {3, 4.0 * 4 / 6 + 4.0 / 6}, {4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BeatSpacing spaced = c.base.withLeastGaps(c.gaps, 4);
        for (const auto& [beat, effective] : c.places) {
            EXPECT_NEAR(spaced.effBeat(beat), effective, 1e-5) << "beat " << beat;
            EXPECT_NEAR(spaced.realBeat(spaced.effBeat(beat)), beat, 1e-9) << "beat " << beat;
        }
        EXPECT_EQ(spaced.effBeat(0), 0.0);
        EXPECT_EQ(spaced.effBeat(4), 4.0);
    }
}

TEST(BeatSpacing, GapsAlreadyOpenLeaveTheSpacingAsItIs)
{
    const BeatSpacing s = halfTwoEighthsQuarter();
    // The first eighth spans 0.6881 effective beats, the quarter 1.042964.
    EXPECT_EQ(s.withLeastGaps({{2, 2.5, 0.68}, {3, 4, 1.04}}, 4), s);
    EXPECT_EQ(BeatSpacing().withLeastGaps({{1, 1.25, 0.25}}, 4), BeatSpacing());
    // Nothing asked, or nothing a bar could hold: the spacing as it is.
    EXPECT_EQ(s.withLeastGaps({}, 4), s);
    EXPECT_EQ(s.withLeastGaps({{2, 2.5, std::numeric_limits<double>::quiet_NaN()}, {3, 2, 1.0}}, 4), s);
    // Laid out once more with the same gaps, a widened spacing stays as it is.
    const BeatSpacing spaced = s.withLeastGaps({{2, 2.5, 1.0}}, 4);
    EXPECT_NE(spaced, s);
    EXPECT_EQ(spaced.withLeastGaps({{2, 2.5, 1.0}}, 4), spaced);
}

TEST(BarBeatSpacing, NotesWinOverChordsAndLinearTimeWinsOverBoth)
{
    Bar bar;
    bar.chordBars = {chord(0, 1), chord(1, 3)};
    EXPECT_EQ(barBeatSpacing(bar, 4).realBeats(), (std::vector<double>{0, 1, 4}));
    bar.notes = {note(0, 2), note(2, 0.5), note(2.5, 0.5), note(3, 1)};
    EXPECT_EQ(barBeatSpacing(bar, 4), halfTwoEighthsQuarter());
    EXPECT_TRUE(barBeatSpacing(bar, 4, true).isLinear());
    EXPECT_TRUE(barBeatSpacing(Bar(), 4).isLinear());
    Bar whole;
    whole.notes = {note(0, 4)};
    EXPECT_TRUE(barBeatSpacing(whole, 4).isLinear());
}

}  // namespace

}  // namespace beat_spacing_test
