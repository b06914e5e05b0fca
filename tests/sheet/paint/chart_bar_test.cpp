#include "sheet/paint/chart_bar.h"

#include "base/fake_text_metrics.h"
#include "model/chord_syntax.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace chart_bar_test {

namespace {

using Kind = ChartPart::Kind;

ChordBar chordAt(double start, double length, const char* text)
{
    return ChordBar{.startBeat = start, .lengthBeats = length, .chord = QString::fromUtf8(text)};
}

struct Row {
    std::vector<Kind> kinds;
    std::vector<int> weights;
};

ChartBarLayout chartOf(const Bar& bar, double length = 4.0, ChartBarInput in = {})
{
    static const FakeTextMetrics metrics;
    in.bar = &bar;
    in.barLength = length;
    return layoutChartBar(in, QRectF(0, 0, 300, 82), QRectF(1.5, 0, 297.5, 82), metrics);
}

Row rowOf(const ChartBarLayout& l)
{
    Row row;
    for (const ChartPart& part : l.parts) {
        row.kinds.push_back(part.kind);
        row.weights.push_back(part.weight);
    }
    return row;
}

TEST(ChartBar, ChordsTakeRoomByHowLongTheySound)
{
    Bar halves;
    halves.chordBars = {chordAt(0, 2, "C"), chordAt(2, 2, "G7")};
    const Row two = rowOf(chartOf(halves));
    EXPECT_EQ(two.kinds, (std::vector<Kind>{Kind::chord, Kind::chord}));
    EXPECT_EQ(two.weights, (std::vector<int>{200, 200}));

    // Chords at 0–1 and 3–4: two quarter rests fill beats 1 to 3.
    Bar gap;
    gap.chordBars = {chordAt(0, 1, "C"), chordAt(3, 1, "G7")};
    const ChartBarLayout l = chartOf(gap);
    EXPECT_EQ(rowOf(l).kinds, (std::vector<Kind>{Kind::chord, Kind::rest, Kind::rest, Kind::chord}));
    EXPECT_EQ(rowOf(l).weights, (std::vector<int>{100, 100, 100, 100}));
    EXPECT_EQ(l.parts[1].restGlyph, 0xE4E5);  // quarter rest
    // The row inside the padding (12 left without a time signature, 12 right) is shared by weight.
    EXPECT_EQ(l.parts[0].rect.left(), 1.5 + 12.0);
    EXPECT_NEAR(l.parts[3].rect.right(), 1.5 + 297.5 - 12.0, 1e-9);
    EXPECT_NEAR(l.parts[1].rect.width(), (297.5 - 24.0) / 4.0, 1e-9);
}

TEST(ChartBar, EdgesOfTheRow)
{
    // A chord running past the bar counts to its end; one overlapping the one before counts from
    // the cursor, and no part weighs less than 1.
    Bar over;
    over.chordBars = {chordAt(0, 3, "C"), chordAt(2, 5, "F")};
    EXPECT_EQ(rowOf(chartOf(over)).weights, (std::vector<int>{300, 100}));
    // A gap of 0.01 beat or less gets no rest.
    Bar tiny;
    tiny.chordBars = {chordAt(0.01, 3.99, "C")};
    EXPECT_EQ(rowOf(chartOf(tiny)).kinds, (std::vector<Kind>{Kind::chord}));
    // A bar without chords: the continuation's chord and one empty part, no rests.
    Bar empty;
    ChartBarInput in;
    in.continuationChord = chordAt(0, 8, "Dm");
    in.continuationBeats = 1.5;
    const Row cont = rowOf(chartOf(empty, 4.0, in));
    EXPECT_EQ(cont.kinds, (std::vector<Kind>{Kind::chord, Kind::empty}));
    EXPECT_EQ(cont.weights, (std::vector<int>{150, 1}));
    // A chord hidden in print keeps its room but shows nothing.
    Bar hidden;
    hidden.chordBars = {chordAt(0, 4, "C")};
    hidden.chordBars[0].hideInPrintMode = true;
    const ChartBarLayout h = chartOf(hidden);
    ASSERT_EQ(h.parts.size(), 1u);
    EXPECT_EQ(h.parts[0].weight, 400);
    EXPECT_FALSE(h.parts[0].symbol);
}

TEST(ChartBar, DamagedChordsCannotRunAway)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Bar bad;
    bad.chordBars = {chordAt(nan, 2, "C"), chordAt(0, std::numeric_limits<double>::infinity(), "G"),
                     chordAt(1e12, 1, "D")};
    const ChartBarLayout l = chartOf(bad);
    // The chord at no beat is left out; the endless one ends with the bar; the far one stands at
    // the bar's end with the least weight.
    EXPECT_EQ(rowOf(l).kinds, (std::vector<Kind>{Kind::chord, Kind::chord}));
    EXPECT_EQ(rowOf(l).weights, (std::vector<int>{400, 1}));

    // A bar length that is no positive number is drawn as a 4/4 bar: a chord on beat 1 after a
    // quarter rest, not a clamp into an empty range.
    Bar one;
    one.chordBars = {chordAt(1, 3, "C")};
    for (double length : {0.0, -3.0, nan}) {
        EXPECT_EQ(rowOf(chartOf(one, length)).kinds, (std::vector<Kind>{Kind::rest, Kind::chord})) << length;
        EXPECT_EQ(rowOf(chartOf(one, length)).weights, (std::vector<int>{100, 300})) << length;
    }
}

TEST(ChartBar, SimileReplacesChordsAndRests)
{
    Bar repeat;
    repeat.repeatPrevBar = true;
    repeat.chordBars = {chordAt(0, 1, "C")};
    ChartBarInput in;
    in.timeSig = TimeSigDisplay{4, 3};
    const ChartBarLayout l = chartOf(repeat, 3.0, in);
    EXPECT_TRUE(l.simile);
    EXPECT_TRUE(l.parts.empty());
    // With a time signature the padding is 3 at the left, and the signature takes its width + 14.
    EXPECT_NEAR(l.simileBox.left(), 1.5 + 8.0 + 0.5 * 22.472727272727273 + 14.0, 1e-9);
}

TEST(ChartBar, SplitOfADisplayedChord)
{
    struct Case {
        const char* text;
        ChartChordParts parts;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"F#m7", {QStringLiteral("\u266F"), QStringLiteral("F"), QStringLiteral("m7")}},
        {"Bb/D", {QStringLiteral("\u266D"), QStringLiteral("B"), QStringLiteral("/D")}},
        {"N.C.", {QString(), QStringLiteral("N.C."), QString()}},
        {"C", {QString(), QStringLiteral("C"), QString()}},
        {"E\u266D7", {QStringLiteral("\u266D"), QStringLiteral("E"), QStringLiteral("7")}},
        {"Dm", {QString(), QStringLiteral("D"), QStringLiteral("m")}},
        {"H7/F#", {QString(), QStringLiteral("H"), QStringLiteral("7/F#")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitChartChord(QString::fromUtf8(c.text)), c.parts) << c.text;
}

TEST(ChartBar, SymbolRuns)
{
    const FakeTextMetrics metrics;
    // A slash chord's root is 51 px; the accidental 0.6 of it, raised; the suffix 25.2, lowered.
    const ChartSymbolLayout slash = layoutChartSymbol(QStringLiteral("Bb/D"), metrics);
    ASSERT_EQ(slash.runs.size(), 3u);
    EXPECT_EQ(slash.runs[0].style.size, 51.0);
    EXPECT_NEAR(slash.runs[1].style.size, 30.6, 1e-12);
    EXPECT_NEAR(slash.runs[1].offset.y(), -0.34 * 51.0, 1e-12);
    EXPECT_EQ(slash.runs[2].style.size, 25.2);
    EXPECT_EQ(slash.runs[2].offset, QPointF(2.0, 8.4));
    EXPECT_NEAR(slash.width, 25.5 + 15.3 + 2 * 12.6, 1e-9);
    const ChartSymbolLayout plain = layoutChartSymbol(QStringLiteral("F"), metrics);
    EXPECT_EQ(plain.runs.size(), 1u);
    EXPECT_EQ(plain.runs[0].style.size, 60.0);
    EXPECT_EQ(chartFlexOf(0.005), 1);
    EXPECT_EQ(chartFlexOf(0.125), 13);  // 12.5 rounds away from zero
}

}  // namespace

}  // namespace chart_bar_test
