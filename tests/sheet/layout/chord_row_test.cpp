/*
 * Checks how a bar's chord row is cut into chords, incoming continuations and gaps, and what is
 * then worked out from that list. Most tests build a few chords, pass them to chordRowSegments
 * with an optional continuation, the bar's length and a trailing pre-extension, and compare the
 * order of the result as a short string of letters. The same segments then feed chordBlockInputs,
 * chordRowWidths and segmentKey, which take them by position or one at a time, so the order has to
 * be right first. The last tests cover the grid step, the zone heights, colours and text styles,
 * and the slash count, which need no segments.
 */
#include "sheet/layout/chord_row.h"

#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chord_row_test {

namespace {

ChordBar chordAt(double start, double length, const QString& text = QStringLiteral("C"))
{
    ChordBar c;
    c.startBeat = start;
    c.lengthBeats = length;
    c.chord = text;
    return c;
}

// One letter per segment: C a chord, K a continuation, g a gap that is a slot, t a gap that is
// not. The last branch takes whatever is left to be a gap, so std::get throws if the variant gains
// another alternative.
std::string kinds(const std::vector<BarSegment>& segments)
{
    std::string out;
    for (const BarSegment& s : segments) {
        if (std::holds_alternative<ChordSegment>(s))
            out += "C";
        else if (std::holds_alternative<ChordContinuationSegment>(s))
            out += "K";
        else
            out += std::get<GapSegment>(s).isSlot ? "g" : "t";
    }
    return out;
}

TEST(ChordRowSegments, ChordGapChordWithTheBlockLimitsAtTheGapEdges)
{
    const std::vector<ChordBar> chords{chordAt(0, 2), chordAt(3, 1)};
    const auto segments = chordRowSegments(chords, std::nullopt, 4.0, 0.0);
    // An assertion rather than an expectation: the std::get and index accesses below rely on this
    // order and count, and would throw or read past the end otherwise.
    ASSERT_EQ(kinds(segments), "CgC");
    EXPECT_EQ(std::get<GapSegment>(segments[1]), (GapSegment{2.0, 1.0, true}));

    const ChordBlockInputs first = chordBlockInputs(segments, 0, 4.0, false);
    EXPECT_DOUBLE_EQ(first.prevEndBeat, 0.0);
    EXPECT_DOUBLE_EQ(first.nextStartBeat, 3.0) << "the gap's end";
    const ChordBlockInputs second = chordBlockInputs(segments, 2, 4.0, false);
    EXPECT_DOUBLE_EQ(second.prevEndBeat, 2.0) << "the gap's start";
    EXPECT_DOUBLE_EQ(second.nextStartBeat, 4.0) << "nothing follows: the bar length";
    EXPECT_DOUBLE_EQ(second.resizeLimitBeats, 256.0);

    const ChordRowWidths w = chordRowWidths(segments, BeatSpacing(), 4.0, 206.0);
    // 206 px less two 2 px spacers is 202 px for 4 beats.
    EXPECT_DOUBLE_EQ(w.pixelsPerBeat, 50.5);
    // Weights are hundredths of a pixel as integers: 2 beats × 50.5 = 101 px gives 10100. The
    // spacers are not part of them, but they do count in the left positions.
    EXPECT_EQ(w.weights, (std::vector<int>{10100, 5050, 5050}));
    EXPECT_DOUBLE_EQ(w.left[1], 101.0 + 2.0);
    EXPECT_DOUBLE_EQ(w.width[2], 50.5);
}

TEST(ChordRowSegments, GapsOfAHundredthOfABeatOrLessVanish)
{
    struct Row {
        double secondStart;
        const char* kinds;
    };
    // The second chord moves by a thousandth of a beat: starting at 2.01 it follows the first
    // directly, at 2.011 a gap appears between them. The closing g is the room from the second
    // chord's end, about 3.01, to 4.
    for (const Row& r : {Row{2.01, "CCg"}, Row{2.011, "CgCg"}}) {
        const std::vector<ChordBar> chords{chordAt(0, 2), chordAt(r.secondStart, 1)};
        EXPECT_EQ(kinds(chordRowSegments(chords, std::nullopt, 4.0, 0.0)), r.kinds) << r.secondStart;
    }
}

TEST(ChordRowSegments, EmptyBarIsOneSlotWeighedByItsWholeWidth)
{
    const auto segments = chordRowSegments({}, std::nullopt, 4.0, 0.0);
    ASSERT_EQ(kinds(segments), "g");
    EXPECT_EQ(std::get<GapSegment>(segments[0]), (GapSegment{0.0, 4.0, true}));
    const ChordRowWidths w = chordRowWidths(segments, BeatSpacing(), 4.0, 123.456);
    EXPECT_EQ(w.weights, std::vector<int>{12346}) << "round(100 × W), no spacer";
    EXPECT_DOUBLE_EQ(w.width[0], 123.456);
    EXPECT_EQ(segmentKey(segments[0]), QStringLiteral("gap-0-4"));
}

TEST(ChordRowSegments, TrailingPreExtensionLeavesAnInvisibleZone)
{
    const std::vector<ChordBar> chords{chordAt(0, 2)};
    // The 0.5 is taken off the bar's end, so the usable part stops at 3.5: the slot runs from 2 to
    // 3.5 and the last half beat becomes a gap that is no slot.
    const auto segments = chordRowSegments(chords, std::nullopt, 4.0, 0.5);
    ASSERT_EQ(kinds(segments), "Cgt");
    EXPECT_EQ(std::get<GapSegment>(segments[1]), (GapSegment{2.0, 1.5, true}));
    EXPECT_EQ(std::get<GapSegment>(segments[2]), (GapSegment{3.5, 0.5, false}));
    EXPECT_EQ(segmentKey(segments[1]), QStringLiteral("gap-2-1.5"));
}

TEST(ChordRowSegments, ChordRunningPastTheBarEndIsCutAtTheUsableEndAndOpensRight)
{
    const std::vector<ChordBar> chords{chordAt(0, 2), chordAt(2, 3)};
    const auto segments = chordRowSegments(chords, std::nullopt, 4.0, 0.0);
    ASSERT_EQ(kinds(segments), "CC");
    EXPECT_DOUBLE_EQ(std::get<ChordSegment>(segments[1]).length, 2.0);
    // Asked of the chords themselves, because the segment has already been cut: the chord runs
    // from 2 to 5, while its segment ends at 4 and no longer shows the overrun.
    ASSERT_TRUE(hasOutgoingContinuation(chords, 4.0));
    EXPECT_TRUE(chordBlockInputs(segments, 1, 4.0, true).openRight);
    EXPECT_FALSE(chordBlockInputs(segments, 0, 4.0, true).openRight) << "a chord follows it";
    EXPECT_FALSE(hasOutgoingContinuation({chordAt(0, 4.0001)}, 4.0)) << "within 0.0001";
}

TEST(ChordRowSegments, IncomingContinuationComesFirstAndFollowingChordStartsAtZero)
{
    ChordContinuation k;
    k.chord = chordAt(2, 3, QStringLiteral("Am"));
    k.fitsGap = true;
    // The source chord covers 2 to 5 in its own bar of 4 beats, so one beat is carried over. It
    // fills 0 to 1 here, which leaves the gap from 1 to 2 before the chord.
    k.beats = 1.0;
    k.sourceBar = 4;
    k.sourceChord = 1;
    const std::vector<ChordBar> chords{chordAt(2, 2)};
    const auto segments = chordRowSegments(chords, k, 4.0, 0.0);
    ASSERT_EQ(kinds(segments), "KgC");
    EXPECT_EQ(std::get<GapSegment>(segments[1]), (GapSegment{1.0, 1.0, true}));
    EXPECT_EQ(segmentKey(segments[0]), QStringLiteral("chord-cont-4-1"));
    // The key counts chords, not segments: this is the third segment but the first chord of the
    // bar.
    EXPECT_EQ(segmentKey(segments[2]), QStringLiteral("chord-0"));

    const std::vector<ChordBar> direct{chordAt(1, 3)};
    const auto after = chordRowSegments(direct, k, 4.0, 0.0);
    ASSERT_EQ(kinds(after), "KC");
    // The limit is 0 although the continuation ends at beat 1, so a continuation does not bound
    // the block after it the way a gap does.
    EXPECT_DOUBLE_EQ(chordBlockInputs(after, 1, 4.0, false).prevEndBeat, 0.0) << "after the continuation";
}

TEST(ChordRowSegments, BlockFlagsFollowTheChord)
{
    ChordBar early = chordAt(0, 2, QString());
    // The pre-extension is what opens the block to the left, and the null text is what makes it
    // start empty; the two flags are independent of the chord's length.
    early.preExtension = 0.125;
    const std::vector<ChordBar> chords{early};
    const auto segments = chordRowSegments(chords, std::nullopt, 4.0, 0.0);
    const ChordBlockInputs in = chordBlockInputs(segments, 0, 4.0, false);
    EXPECT_TRUE(in.openLeft);
    EXPECT_TRUE(in.startsEmpty);
}

TEST(ChordRowSegments, WeightsFollowTheSpacing)
{
    // Onsets 0, 2, 3 in a 4-beat bar: gaps 2, 1, 1 weigh 2^0.6 = 1.5157, 1, 1 (sum 3.5157).
    const std::vector<ChordBar> chords{chordAt(0, 2), chordAt(2, 1), chordAt(3, 1)};
    const auto segments = chordRowSegments(chords, std::nullopt, 4.0, 0.0);
    // The list holds the start and end of the three chords in turn, so inner beats occur twice;
    // the repeats add no gap of their own.
    const BeatSpacing spacing = BeatSpacing::proportional({0, 2, 2, 3, 3, 4}, 4.0);
    const ChordRowWidths w = chordRowWidths(segments, spacing, 4.0, 104.0);
    // 100 px at 25 px per beat: 100 × 1.5157 / 3.5157 = 43.11 px, then 28.44 px each.
    EXPECT_EQ(w.weights, (std::vector<int>{4311, 2844, 2844}));
}

TEST(ChordGridStep, HeldBetweenAQuarterAndTwoBeats)
{
    struct Row {
        double subdivisions;
        double step;
    };
    // The step is one beat divided by the subdivisions, then clamped: 8 would give 0.125 and is
    // raised to 0.25, 0.25 would give 4 and is lowered to 2.
    for (const Row& r : {Row{2, 0.5}, Row{4, 0.25}, Row{8, 0.25}, Row{0.5, 2.0}, Row{0.25, 2.0}, Row{1, 1.0}})
        EXPECT_DOUBLE_EQ(chordGridStep(r.subdivisions), r.step) << r.subdivisions;
}

TEST(ChordZones, ScreenAndPrint)
{
    EXPECT_DOUBLE_EQ(chord_zone::rowHeight(false), 35.0);
    EXPECT_DOUBLE_EQ(chord_zone::rowHeight(true), 32.0);
    EXPECT_DOUBLE_EQ(chord_zone::nameZoneHeight(false), 35.0);
    EXPECT_DOUBLE_EQ(chord_zone::nameZoneHeight(true), 14.0);
    // rgba() puts alpha in the top byte, so the leading FF means fully opaque.
    EXPECT_EQ(chord_zone::nameColor(false).rgba(), 0xFF3D3D3Du);
    EXPECT_EQ(chord_zone::nameColor(true).rgba(), 0xFF1A1A1Au);

    ChordBar nc = chordAt(0, 4, QStringLiteral("n.c."));
    EXPECT_EQ(chordNameStyle(PrintModeVariant::off, nc), (TextStyle{QString(), 15.0, 500, false, 1.0}));
    EXPECT_EQ(chordNameStyle(PrintModeVariant::handwritten, chordAt(0, 4)),
              (TextStyle{QStringLiteral("PetalumaScript"), 33.8, 400, false, 1.0}));
    EXPECT_EQ(chordNameStyle(PrintModeVariant::formal, nc).family, QStringLiteral("Norfolk PlainChords Std"));
    EXPECT_DOUBLE_EQ(chordNameStyle(PrintModeVariant::formal, nc).size, 28.6);
}

TEST(ChordSlashCount, BeatsRoundedHalfAwayFromZeroAtLeastOne)
{
    struct Row {
        double beats;
        int slashes;
    };
    // 2.5 tells this rounding from half-to-even, which would give 2. For 0.25 and 0 the rounded
    // value is 0, and the minimum of one slash applies.
    for (const Row& r : {Row{2.5, 3}, Row{0.25, 1}, Row{4, 4}, Row{1.49, 1}, Row{0, 1}})
        EXPECT_EQ(chordSlashCount(r.beats), r.slashes) << r.beats;
}

}  // namespace

}  // namespace chord_row_test
